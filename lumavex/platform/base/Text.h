#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumavex {

// Text is UTF-8 everywhere; these convert at the edges.

/// From the 8-bit Roman encoding of four-character codes and old movie files.
[[nodiscard]] std::string textFromRoman(std::string_view bytes);
/// Stops at the first character that the encoding lacks.
[[nodiscard]] std::string romanFromText(std::string_view text);
[[nodiscard]] std::string textFromLatin1(std::string_view bytes);
/// Big-endian unless a byte-order mark says otherwise.
[[nodiscard]] std::string textFromUTF16(std::string_view bytes);
[[nodiscard]] bool isValidUTF8(std::string_view bytes);
/// Malformed bytes become U+FFFD.
[[nodiscard]] std::u32string codePoints(std::string_view text);
[[nodiscard]] std::string textFromCodePoints(std::u32string_view characters);

/// Changes only A to Z.
[[nodiscard]] std::string lowercased(std::string_view text);
[[nodiscard]] std::string_view trimmed(std::string_view text, std::string_view characters = " \t\r\n");
/// Keeps empty parts, so there is always one more than there are separators.
[[nodiscard]] std::vector<std::string_view> split(std::string_view text, char separator);

} // namespace lumavex
