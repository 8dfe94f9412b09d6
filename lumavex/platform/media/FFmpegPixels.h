#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace lumavex {

// Private to the platform layer.

[[nodiscard]] AVPixelFormat ffmpegFormatOf(PixelFormat format);
[[nodiscard]] PixelFormat pixelFormatOf(AVPixelFormat format);

} // namespace lumavex
