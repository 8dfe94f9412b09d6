#pragma once

#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/StoredFormat.h>
#include <lumavex/platform/container/StoredTrack.h>

namespace lumavex {

/// One track of a recording: the index so far, and the bytes of the samples that await their fragment.
class RecordedTrack {
public:
    RecordedTrack(TrackID id, Tetrakind mediaType, std::int32_t timescale);

    [[nodiscard]] bool hasSamples() const { return !_stored.samples.empty(); }
    [[nodiscard]] bool hasFormat(const TLFormatDescriptionRef& format) const;
    /// Where the last sample's presentation ends on the movie's timeline.
    [[nodiscard]] TLTime end() const { return TLTimeMake(_end, _stored.timescale); }
    [[nodiscard]] std::size_t waitingSize() const { return _waitingSize; }
    [[nodiscard]] double waitingSeconds() const;

    /// A fragment has one format, so nothing may be waiting if this changes it.
    void append(const TLSampleBuffer& buffer, MovieFileType type);

    /// Indexes the waiting samples, whose bytes will be that far from the start of the fragment.
    void writeFragment(BoxWriter& writer, std::uint64_t dataOffset) const;
    /// Gives up the waiting samples' bytes, in order, which will be at that offset of the file.
    [[nodiscard]] std::vector<Data> takeWaiting(std::uint64_t fileOffset);

    /// For the start of a fragmented file: the descriptions and edits, without samples.
    [[nodiscard]] StoredTrack heading() const;
    /// The whole index, presenting no more than up to `endTime`.
    [[nodiscard]] const StoredTrack& finish(TLTime endTime);

private:
    void add(
        const Data& bytes, std::int64_t decodeTime, std::int64_t presentationTime, std::int64_t duration, bool isSync);
    [[nodiscard]] std::span<const Sample> waitingSamples() const;
    [[nodiscard]] std::vector<StoredTrack::StoredEdit> editsLasting(TLTime duration) const;
    [[nodiscard]] TLTime start() const;

    TrackID _id;
    Tetrakind _mediaType;
    /// Its samples' times are on the movie's timeline.
    StoredTrack _stored;
    TLFormatDescriptionRef _format;
    std::optional<StoredFormat> _storedFormat;
    std::size_t _description = 0;
    std::size_t _firstWaiting = 0;
    /// Shared with the samples rather than gathered into one buffer: a fragment of raw pictures
    /// comes to megabytes, and a buffer that grows to that size for each fragment, on a writer's
    /// thread that ends with the recording, leaves the allocator holding far more than it needs.
    std::vector<Data> _waiting;
    std::size_t _waitingSize = 0;
    std::int64_t _earliest = INT64_MAX;
    std::int64_t _end = 0;
};

} // namespace lumavex
