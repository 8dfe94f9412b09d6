#pragma once

#include <lumavex/platform/graphics/DWImage.h>

namespace lumavex {

/// An image as a PNG file: 8 bits a component in device RGB, with straight alpha when the image has
/// alpha. A large image is compressed in bands on several threads at once, each band a part of the
/// one compressed stream, so that the file is written in a fraction of the time that one thread takes.
/// Empty on failure.
[[nodiscard]] Data encodePNGFile(const DWImage& image);

} // namespace lumavex
