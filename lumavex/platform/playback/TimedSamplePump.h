#pragma once

#include <lumavex/platform/playback/Performance.h>
#include <lumavex/platform/playback/TimedSample.h>

#include <map>

namespace lumavex {

/// The side of a player that delivers the samples of subtitle, text, caption and metadata tracks as
/// they come into force. None is skipped or repeated. One thread at a time runs it.
class TimedSamplePump {
public:
    using Receiver = std::function<void(const TimedSample&)>;

    /// Returns when there is nothing more to deliver, or a stop is requested.
    void run(const Performance& performance, const Receiver& receiver, const std::stop_token& stop);

private:
    struct TrackState {
        std::unique_ptr<SampleCursor> cursor;
        TimedSample delivered;
    };

    [[nodiscard]] TimedSample sampleAt(const Track& track, TLTime time, bool isBefore);
    /// Answers the span for which all that is in force at `time` stays so.
    TLTimeRange deliver(const std::vector<const Track*>& tracks, TLTime time, bool isBefore, const Receiver& receiver);

    std::map<TrackID, TrackState> _tracks;
    std::shared_ptr<const Composition> _movie;
};

} // namespace lumavex
