#pragma once

#include <lumavex/platform/base/Data.h>

namespace lumavex {

/// Which member of the movie-file family to write.
enum class MovieFileType { MOV, MP4, M4V, M4A, ThreeGP };

/// By the extension; MOV for any that isn't one of the others'.
[[nodiscard]] MovieFileType movieFileTypeForPath(std::string_view path);
/// The box that such a file begins with. A MOV file has none.
[[nodiscard]] Data fileTypeBox(MovieFileType type);

} // namespace lumavex
