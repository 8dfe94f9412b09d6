#pragma once

#include <lumavex/platform/playback/FrameReceiver.h>
#include <lumavex/platform/playback/Performance.h>

#include <deque>

namespace lumavex {

/// The picture side of a player: decodes a performance's frames a little ahead and hands them over.
/// One thread at a time runs it; any may read its statistics.
class VideoPump {
public:
    struct Job {
        std::shared_ptr<Performance> performance;
        VideoSettings settings;
        FrameReceiver receiver;
        /// Requested when the job is replaced. A still that has been begun is finished even so, or
        /// nothing would be seen while seeks come faster than they can be decoded.
        std::stop_token replaced;
        /// Requested, as well, when the receiver must hear no more.
        std::stop_token detached;
    };

    /// Returns when the job is done or replaced, or with the reason why it failed.
    [[nodiscard]] std::shared_ptr<ZKError> run(const Job& job);
    /// Frees the decoders and the frames.
    void rest();

    [[nodiscard]] FrameStatistics statistics() const;
    /// Counts the frames of that many seconds of the movie as dropped, for a player that went on without them.
    /// Any thread may call it.
    void countDropped(const Composition& movie, double movieSeconds);

private:
    void prepare(const Job& job);
    [[nodiscard]] std::optional<MovieFrame> frameAt(TLTime time, bool isBefore, std::shared_ptr<ZKError>* error);
    void play(const Job& job, Course::Lap lap, TLTime time, std::shared_ptr<ZKError>* error);
    [[nodiscard]] bool skipLateFrames(const Performance& performance, Course::Lap& lap, TLTime& time);
    void countShown(HostTime hostTime);

    std::shared_ptr<const Composition> _movie;
    VideoSettings _settings;
    std::optional<VideoReader> _reader;
    /// Those that are showing or still to come, so that a pause or a new rate needn't decode them again.
    std::deque<MovieFrame> _recentFrames;

    mutable std::mutex _mutex;
    FrameStatistics _statistics;
    std::deque<HostTime> _showingTimes;
};

} // namespace lumavex
