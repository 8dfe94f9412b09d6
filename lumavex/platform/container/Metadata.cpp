/*
 * Converts between stored metadata bytes and usable values. Keyed and tag entries are decoded by
 * their data type, while a user data record has no such field, so its four-character type alone
 * picks the byte layout. Writing and reading a record both go through that one choice and must
 * stay in step. The `Metadata` methods build on this to look up, replace or split records.
 */
#include <lumavex/platform/container/Metadata.h>

#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/Language.h>
#include <lumavex/platform/container/StoredText.h>

#include <bit>

namespace lumavex {
namespace {

enum class TextLayout {
    None,
    /// Any number of times: a length, a language and the text.
    Counted,
    /// A version, a language and the text with a terminator.
    Versioned,
    Bare,
};

TextLayout layoutOf(Tetrakind type)
{
    constexpr std::uint8_t copyrightSign = 0xA9;
    constexpr std::string_view versioned[] = {"titl", "dscp", "cprt", "perf", "auth", "gnre", "albm"};
    // The first character decides here, whatever the other three are.
    if (type >> 24 == copyrightSign)
        return TextLayout::Counted;
    if (std::ranges::count(versioned, type, fourCC))
        return TextLayout::Versioned;
    return type == trackNameUserDataType || type == fourCC("tagc") ? TextLayout::Bare : TextLayout::None;
}

} // namespace

MetadataEntry MetadataEntry::withText(std::string key, std::string_view text)
{
    return {std::move(key), UTF8, Data::copying(text)};
}

Value MetadataEntry::value() const
{
    // Numbers of 1 to 8 bytes are accepted. A numeric type with any other size falls through to
    // the end and comes back as raw data.
    bool fitsNumber = !data.empty() && data.size() <= 8;
    std::uint64_t bits = fitsNumber ? ByteReader(data.bytes()).number(data.size()) : 0;
    if (dataType == UTF8)
        return textFromStoredBytes(data.text());
    if (dataType == UTF16)
        return textFromUTF16(data.text());
    if (dataType == UnsignedInteger && fitsNumber)
        return bits;
    if (dataType == SignedInteger && fitsNumber) {
        // Moves the value's sign bit to the top and shifts it back arithmetically. One byte 0xFF
        // has 56 unused bits and becomes -1, not 255. Since the data isn't empty, the shift stays
        // below 64.
        std::size_t unused = 64 - 8 * data.size();
        return std::int64_t(bits << unused) >> unused;
    }
    if (dataType == Float32 && data.size() == 4)
        return std::bit_cast<float>(std::uint32_t(bits));
    if (dataType == Float64 && data.size() == 8)
        return std::bit_cast<double>(bits);
    return data;
}

std::optional<std::string> MetadataEntry::language() const
{
    // The language is the low 16 bits; the cast drops the country above them.
    auto code = std::uint16_t(locale);
    return isClassicLanguageCode(code) ? std::nullopt : std::optional(languageFromCode(code));
}

UserDataEntry UserDataEntry::withText(Tetrakind type, const Text& text)
{
    ByteWriter writer;
    TextLayout layout = layoutOf(type);
    // The length field has 16 bits, so only this layout limits the text, to 65535 bytes.
    std::string_view characters = layout == TextLayout::Counted ? shortenedText(text.text, UINT16_MAX) : text.text;
    if (layout == TextLayout::Counted)
        writer.u16(characters.size());
    if (layout == TextLayout::Versioned)
        writer.u32(0);
    if (layout == TextLayout::Counted || layout == TextLayout::Versioned)
        writer.u16(packedLanguageCode(text.language));
    // "Hi" takes 2 + 2 + 2 = 6 bytes when counted, 4 + 2 + 2 + 1 = 9 when versioned, and 2
    // otherwise.
    writer.text(characters);
    if (layout == TextLayout::Versioned)
        writer.u8(0);
    return {type, writer.take()};
}

std::vector<UserDataEntry::Text> UserDataEntry::texts() const
{
    std::vector<Text> found;
    ByteReader reader(data.bytes());
    switch (layoutOf(type)) {
    case TextLayout::None:
        break;
    case TextLayout::Bare:
        // This layout stores no language, so the text keeps the default "und".
        found.push_back({textFromStoredBytes(data.text())});
        break;
    case TextLayout::Versioned: {
        reader.skip(4);
        std::string language = languageFromCode(reader.u16());
        found.push_back({textFromStoredBytes(asText(reader.rest())), language});
        break;
    }
    case TextLayout::Counted:
        // Four bytes are the length and the language, so each pass advances even when a text is
        // empty. Fewer bytes left over are ignored.
        while (reader.remaining() >= 4) {
            std::size_t length = reader.u16();
            std::string language = languageFromCode(reader.u16());
            // A length that runs past the record is cut to what remains.
            found.push_back({textFromStoredBytes(reader.text(std::min(length, reader.remaining()))), language});
        }
    }
    return found;
}

std::optional<std::string> Metadata::userDataText(Tetrakind type) const
{
    // Only the first record of the type is consulted: if it yields no text, later ones aren't
    // tried.
    auto entry = std::ranges::find(userData, type, &UserDataEntry::type);
    auto texts = entry == userData.end() ? std::vector<UserDataEntry::Text>() : entry->texts();
    return texts.empty() ? std::nullopt : std::optional(texts.front().text);
}

void Metadata::setUserDataText(Tetrakind type, std::string_view text, std::string_view language)
{
    // All records of the type go, in every language, and the new one is added at the end.
    std::erase_if(userData, [&](const UserDataEntry& entry) { return entry.type == type; });
    if (!text.empty())
        userData.push_back(UserDataEntry::withText(type, {std::string(text), std::string(language)}));
}

void Metadata::setUserDataTextForLanguage(Tetrakind type, std::string_view text, std::string_view language)
{
    TextLayout layout = layoutOf(type);
    if (layout != TextLayout::Counted && layout != TextLayout::Versioned)
        return setUserDataText(type, text, language);
    // One record may hold several languages, but most readers look at its first text only; so a record
    // that loses one language is split into records of one text each.
    std::vector<UserDataEntry> kept;
    for (UserDataEntry& entry : userData) {
        auto texts = entry.type == type ? entry.texts() : std::vector<UserDataEntry::Text>();
        // Records of other types, and those without this language, move over byte for byte and in
        // order.
        if (std::ranges::count(texts, language, &UserDataEntry::Text::language) == 0) {
            kept.push_back(std::move(entry));
            continue;
        }
        // Setting "fra" on a record that holds "eng" and "fra" leaves an "eng" record in its place
        // and appends the new "fra" one.
        for (const UserDataEntry::Text& other : texts)
            if (other.language != language)
                kept.push_back(UserDataEntry::withText(type, other));
    }
    if (!text.empty())
        kept.push_back(UserDataEntry::withText(type, {std::string(text), std::string(language)}));
    userData = std::move(kept);
}

} // namespace lumavex
