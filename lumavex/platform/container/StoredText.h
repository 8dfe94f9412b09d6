#pragma once

#include <string>
#include <string_view>

namespace lumavex {

/// Text from a file that doesn't say how it is encoded: UTF-16 after a byte-order mark, UTF-8 if it is
/// valid as that, and otherwise the Roman encoding. It ends at any zero character.
[[nodiscard]] std::string textFromStoredBytes(std::string_view bytes);
/// The whole characters that fit in that many bytes.
[[nodiscard]] std::string_view shortenedText(std::string_view text, std::size_t mostBytes);

} // namespace lumavex
