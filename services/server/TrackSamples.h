#pragma once

#include <lumavex/platform/container/SampleCursor.h>
#include <lumavex/platform/container/Track.h>

namespace lumavex {

/// The sample that `track` presents at `time` of the movie, and the time in its media; none where
/// it presents nothing.
[[nodiscard]] inline std::optional<std::pair<TLSampleBuffer, TLTime>> sampleAt(const Track& track, TLTime time)
{
    auto edit = track.edits.editAt(time);
    if (!edit || edit->isEmpty())
        return std::nullopt;
    TLTime mediaTime = edit->toMediaTime(time);
    auto cursor = edit->media->cursor();
    cursor->seek(mediaTime);
    std::optional<TLSampleBuffer> found;
    while (auto buffer = cursor->nextBuffer()) {
        if (buffer->presentationTime > mediaTime)
            break;
        found = std::move(buffer);
    }
    if (!found || found->presentationTime + found->duration <= mediaTime)
        return std::nullopt;
    return std::pair {std::move(*found), mediaTime};
}

} // namespace lumavex
