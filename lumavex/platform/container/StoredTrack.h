#pragma once

#include <lumavex/platform/container/MovieFileFields.h>
#include <lumavex/platform/container/SampleDescription.h>
#include <lumavex/platform/container/Track.h>

namespace lumavex {

/// A track's media and edits as a movie file is going to index them: one media, in one time scale.
struct StoredTrack {
    struct Description {
        Data entry;
        /// The file that its samples are in; nothing for the movie file itself.
        std::optional<ZKURL> location;

        bool operator==(const Description&) const = default;
    };

    /// Samples of one description that lie one after another.
    struct Chunk {
        std::uint64_t offset = 0;
        std::size_t sampleCount = 0;
        std::size_t description = 0;
    };

    struct StoredEdit {
        TLTime duration;
        std::int64_t mediaTime = noMediaTime;
        double rate = 1;
        /// An edit of media that only a demultiplexer can read, which is referred to and not copied.
        std::optional<Edit> demuxed;
    };

    std::int32_t timescale = 1;
    std::vector<Description> descriptions;
    /// Their durations, sizes, presentation offsets and sync flags count. Decoding starts at time 0.
    std::vector<Sample> samples;
    std::vector<Chunk> chunks;
    std::vector<StoredEdit> edits;

    /// Answers its place in the list, where an equal one may already be.
    std::size_t addDescription(const Description& description);
    /// Where the last sample's presentation ends.
    [[nodiscard]] std::int64_t mediaEnd() const;
    /// How these samples can be indexed frame by frame, if they all can.
    [[nodiscard]] std::optional<SoundPacking> packing(Tetrakind mediaType, std::span<const Sample> some) const;
};

} // namespace lumavex
