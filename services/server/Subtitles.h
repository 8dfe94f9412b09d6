#pragma once

#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

namespace lumavex {

/// The frame with the texts of the movie's enabled subtitle and text tracks at `time` drawn over
/// its foot, in a copy; the frame itself when there are none, or when its pixels aren't 32-bit RGB.
[[nodiscard]] PXPixelBufferRef withSubtitles(const Composition& movie, const PXPixelBufferRef& frame, TLTime time);

} // namespace lumavex
