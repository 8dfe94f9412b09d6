#pragma once

#include <lumavex/platform/container/OpenMovie.h>

namespace lumavex {

/// Opens any container that isn't a movie file. Its video, sound and text subtitles become tracks,
/// its chapters a chapter track, and its tags and cover art a tag list.
[[nodiscard]] std::optional<OpenedMovie> openDemuxedMovie(
    std::shared_ptr<const ByteSource> source, const OpenOptions& options, std::shared_ptr<ZKError>* error);

} // namespace lumavex
