#pragma once

#include <lumavex/platform/container/Media.h>
#include <lumavex/platform/container/StreamClock.h>

#include <mutex>

namespace lumavex {

class DemuxerPool;

/// One stream of a container that libavformat reads. It has no index until one is asked for: its
/// cursors seek with the container's own means. Media time is the movie's time.
class DemuxedMedia final : public Media {
public:
    struct Estimates {
        TLTime duration = kTLTimeZero;
        double frameRate = 0;
        double bytesPerSecond = 0;
        /// If not, samples are timed by their durations alone.
        bool hasUsableTimestamps = true;
        /// As libavformat learnt it by decoding the first pictures.
        int reorderDepth = 0;
    };

    DemuxedMedia(std::shared_ptr<DemuxerPool> pool, int stream, const StreamClock& clock, TLFormatDescriptionRef format,
        const Estimates& estimates);

    [[nodiscard]] TLTime duration() const override { return _estimates.duration; }
    [[nodiscard]] double nominalFrameRate() const override { return _estimates.frameRate; }
    [[nodiscard]] double bytesPerSecond() const override { return _estimates.bytesPerSecond; }
    [[nodiscard]] std::vector<TLTimeRange> loadedRanges() const override;
    [[nodiscard]] int reorderDepth() const override { return _estimates.reorderDepth; }
    [[nodiscard]] std::unique_ptr<SampleCursor> cursor() const override;
    [[nodiscard]] const SampleTable* samples(std::shared_ptr<ZKError>* error) const override;
    [[nodiscard]] std::optional<int> demuxedStream() const override { return _stream; }

private:
    class Cursor;

    std::shared_ptr<DemuxerPool> _pool;
    int _stream;
    StreamClock _clock;
    Estimates _estimates;
    mutable std::mutex _mutex;
    mutable std::optional<SampleTable> _samples;
};

} // namespace lumavex
