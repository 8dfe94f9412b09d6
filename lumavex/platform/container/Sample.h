#pragma once

#include <cstdint>
#include <span>

namespace lumavex {

/// One entry of a media's index, with times in the media's scale: a frame, a packet of sound, a
/// caption. Uncompressed sound comes in runs of frames, as many as the sample's duration.
struct Sample {
    /// Where the bytes are in the source, if the media is stored in a movie file.
    std::uint64_t offset = 0;
    std::int64_t decodeTime = 0;
    /// From the decode time to the presentation time.
    std::int32_t presentationOffset = 0;
    /// Until the next sample's decode time.
    std::uint32_t duration = 0;
    std::uint32_t size = 0;
    /// Counts from 0 in the media's formats.
    std::uint16_t formatIndex = 0;
    bool isSync = true;

    [[nodiscard]] std::int64_t presentationTime() const { return decodeTime + presentationOffset; }
    [[nodiscard]] std::int64_t presentationEnd() const { return presentationTime() + duration; }

    bool operator==(const Sample&) const = default;
};

/// Gives samples that are in decode order rising decode times, and durations to match, from their
/// presentation times alone. For sources that don't store decode times.
void deriveDecodeTimes(std::span<Sample> samples);

} // namespace lumavex
