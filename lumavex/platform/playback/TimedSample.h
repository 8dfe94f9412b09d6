#pragma once

#include <lumavex/platform/container/Track.h>

namespace lumavex {

/// What a subtitle, text, caption or metadata track presents for a while.
struct TimedSample {
    TrackID track = 0;
    Tetrakind mediaType = 0;
    /// In movie time.
    TLTimeRange range;
    /// Nothing where the track presents nothing, and once when it is disabled or removed.
    std::optional<TLSampleBuffer> buffer;
    /// False after a seek and while going backwards, when what earlier samples built up is void.
    bool followsPrevious = false;
};

} // namespace lumavex
