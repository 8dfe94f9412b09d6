#pragma once

#include <lumavex/platform/base/Subscription.h>

#include <memory>
#include <string>

namespace lumavex {

/// Keeps the machine or its display from going to sleep for want of input. For the main thread.
class SleepInhibitor {
public:
    enum class Kind { IdleSystemSleep, IdleDisplaySleep };

    virtual ~SleepInhibitor() = default;

    /// The desktop's, which asks the login manager and the screen saver where they exist, without waiting for them.
    [[nodiscard]] static SleepInhibitor& shared();
    /// Makes `inhibitor` the shared one for as long as the subscription lives.
    static Subscription install(SleepInhibitor& inhibitor);

    /// Holds until the subscription ends. The desktop may show the reason to the user.
    virtual Subscription prevent(Kind kind, const std::string& reason) = 0;
};

} // namespace lumavex
