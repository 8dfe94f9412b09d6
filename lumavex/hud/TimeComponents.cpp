/*
 * Converts component names to a bit mask and back, and splits a time into days, hours, minutes and
 * seconds by walking one table from the largest unit down, handing each remainder to the next.
 */
#include <lumavex/hud/TimeComponents.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

unsigned MakeComponentMaskFromSet(const Array& names)
{
    unsigned mask = 0;
    // A name that is given twice still sets its bit once.
    for (const TimeComponent& component : timeComponents)
        mask |= std::ranges::count(names, Value(component.name)) ? component.bit : 0;
    return mask;
}

Array CreateSetFromComponentMask(unsigned mask)
{
    Array names;
    for (const TimeComponent& component : timeComponents) {
        if (mask & component.bit)
            names.emplace_back(component.name);
    }
    return names;
}

void LVGetComponentsFromFloatTime(std::int64_t* days, std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds,
    double* fraction, double time)
{
    double rest = std::isfinite(time) ? time : 0;
    const std::array counts {days, hours, minutes, seconds};
    // A null pointer skips its unit, and the next smaller one takes the amount: 3661.5 without
    // hours gives 61 minutes, 1 second and a fraction of 0.5.
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (!counts[i])
            continue;
        const auto unit = double(timeComponents[i].seconds);
        // The remainder keeps the sign of the time, so -90 splits into -1 minute and -30 seconds.
        const double remainder = std::fmod(rest, unit);
        *counts[i] = saturatingCast<std::int64_t>((rest - remainder) / unit);
        rest = remainder;
    }
    if (fraction)
        *fraction = rest;
}

void LVGetComponentsFromRationalTime(std::int64_t value, std::uint32_t timeScale, std::int64_t* days,
    std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* remainder)
{
    // A time scale of 0 answers zeros, and the unit below is kept from being 0.
    std::int64_t rest = timeScale ? value : 0;
    const std::array counts {days, hours, minutes, seconds};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (!counts[i])
            continue;
        const std::int64_t unit = timeComponents[i].seconds * std::max(timeScale, 1u);
        *counts[i] = rest / unit;
        rest %= unit;
    }
    if (remainder)
        *remainder = rest;
}

} // namespace lumavex
