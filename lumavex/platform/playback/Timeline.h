#pragma once

#include <lumavex/platform/container/Composition.h>

namespace lumavex {

// What a composition presents when. These read indexes, and decode nothing.

/// The enabled tracks of a media type, in file order. Chapter tracks aren't presented.
[[nodiscard]] std::vector<const Track*> presentedTracks(const Composition& movie, Tetrakind type);

/// The span around `time` in which the picture doesn't change; the movie's end belongs to the last.
/// Where there is no video, frames are thirtieths of a second.
[[nodiscard]] TLTimeRange frameRangeAt(const Composition& movie, TLTime time);
/// The one that holds the moment just before `time`, or else the first.
[[nodiscard]] TLTimeRange frameRangeBefore(const Composition& movie, TLTime time);
/// The start of the frame that is `count` frames on, or back if that is negative. It stays within `limits`.
[[nodiscard]] TLTime timeAfterSteps(const Composition& movie, TLTime time, int count, TLTimeRange limits);

/// When the main video track last showed a key frame; `time` itself where there is no video.
[[nodiscard]] TLTime keyFrameTimeAtOrBefore(const Composition& movie, TLTime time);
/// The key frame nearest to `time` from `earliest` to `latest`, which may be infinite; else `time`.
[[nodiscard]] TLTime keyFrameTimeNear(const Composition& movie, TLTime time, TLTime earliest, TLTime latest);

} // namespace lumavex
