#pragma once

#include <cstdint>
#include <memory>

namespace lumavex {

/// Nanoseconds of the system's monotonic clock, which all processes share.
using HostTime = std::uint64_t;

inline constexpr HostTime noHostTime = UINT64_MAX;
inline constexpr HostTime hostTicksPerSecond = 1'000'000'000;

[[nodiscard]] HostTime currentHostTime();
/// Negative and NaN lengths give 0, and lengths beyond the clock's range give `noHostTime`.
[[nodiscard]] HostTime hostTicksFromSeconds(double seconds);
[[nodiscard]] constexpr double secondsFromHostTicks(HostTime ticks) { return double(ticks) / hostTicksPerSecond; }
/// The host time that many seconds from now; `noHostTime` for infinity.
[[nodiscard]] HostTime hostTimeAfter(double seconds);
/// The first time after `now` that is a whole number of intervals from `start`. The interval, in
/// seconds, counts as at least 0.1 ms.
[[nodiscard]] HostTime nextHostTimeOnBeat(HostTime start, double interval, HostTime now);

/// Where a class whose behaviour depends on the time gets it from, so that a test can give its own.
class HostClock {
public:
    virtual ~HostClock() = default;
    [[nodiscard]] virtual HostTime now() const = 0;

    [[nodiscard]] static std::shared_ptr<const HostClock> system();
};

} // namespace lumavex
