#pragma once

#include <string>
#include <string_view>

namespace lumavex {

/// Begins the identifier that is made up for a file type that has none.
inline constexpr std::string_view dynamicTypePrefix = "dyn.";

/// One name for a kind of file, from its extension or its four-character file type in single quotes.
[[nodiscard]] std::string typeIdentifierForFileType(std::string_view fileType);

} // namespace lumavex
