#pragma once

#include <lumavex/platform/container/SampleRun.h>
#include <lumavex/platform/container/StoredFormat.h>
#include <lumavex/platform/container/StoredTrack.h>

#include <map>

namespace lumavex {

/// Turns a track's edits, of any number of media, into one media with an edit list, and then hands
/// over its samples chunk by chunk. The runs of samples are laid out in the order of their edits.
class TrackLayout {
public:
    struct Policy {
        MovieFileType type;
        /// Whether samples can stay where they are in that source.
        std::function<bool(const ByteSource&)> refersTo;
        /// Called now and then while laying out. False cancels.
        std::function<bool()> keepsGoing;
    };

    /// Takes a chunk's bytes: those of a source, or those at hand. False fails.
    struct Sink {
        virtual bool copy(const ByteSource& source, ByteRange range, std::shared_ptr<ZKError>* error) = 0;
        virtual bool write(Bytes bytes, std::shared_ptr<ZKError>* error) = 0;

    protected:
        ~Sink() = default;
    };

    /// A chunk whose bytes have to be copied.
    struct CopiedChunk {
        /// Its place among the stored track's chunks.
        std::size_t number = 0;
        std::uint64_t size = 0;
        /// About when the movie needs it.
        double seconds = 0;
        std::size_t run = 0;
        std::size_t firstSample = 0;
    };

    [[nodiscard]] static std::optional<TrackLayout> of(
        const Track& track, const Policy& policy, std::shared_ptr<ZKError>* error);

    [[nodiscard]] const StoredTrack& stored() const { return _stored; }
    [[nodiscard]] const std::vector<CopiedChunk>& copiedChunks() const { return _copiedChunks; }
    void place(const CopiedChunk& chunk, std::uint64_t offset) { _stored.chunks[chunk.number].offset = offset; }
    /// Chunks must be asked for in order.
    bool send(const CopiedChunk& chunk, Sink& sink, std::shared_ptr<ZKError>* error);

private:
    /// What becomes of one of a media's formats.
    struct Slot {
        StoredFormat format;
        std::size_t description;
    };

    /// Edits that follow one another in their media share a run.
    struct Run : SampleRun {
        MediaRef media;
        std::vector<PlacedEdit> edits;
        /// Where its samples are once they have moved into the stored track, and what was added to their times.
        std::size_t firstSample = 0;
        std::size_t sampleCount = 0;
        std::int64_t shift = 0;
        /// How many hidden repeats of its first sample it ends with.
        std::size_t fenceCount = 0;
    };

    explicit TrackLayout(Tetrakind type)
        : _type(type)
    {
    }

    bool gatherRuns(const Track& track, const Policy& policy, std::shared_ptr<ZKError>* error);
    const Slot& slotFor(const Media& media, std::uint16_t formatIndex, const Data& firstSample, const Policy& policy);
    void chooseTimescale(const Track& track);
    void alignPictures();
    void fenceRuns();
    void joinRuns();
    void writeEdits(const Track& track, const Policy& policy);
    void addEdit(const StoredTrack::StoredEdit& edit);
    void makeChunks(std::size_t runIndex);
    bool sendThroughCursor(const CopiedChunk& chunk, Sink& sink, std::shared_ptr<ZKError>* error);
    [[nodiscard]] std::int64_t startOf(const Run& run) const;

    Tetrakind _type;
    StoredTrack _stored;
    std::vector<Run> _runs;
    std::map<std::pair<const Media*, std::uint16_t>, Slot> _slots;
    std::vector<CopiedChunk> _copiedChunks;
    std::unique_ptr<SampleCursor> _cursor;
    Data _firstOfRun;
};

} // namespace lumavex
