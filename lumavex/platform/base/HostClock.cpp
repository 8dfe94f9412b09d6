#include <lumavex/platform/base/HostClock.h>

#include <lumavex/platform/base/Numbers.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace lumavex {

HostTime currentHostTime()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return HostTime(now.tv_sec) * hostTicksPerSecond + HostTime(now.tv_nsec);
}

HostTime hostTicksFromSeconds(double seconds)
{
    return saturatingCast<HostTime>(std::round(seconds * hostTicksPerSecond));
}

HostTime hostTimeAfter(double seconds)
{
    HostTime now = currentHostTime();
    return now + std::min(hostTicksFromSeconds(seconds), noHostTime - now);
}

HostTime nextHostTimeOnBeat(HostTime start, double interval, HostTime now)
{
    constexpr HostTime shortestBeat = hostTicksPerSecond / 10'000;
    HostTime beat = std::max(hostTicksFromSeconds(interval), shortestBeat);
    return now + std::min(beat - (now - start) % beat, noHostTime - now);
}

std::shared_ptr<const HostClock> HostClock::system()
{
    struct SystemClock final : HostClock {
        HostTime now() const override { return currentHostTime(); }
    };
    static const auto& clock = *new std::shared_ptr<const HostClock>(std::make_shared<SystemClock>());
    return clock;
}

} // namespace lumavex
