#pragma once

#include <lumavex/platform/container/MovieFileType.h>
#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

/// The sample description that other programs expect for a video or sound format, if its codec has one.
///
/// Each codec has set-up boxes of its own, and libavformat knows them all. So it is given a movie of
/// one sample to write into memory, and the description is lifted from that.
[[nodiscard]] std::optional<Data> standardDescription(
    const TLFormatDescription& format, const Data& firstSample, MovieFileType type);

} // namespace lumavex
