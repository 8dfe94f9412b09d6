/*
 * Gives a boxed time its seconds, equality, hash and text, each worked out on request from the one
 * immutable time.
 */
#include <lumavex/view/LVMoviePlaybackControllerTimeValue.h>

#include <cmath>
#include <sstream>

namespace lumavex {

double LVMoviePlaybackControllerTimeValue::doubleValue() const
{
    double seconds = 0;
    // The zero in seconds counts only if the call succeeds; otherwise it would pass for a real
    // time.
    return LVGetTimeInterval(&seconds, _time) ? seconds : std::nan("");
}

bool LVMoviePlaybackControllerTimeValue::isEqual(const ZKObject& other) const
{
    const auto* time = dynamic_cast<const LVMoviePlaybackControllerTimeValue*>(&other);
    return time && time->_time == _time;
}

std::size_t LVMoviePlaybackControllerTimeValue::hash() const
{
    return std::hash<std::int64_t> {}(_time.timeValue) ^ std::hash<std::int64_t> {}(_time.timeScale);
}

std::string LVMoviePlaybackControllerTimeValue::description() const
{
    std::ostringstream text;
    text << _time;
    return text.str();
}

} // namespace lumavex
