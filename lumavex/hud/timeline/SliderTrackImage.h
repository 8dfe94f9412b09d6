#pragma once

#include <lumavex/platform/graphics/DWImage.h>

namespace lumavex {

/// "SliderTrack": a dark, translucent bar with rounded ends, 12 by 12 points, which the media timeline splits in half
/// and stretches over the media outside the selection.
[[nodiscard]] DWImageRef sliderTrackImage(double scale);

} // namespace lumavex
