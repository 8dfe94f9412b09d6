/*
 * Keeps the list of active displays, without those that mirror another, and answers questions from
 * a copy of it. A reconfiguration marks the list as out of date and then tells observers. The next
 * question reads it anew and raises the seed, as does a change of window server connection.
 */
#include <lumavex/render/LVDisplayList.h>

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/window/WindowServer.h>

namespace lumavex {
namespace {

struct Displays {
    std::vector<DWDisplay> list;
    std::int32_t seed = 0;
};

class DisplayCache {
public:
    static DisplayCache& shared()
    {
        static DisplayCache& cache = *new DisplayCache;
        return cache;
    }

    Displays displays()
    {
        const std::uint32_t connectionID = DWSMainConnectionID();
        const std::scoped_lock lock(_mutex);
        // The exchange stores the new ID while testing the old one. An empty value equals no ID,
        // so it forces a reading. Two reconfigurations with no question between them raise the
        // seed by 1, not 2.
        if (std::exchange(_validForConnection, connectionID) != connectionID) {
            _displays = {DWGetActiveDisplayList(), _displays.seed + 1};
            std::erase_if(_displays.list, [](const DWDisplay& display) { return display.mirroredDisplay != 0; });
        }
        return _displays;
    }

private:
    void invalidate()
    {
        {
            const std::scoped_lock lock(_mutex);
            _validForConnection.reset();
        }
        // Comes after the reset, so that observers who ask get the new list, and outside the lock,
        // which their questions take.
        ZKNotificationCenter::defaultCenter().postNotificationName(LVDisplayConfigurationChangedNotification, nullptr);
    }

    std::mutex _mutex;
    Displays _displays;
    std::optional<std::uint32_t> _validForConnection;
    // Must stay the last member: the mutex and the kept list have to exist before a notification
    // can arrive.
    const Subscription _observation = ZKNotificationCenter::defaultCenter().addObserver(
        DWDisplayDidReconfigureNotification, nullptr, [this](const ZKNotification&) { invalidate(); });
};

DWDisplay displayWithID(DWDirectDisplayID id)
{
    // The loop holds on to the temporary copy until it ends, so a change on another thread can't
    // disturb it.
    for (const DWDisplay& display : DisplayCache::shared().displays().list) {
        if (display.id == id)
            return display;
    }
    return {.bounds = DWRectNull, .colorSpace = nullptr};
}

} // namespace

std::vector<DWDirectDisplayID> LVGetActiveDisplayList(std::size_t maxCount)
{
    std::vector<DWDirectDisplayID> ids;
    for (const DWDisplay& display : DisplayCache::shared().displays().list) {
        if (ids.size() < maxCount)
            ids.push_back(display.id);
    }
    return ids;
}

DWRect LVDisplayBounds(DWDirectDisplayID display) { return displayWithID(display).bounds; }

DWColorSpaceRef LVDisplayCopyColorSpace(DWDirectDisplayID display) { return displayWithID(display).colorSpace; }

double LVDisplayGetRefreshRate(DWDirectDisplayID display) { return displayWithID(display).refreshRate; }

std::int32_t LVGetDisplayConfigurationSeed() { return DisplayCache::shared().displays().seed; }

} // namespace lumavex
