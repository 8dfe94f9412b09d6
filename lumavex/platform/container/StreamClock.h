#pragma once

#include <cstdint>

struct AVStream;

namespace lumavex {

/// Turns a demuxed stream's timestamps into media times, which count from the start of the movie.
///
/// Some containers round times to milliseconds. A time that is within that rounding of the stream's
/// regular beat is put back on it, so that frame 2 of 30 a second is at exactly 2/30.
class StreamClock {
public:
    /// The origin is in microseconds.
    StreamClock(const AVStream& stream, std::int64_t origin);
    /// For a stream that can't be opened.
    StreamClock() = default;

    [[nodiscard]] std::int32_t timescale() const { return _timescale; }
    /// When the stream says that it begins.
    [[nodiscard]] std::int64_t start() const { return _start; }
    [[nodiscard]] std::int64_t mediaTime(std::int64_t timestamp) const;
    [[nodiscard]] std::int64_t mediaDuration(std::int64_t duration) const;
    [[nodiscard]] std::int64_t timestamp(std::int64_t mediaTime) const;

private:
    [[nodiscard]] std::int64_t scaled(std::int64_t timestamp) const;
    [[nodiscard]] std::int64_t onBeat(std::int64_t ticks) const;

    int _baseNumerator = 1;
    int _baseDenominator = 1;
    std::int32_t _timescale = 1;
    std::int64_t _origin = 0;
    std::int64_t _start = 0;
    /// 0 when times are taken as they are.
    std::int64_t _beat = 0;
};

} // namespace lumavex
