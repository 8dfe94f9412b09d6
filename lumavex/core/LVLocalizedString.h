#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumavex {

// Texts in the user's language. The application's own tables go before the library's, so it can
// reword or translate any of them. Any thread may ask.

/// The key itself when no table has it.
[[nodiscard]] std::string LVLocalizedStringFromTable(std::string_view key, std::string_view table);
/// From the table "Localizable".
[[nodiscard]] std::string LVLocalizedStringFromKey(std::string_view key);
/// What a status code means; nothing for 0 and for codes that have no text.
[[nodiscard]] std::optional<std::string> LVLocalizedStringFromErrorCode(std::int64_t code);
/// "1.5 KB", or with `isExact` "1.5 KB (1,536 bytes)".
[[nodiscard]] std::string localizedDataSizeString(std::uint64_t byteCount, bool isExact);
/// The user's first language, such as "en".
[[nodiscard]] std::optional<std::string> LVCurrentLanguageString();

} // namespace lumavex
