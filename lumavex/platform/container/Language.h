#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumavex {

// Movie files state a language in 16 bits: three packed letters of ISO 639-2, or a small classic number.

/// Three letters; "und" for a code that names no language.
[[nodiscard]] std::string languageFromCode(std::uint16_t code);
/// Anything but three lower-case letters is packed as "und".
[[nodiscard]] std::uint16_t packedLanguageCode(std::string_view language);
[[nodiscard]] std::optional<std::uint16_t> classicLanguageCode(std::string_view language);
[[nodiscard]] constexpr bool isClassicLanguageCode(std::uint16_t code) { return code < 0x400; }

} // namespace lumavex
