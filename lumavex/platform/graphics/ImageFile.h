#pragma once

#include <lumavex/platform/graphics/DWImage.h>

namespace lumavex {

enum class ImageFileType { PNG, JPEG, TIFF };

/// Reads PNG, JPEG, TIFF, GIF and BMP files, with the colour profile that they embed. Null for anything else.
[[nodiscard]] DWImageRef decodeImageFile(Bytes file);
/// Reads the bitmap of a legacy picture. Null for one that has none.
[[nodiscard]] DWImageRef decodeLegacyPicture(Bytes picture);
/// In device RGB. PNG and TIFF lose nothing; JPEG has no alpha, and a `quality` from 0 to 1. Empty on failure.
[[nodiscard]] Data encodeImageFile(const DWImage& image, ImageFileType type, double quality = 0.9);

} // namespace lumavex
