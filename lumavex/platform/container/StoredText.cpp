/*
 * Decodes stored text of unstated encoding, and shortens text between characters.
 */
#include <lumavex/platform/container/StoredText.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/container/Box.h>

namespace lumavex {

std::string textFromStoredBytes(std::string_view bytes)
{
    // UTF-16 has zero bytes inside characters, so its end is sought after conversion.
    if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE"))
        return std::string(terminated(textFromUTF16(bytes)));
    bytes = terminated(bytes);
    return isValidUTF8(bytes) ? std::string(bytes) : textFromRoman(bytes);
}

std::string_view shortenedText(std::string_view text, std::size_t mostBytes)
{
    auto continuesCharacter = [](char byte) { return (byte & 0xC0) == 0x80; };
    // "aé" cut to 2 bytes would split the é, so 1 is kept.
    while (mostBytes > 0 && mostBytes < text.size() && continuesCharacter(text[mostBytes]))
        --mostBytes;
    return text.substr(0, mostBytes);
}

} // namespace lumavex
