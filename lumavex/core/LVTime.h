#pragma once

#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/media/TLTime.h>

namespace lumavex {

class ZKCoder;
class ZKDecoder;

inline constexpr std::int64_t kLVTimeIsIndefinite = 1;

/// A moment in a movie, or a length of time: `timeValue / timeScale` seconds. A Value boxes it as
/// it is. No function here raises or keeps state.
struct LVTime {
    static constexpr std::string_view recordName = "LVTime";
    std::int64_t timeValue = 0;
    std::int64_t timeScale = 0;
    std::int64_t flags = 0;

    /// Field by field, so 1/2 differs from 2/4. `LVTimeCompare` compares the moments.
    bool operator==(const LVTime&) const = default;
};

inline constexpr LVTime LVZeroTime {0, 1, 0};
/// Unknown or endless. It compares after every definite time, and spreads through arithmetic.
inline constexpr LVTime LVIndefiniteTime {0, 1, kLVTimeIsIndefinite};

/// A time as the legacy engine holds it.
struct [[gnu::packed]] TimeRecord {
    std::int64_t value = 0;
    std::int32_t scale = 0;
    void* base = nullptr;
};

// Making times and taking them apart.

/// With a scale of 0, the zero time for a value of 0 and else the indefinite time.
[[nodiscard]] constexpr LVTime LVMakeTime(std::int64_t value, std::int64_t scale)
{
    return scale != 0 ? LVTime {value, scale, 0} : value != 0 ? LVIndefiniteTime : LVZeroTime;
}
/// In microseconds, or a coarser scale for a time too long for them.
[[nodiscard]] LVTime LVMakeTimeWithTimeInterval(double seconds);
/// The engine's two "forever" values, the largest of 32 and of 64 bits, are indefinite.
[[nodiscard]] LVTime LVMakeTimeWithTimeRecord(TimeRecord record);
/// Rounds so that a time survives the trip to a finer scale and back.
[[nodiscard]] LVTime LVMakeTimeScaled(LVTime time, std::int64_t scale);

[[nodiscard]] constexpr bool LVTimeIsIndefinite(LVTime time) { return time.flags & kLVTimeIsIndefinite; }
/// Whether it is definite, with a value that fits 32 bits.
[[nodiscard]] bool LVTimeIs32Bit(LVTime time);
/// Both are false for an indefinite time, and for one that they can't express.
bool LVGetTimeInterval(double* seconds, LVTime time);
bool LVGetTimeRecord(TimeRecord* record, LVTime time);

// Arithmetic, exact across scales.

/// −1, 0 or 1 as `a` is before, at or after `b`.
[[nodiscard]] long LVTimeCompare(LVTime a, LVTime b);
[[nodiscard]] LVTime LVTimeIncrement(LVTime time, LVTime increment);
[[nodiscard]] LVTime LVTimeDecrement(LVTime time, LVTime decrement);

// Other forms.

/// "days:hours:minutes:seconds.ticks/scale", such as "0:00:00:01.05/600"; nothing for an indefinite time.
[[nodiscard]] std::optional<std::string> LVStringFromTime(LVTime time);
/// The zero time for malformed text.
[[nodiscard]] LVTime LVTimeFromString(std::string_view text);

/// The indefinite time becomes the invalid one.
[[nodiscard]] TLTime LVTimeToOxilTime(LVTime time);
/// Whatever isn't numeric becomes the indefinite time.
[[nodiscard]] LVTime LVTimeFromOxilTime(TLTime time);

/// An object that stands for a time wherever a boxed one is taken, such as one that a control reads as seconds.
class LVTimeHolder {
public:
    virtual ~LVTimeHolder() = default;
    [[nodiscard]] virtual LVTime heldTime() const = 0;
};

/// A boxed time, an LVTimeHolder, or a number of seconds; anything else is indefinite. Nil gives a time of
/// all zeros.
[[nodiscard]] LVTime LVTimeValue(const Value& value);
/// The time as a number of seconds; NaN when it has none.
[[nodiscard]] Value numberWithLVTime(LVTime time);

void encodeLVTime(ZKCoder& coder, LVTime time, std::string_view key);
/// The fields as they were stored, with 0 for a missing one.
[[nodiscard]] LVTime decodeLVTimeForKey(ZKDecoder& coder, std::string_view key);

std::ostream& operator<<(std::ostream& stream, const LVTime& time);

} // namespace lumavex
