#pragma once

#include <lumavex/platform/base/Value.h>

namespace lumavex {

class ZKCoder;
class ZKDecoder;

/// A time code, as tape and cameras count it. A Value boxes it as it is.
struct SMPTETime {
    static constexpr std::string_view recordName = "SMPTETime";
    std::int16_t mSubframes = 0;
    std::int16_t mSubframeDivisor = 0;
    std::uint32_t mCounter = 0;
    /// The way of counting frames; 2, 5, 8 and 9 drop frame numbers.
    std::uint32_t mType = 0;
    std::uint32_t mFlags = 0;
    std::int16_t mHours = 0;
    std::int16_t mMinutes = 0;
    std::int16_t mSeconds = 0;
    std::int16_t mFrames = 0;

    bool operator==(const SMPTETime&) const = default;
};

/// "01:00:00:00", or "01:00:00;00" for a drop-frame type.
[[nodiscard]] std::string LVStringFromSMPTETime(SMPTETime time);
/// All zeros unless the value is a boxed time code.
[[nodiscard]] SMPTETime SMPTETimeValue(const Value& value);

void encodeSMPTETime(ZKCoder& coder, SMPTETime time, std::string_view key);
[[nodiscard]] SMPTETime decodeSMPTETimeForKey(ZKDecoder& coder, std::string_view key);

} // namespace lumavex
