/*
 * Holds one process-wide maker behind a mutex, and answers each profile with whatever that maker
 * returns for it.
 */
#include <lumavex/platform/playback/ProfileConversion.h>

#include <mutex>

namespace lumavex {
namespace {

struct Installed {
    std::mutex lock;
    /// Guarded by `lock`.
    ProfileConversionMaker maker;
};

Installed& installed()
{
    static Installed state;
    return state;
}

} // namespace

void installProfileConversionMaker(ProfileConversionMaker maker)
{
    std::lock_guard held(installed().lock);
    installed().maker = std::move(maker);
}

ProfileConversion profileConversionFor(const Data& profile)
{
    ProfileConversionMaker maker;
    {
        // The maker is copied out so that it runs unlocked, and may itself install another without
        // a deadlock.
        std::lock_guard held(installed().lock);
        maker = installed().maker;
    }
    return maker && !profile.empty() ? maker(profile) : nullptr;
}

} // namespace lumavex
