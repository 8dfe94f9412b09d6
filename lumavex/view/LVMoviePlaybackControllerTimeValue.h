#pragma once

#include <lumavex/core/LVTime.h>
#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// The time that the playback controller gives for each key that holds one. A Value reads it as its number of
/// seconds, so a control bound to it sees a plain number, and LVTimeValue as the time itself. Immutable.
class LVMoviePlaybackControllerTimeValue final : public ZKObject, public LVTimeHolder {
public:
    explicit LVMoviePlaybackControllerTimeValue(LVTime time)
        : _time(time)
    {
    }
    [[nodiscard]] static Value valueWithLVTime(LVTime time)
    {
        return Value(std::make_shared<LVMoviePlaybackControllerTimeValue>(time));
    }

    [[nodiscard]] LVTime LVTimeValue() const { return _time; }
    [[nodiscard]] LVTime heldTime() const override { return _time; }
    /// NaN for a time without seconds: an indefinite one, or one of time scale 0.
    [[nodiscard]] double doubleValue() const;
    [[nodiscard]] std::optional<double> numericValue() const override { return doubleValue(); }
    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;
    [[nodiscard]] std::string description() const override;

private:
    const LVTime _time;
};

} // namespace lumavex
