#pragma once

#include <string_view>

namespace lumavex {

/// Which member of the movie-file family to write.
enum class MovieFileType { MOV, MP4, M4V, M4A, ThreeGP };

/// By the extension; MOV for any that isn't one of the others'.
[[nodiscard]] MovieFileType movieFileTypeForPath(std::string_view path);

} // namespace lumavex
