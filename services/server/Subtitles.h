#pragma once

#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

namespace lumavex {

/// The frame with the texts of the movie's enabled subtitle and text tracks at `time` drawn over
/// its foot, and the line-21 captions of its enabled caption track over the picture, in a copy, which is 32-bit BGRA
/// unless the frame was 32-bit RGB already; the frame itself when there are none.
[[nodiscard]] PXPixelBufferRef withSubtitles(const Composition& movie, const PXPixelBufferRef& frame, TLTime time);

} // namespace lumavex
