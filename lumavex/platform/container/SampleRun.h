#pragma once

#include <lumavex/platform/container/Media.h>

namespace lumavex {

/// The consecutive samples that it takes to present a range of some media: from the sync sample before
/// the range to the last sample that is presented in it. Uncompressed sound and text are trimmed to the range.
struct SampleRun {
    /// Sees each sample as it is read, and may change its size. False gives up.
    using Inspector = std::function<bool(Sample& sample, SampleCursor& cursor)>;

    /// A cursor finds the run again by seeking to this time and passing over this many samples.
    TLTime seekTime;
    std::size_t passedOver = 0;
    /// Trimmed from the start of the first sample.
    std::uint32_t trimmedBytes = 0;
    /// Whether these are all the media's samples, with their own times.
    bool isWholeMedia = false;
    std::vector<Sample> samples;

    [[nodiscard]] static std::optional<SampleRun> covering(
        const Media& media, TLTimeRange range, const Inspector& inspect, std::shared_ptr<ZKError>* error);
};

} // namespace lumavex
