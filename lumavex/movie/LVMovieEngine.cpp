/*
 * Hands threading, idling and drawing port calls to the movie's own backend, and engine-wide
 * settings to the legacy backend when there is one. Without a legacy backend a setting is dropped
 * and reads as false. Disabled components are treated differently: they are kept in a list, which
 * is sent on when one is added and again when the server reports that it has started.
 */
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

namespace lumavex {
namespace {

using Setting = LegacyMovieBackend::Setting;

// Does nothing without a legacy backend and keeps no record, so a setting made too early has to be
// made again.
void setLegacySetting(Setting setting, bool isOn)
{
    if (auto legacy = MovieBackends::legacy())
        legacy->setSetting(setting, isOn);
}

// False can mean either that the setting is off or that there is no legacy backend.
bool legacySetting(Setting setting)
{
    auto legacy = MovieBackends::legacy();
    return legacy && legacy->setting(setting);
}

/// The components that the application has disabled, which each new server is told of.
class DisabledComponents {
public:
    static DisabledComponents& shared()
    {
        // Allocated once and never deleted, so the observer's captured this stays valid even while
        // the program exits.
        static auto& components = *new DisabledComponents;
        return components;
    }

    void add(const LegacyMovieBackend::DisabledComponent& component)
    {
        {
            // The inner block frees the mutex before apply() locks it again; std::mutex can't be
            // locked twice by one thread.
            std::scoped_lock lock(_mutex);
            _components.push_back(component);
        }
        apply();
    }

private:
    void apply()
    {
        // Copies the list under the lock and releases it before calling the backend, so a slow or
        // re-entrant call can't block on this mutex.
        std::unique_lock lock(_mutex);
        auto components = _components;
        lock.unlock();
        // If no server is running, the list simply waits for the start notification. Otherwise the
        // whole list is sent, so a second add sends both components.
        if (auto legacy = MovieBackends::legacy(); legacy && legacy->isServerRunning())
            legacy->disableComponents(components);
    }

    std::mutex _mutex;
    std::vector<LegacyMovieBackend::DisabledComponent> _components;
    // Declared last so that the mutex and list exist before a notification can call apply().
    Subscription _serverStarts = ZKNotificationCenter::defaultCenter().addObserver(
        LumavexServerDidStartNotification, nullptr, [this](const ZKNotification&) { apply(); });
};

} // namespace

// Threads and idling

bool LVMovie::attachToCurrentThread() { return helper().attachToCurrentThread(); }
bool LVMovie::detachFromCurrentThread() { return helper().detachFromCurrentThread(); }
void LVMovie::idle() { helper().idle(); }
bool LVMovie::isIdling() const { return unrestrictedHelper("isIdling").isIdling(); }
void LVMovie::setIdling(bool flag) { unrestrictedHelper("setIdling:").setIdling(flag); }

// The engine behind it

bool LVMovie::usesOxilMedia() const { return helper().usesOxilMedia(); }
bool LVMovie::usesKestrane() const { return helper().usesKestrane(); }
LVProxy LVMovie::proxy() const { return helper().proxy(); }
int LVMovie::objectToken() const { return unrestrictedHelper("objectToken").objectToken(); }
int LVMovie::movieControllerObjectToken() const
{
    return unrestrictedHelper("movieControllerObjectToken").movieControllerObjectToken();
}
bool LVMovie::_usingWindowRefForPort() const { return helper()._usingWindowRefForPort(); }
void LVMovie::_startUsingPenCanvasesUsingWindowRefForPort(bool usesWindow)
{
    helper()._startUsingPenCanvasesUsingWindowRefForPort(usesWindow);
}
void LVMovie::_stopUsingPenCanvases() { helper()._stopUsingPenCanvases(); }
void LVMovie::_syncWithView(ZKView& view) { helper()._syncWithView(view); }
void LVMovie::_displayInWindowWithNumber(std::int64_t windowNumber)
{
    helper()._displayInWindowWithNumber(windowNumber);
}
void LVMovie::_synchronizePortWithWindow() { helper()._synchronizePortWithWindow(); }
void LVMovie::_invalidatePort() { helper()._invalidatePort(); }

// Settings of the legacy engine

void LVMovie::enterLumavexOnThread()
{
    // Acts on the calling thread, so exitLumavexOnThread has to be called from that same thread.
    if (auto legacy = MovieBackends::legacy())
        legacy->registerCurrentThreadWithMediaStack();
}

void LVMovie::exitLumavexOnThread()
{
    if (auto legacy = MovieBackends::legacy())
        legacy->unregisterCurrentThreadWithMediaStack();
}

// Does exactly what enterLumavexOnThread does and is paired with the same exit call.
void LVMovie::enterLumavexOnThreadDisablingThreadSafetyProtection() { enterLumavexOnThread(); }
void LVMovie::startIdleTimer() { setLegacySetting(Setting::IdleTimer, true); }
void LVMovie::stopIdleTimer() { setLegacySetting(Setting::IdleTimer, false); }
void LVMovie::startLVFrequentTimer() { setLegacySetting(Setting::FrequentTimer, true); }
void LVMovie::stopLVFrequentTimer() { setLegacySetting(Setting::FrequentTimer, false); }
bool LVMovie::idlingEnabled() { return legacySetting(Setting::Idling); }
void LVMovie::setIdlingEnabled(bool isEnabled) { setLegacySetting(Setting::Idling, isEnabled); }
bool LVMovie::isIdlingEnabledForNonLumavexMovies() { return legacySetting(Setting::IdlingForOtherMovies); }
void LVMovie::setIdlingEnabledForNonLumavexMovies(bool isEnabled)
{
    setLegacySetting(Setting::IdlingForOtherMovies, isEnabled);
}
// Uses 0 for both versions and is remembered like a component given with a range.
void LVMovie::disableComponent(const ComponentDescription& component) { disableComponents(component, 0, 0); }

void LVMovie::disableComponents(
    const ComponentDescription& component, std::uint32_t firstVersion, std::uint32_t lastVersion)
{
    DisabledComponents::shared().add({component, firstVersion, lastVersion});
}

} // namespace lumavex
