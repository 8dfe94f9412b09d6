#pragma once

#include <lumavex/core/LVTime.h>

namespace lumavex {

/// The magnitude of a time, as a clock would show it.
struct TimeOfDay {
    /// The scale must not be 0.
    explicit TimeOfDay(LVTime time)
    {
        __extension__ using Wide = __int128;
        Wide magnitude = time.timeValue < 0 ? -Wide(time.timeValue) : time.timeValue;
        Wide wholeSeconds = magnitude / time.timeScale;
        days = std::int64_t(wholeSeconds / 86400);
        hours = int(wholeSeconds / 3600 % 24);
        minutes = int(wholeSeconds / 60 % 60);
        seconds = int(wholeSeconds % 60);
        ticks = std::int64_t(magnitude % time.timeScale);
        hundredths = int(Wide(ticks) * 100 / time.timeScale);
    }

    std::int64_t days;
    int hours;
    int minutes;
    int seconds;
    /// The rest of a second, in the time's own scale and in hundredths.
    std::int64_t ticks;
    int hundredths;
};

} // namespace lumavex
