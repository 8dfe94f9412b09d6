#include <lumavex/platform/base/Text.h>

#include <lumavex/platform/base/UnicodeString.h>

#include <algorithm>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace lumavex {
namespace {

constexpr std::u32string_view romanUpperHalf
    = U"ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø"
      U"¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";
static_assert(romanUpperHalf.size() == 128);

} // namespace

std::string textFromRoman(std::string_view bytes)
{
    std::u32string characters;
    for (unsigned char byte : bytes)
        characters += byte < 128 ? char32_t(byte) : romanUpperHalf[byte - 128];
    return textFromCodePoints(characters);
}

std::string romanFromText(std::string_view text)
{
    std::string bytes;
    for (char32_t character : codePoints(text)) {
        auto place = romanUpperHalf.find(character);
        if (character >= 128 && place == romanUpperHalf.npos)
            break;
        bytes += char(character < 128 ? character : place + 128);
    }
    return bytes;
}

std::string textFromLatin1(std::string_view bytes)
{
    std::u32string characters;
    for (unsigned char byte : bytes)
        characters += byte;
    return textFromCodePoints(characters);
}

std::string textFromUTF16(std::string_view bytes)
{
    bool isLittleEndian = bytes.starts_with("\xFF\xFE");
    if (isLittleEndian || bytes.starts_with("\xFE\xFF"))
        bytes.remove_prefix(2);
    icu::UnicodeString text;
    for (; bytes.size() >= 2; bytes.remove_prefix(2))
        text += char16_t(std::uint8_t(bytes[isLittleEndian]) << 8 | std::uint8_t(bytes[!isLittleEndian]));
    return utf8(text);
}

bool isValidUTF8(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(nullptr, 0, nullptr, bytes.data(), int32_t(bytes.size()), &status);
    return status != U_INVALID_CHAR_FOUND;
}

std::u32string codePoints(std::string_view text)
{
    auto units = icu::UnicodeString::fromUTF8(text);
    std::u32string characters;
    for (int32_t index = 0; index < units.length(); index = units.moveIndex32(index, 1))
        characters += char32_t(units.char32At(index));
    return characters;
}

std::string textFromCodePoints(std::u32string_view characters)
{
    icu::UnicodeString units;
    for (char32_t character : characters)
        units += UChar32(character);
    return utf8(units);
}

std::string lowercased(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(
        result, result.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 'a' - 'A') : c; });
    return result;
}

std::string_view trimmed(std::string_view text, std::string_view characters)
{
    text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (auto end = text.find(separator); end != text.npos; end = text.find(separator)) {
        parts.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    parts.push_back(text);
    return parts;
}

} // namespace lumavex
