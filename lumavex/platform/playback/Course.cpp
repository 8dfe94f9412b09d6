/*
 * Works out by arithmetic where playing is at a given second, without keeping any position. The
 * first lap runs from the start to an end of the range, and those after it cover the whole range.
 */
#include <lumavex/platform/playback/Course.h>

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/base/Numbers.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

TLTime Course::Lap::timeAt(double seconds) const
{
    if (seconds <= begins)
        return from;
    TLTime time = from + TLTimeMakeWithSeconds((seconds - begins) * rate, std::int32_t(hostTicksPerSecond));
    return goesOnFrom(time) ? time : to;
}

bool Course::repeats() const
{
    constexpr double shortestLapSeconds = 0.01;
    return (action == ActionAtEnd::Loop || action == ActionAtEnd::LoopBackAndForth)
        && range.duration.seconds() >= shortestLapSeconds * std::abs(rate);
}

Course::Lap Course::lap(std::int64_t number) const
{
    Lap first {0, start, rate > 0 ? std::max(start, range.end()) : std::min(start, range.start), rate, 0};
    if (number == 0)
        return first;
    double lapRate = action == ActionAtEnd::LoopBackAndForth && number % 2 == 1 ? -rate : rate;
    // With a range of 10 s, rate 2 and a first lap that ends at 3 s, lap 3 begins at 3 + 2 * 5 =
    // 13 s.
    double begins = first.ends() + double(number - 1) * range.duration.seconds() / std::abs(rate);
    return lapRate > 0 ? Lap {number, range.start, range.end(), lapRate, begins}
                       : Lap {number, range.end(), range.start, lapRate, begins};
}

Course::Lap Course::lapAt(double seconds) const
{
    Lap first = lap(0);
    if (!repeats() || seconds < first.ends())
        return first;
    // The inverse of the sum in lap(): with the same numbers, 14 s gives 1 + 11 * 2 / 10 = 3.2, so
    // lap 3.
    return lap(saturatingCast<std::int64_t>(1 + (seconds - first.ends()) * std::abs(rate) / range.duration.seconds()));
}

std::optional<Course::Lap> Course::lapAfter(const Lap& previous) const
{
    return repeats() ? std::optional(lap(previous.number + 1)) : std::nullopt;
}

} // namespace lumavex
