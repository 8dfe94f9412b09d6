#pragma once

#include <lumavex/platform/container/ByteSource.h>
#include <lumavex/platform/container/SampleCursor.h>
#include <lumavex/platform/container/SampleTable.h>

namespace lumavex {

/// The samples of one stream, on a timeline of their own. Immutable, so edits, undo states and
/// threads all share it.
class Media : public std::enable_shared_from_this<Media> {
public:
    /// A format, and where the bytes of the samples that have it are.
    struct Storage {
        TLFormatDescriptionRef format;
        std::shared_ptr<const ByteSource> source;
    };

    /// No codec holds back more frames than this between decoding and showing them.
    static constexpr int deepestReordering = 16;

    virtual ~Media() = default;

    [[nodiscard]] Tetrakind type() const { return _type; }
    [[nodiscard]] std::int32_t timescale() const { return _timescale; }
    [[nodiscard]] TLTime time(std::int64_t ticks) const { return TLTimeMake(ticks, _timescale); }
    /// By a sample's `formatIndex`. Never empty.
    [[nodiscard]] const std::vector<Storage>& storage() const { return _storage; }
    [[nodiscard]] const TLFormatDescriptionRef& format(std::size_t index = 0) const { return _storage[index].format; }

    /// Where the last sample's presentation ends.
    [[nodiscard]] virtual TLTime duration() const = 0;
    /// Samples per second. Like the data rate, it is an estimate where knowing would take a scan.
    [[nodiscard]] virtual double nominalFrameRate() const = 0;
    [[nodiscard]] virtual double bytesPerSecond() const = 0;
    /// The spans of media time whose samples can be read without waiting for a download.
    [[nodiscard]] virtual std::vector<TLTimeRange> loadedRanges() const = 0;
    /// How many pictures a decoder must hold back to give them in presentation order: of the samples
    /// decoded before any one, the most that are presented after it. Not every stream says so itself,
    /// and a decoder that expects fewer drops the pictures that come later than it thought they could.
    [[nodiscard]] virtual int reorderDepth() const = 0;

    [[nodiscard]] virtual std::unique_ptr<SampleCursor> cursor() const = 0;
    /// Every sample in decode order; null on failure. Outside movie files the first call scans the
    /// whole source, so prefer a cursor.
    [[nodiscard]] virtual const SampleTable* samples(std::shared_ptr<ZKError>* error = nullptr) const = 0;
    /// Which stream of its source this is, if its samples can be had only by demultiplexing that.
    /// Nothing when each sample lies at its `offset`.
    [[nodiscard]] virtual std::optional<int> demuxedStream() const { return std::nullopt; }

    /// From when the sample in force at `mediaTime` is presented until the next one is. The first
    /// sample stands for earlier times and the last for later ones. Nothing without samples.
    [[nodiscard]] std::optional<TLTimeRange> frameAt(TLTime mediaTime) const;
    /// The presentation time of the last sync sample at or before `mediaTime`, or of the first after it.
    [[nodiscard]] std::optional<TLTime> syncTimeAtOrBefore(TLTime mediaTime) const;
    [[nodiscard]] std::optional<TLTime> syncTimeAfter(TLTime mediaTime) const;
    struct Frames {
        std::int64_t count = 0;
        TLTime duration = kTLTimeZero;
    };
    /// The samples that `range` presents from start to end, but for its first and last, which it may
    /// show only in part, or which a cut may have shortened; and how long they last together.
    [[nodiscard]] Frames wholeFramesIn(TLTimeRange range) const;

protected:
    Media(Tetrakind type, std::int32_t timescale, std::vector<Storage> storage);

private:
    Tetrakind _type;
    std::int32_t _timescale;
    std::vector<Storage> _storage;
};

using MediaRef = std::shared_ptr<const Media>;

} // namespace lumavex
