#pragma once

#include <lumavex/platform/media/TLTime.h>

#include <optional>

namespace lumavex {

/// What a player does when it reaches the end of its range, in either direction.
enum class ActionAtEnd {
    /// The rate becomes 0.
    Stop,
    /// The time stands but the rate stays, so that a seek sets it going again.
    Hold,
    Loop,
    LoopBackAndForth,
};

/// Where playing will be after any number of seconds, if nobody interferes. Sound, picture and clock
/// each follow it on their own, which is what lets them turn at a loop's end without a gap.
struct Course {
    /// One pass, to an end of the range.
    struct Lap {
        std::int64_t number = 0;
        TLTime from;
        TLTime to;
        double rate = 0;
        /// In seconds since the course began.
        double begins = 0;

        [[nodiscard]] double ends() const { return secondsAt(to); }
        [[nodiscard]] double secondsAt(TLTime time) const { return begins + (time - from).seconds() / rate; }
        /// Never outside the lap.
        [[nodiscard]] TLTime timeAt(double seconds) const;
        /// Whether some of the lap lies beyond `time`.
        [[nodiscard]] bool goesOnFrom(TLTime time) const { return rate > 0 ? time < to : time > to; }
    };

    TLTime start;
    /// At rate 0 it stays at the start of its first lap.
    double rate = 0;
    TLTimeRange range;
    ActionAtEnd action = ActionAtEnd::Stop;

    /// A range that would be over in an instant isn't repeated.
    [[nodiscard]] bool repeats() const;
    /// The last lap stands for all later times.
    [[nodiscard]] Lap lapAt(double seconds) const;
    [[nodiscard]] std::optional<Lap> lapAfter(const Lap& lap) const;
    [[nodiscard]] Lap lap(std::int64_t number) const;
};

} // namespace lumavex
