#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/playback/VideoReader.h>

#include <functional>

namespace lumavex {

struct ScheduledFrame : MovieFrame {
    /// The movie time at which it should appear: its start, or its end when playing backwards. While
    /// looping it may belong to the next pass.
    TLTime dueTime;
    /// When that will be.
    HostTime hostTime = 0;
    /// It is the picture for the present moment, to be shown at once.
    bool isStill = false;
};

/// Where a player's frames go. Both functions are called on one serial queue of the player's.
///
/// After any change (a seek, a step, a new rate, an edit, the end, being attached) comes a flush and
/// then a still, which may be the frame that is already showing. While the movie plays, each later
/// frame follows a fraction of a second before it is due.
struct FrameReceiver {
    std::function<void(const ScheduledFrame& frame)> show;
    /// The frames that aren't due yet are void.
    std::function<void()> flush;
};

struct FrameStatistics {
    std::uint64_t shownCount = 0;
    /// Left out because they would have been late.
    std::uint64_t droppedCount = 0;
    /// Over the last second of playing.
    double framesPerSecond = 0;
};

} // namespace lumavex
