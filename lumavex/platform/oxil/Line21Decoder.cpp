/*
 * Splits a caption sample into byte pairs and turns them into commands for the receiver, in the
 * order they arrive. decodePair checks parity, drops repeats and tells text from control codes,
 * which then branch by group and code. Commands leave through send, which adds the current
 * channel. That channel and the last control code carry over from pair to pair, so samples have to
 * come in stream order, with a reset where the stream jumps.
 */
#include <lumavex/platform/oxil/Line21Decoder.h>

#include <lumavex/platform/container/Box.h>

#include <bit>

namespace lumavex {
namespace {

using enum OxilCaptionCommand;

// The groups of control codes, by the low three bits of their first byte.
constexpr std::uint8_t midRowAndSpecialGroup = 1;
constexpr std::uint8_t firstExtendedGroup = 2;
constexpr std::uint8_t secondExtendedGroup = 3;
constexpr std::uint8_t miscellaneousGroup = 4;
constexpr std::uint8_t tabGroup = 7;

constexpr std::uint8_t firstCode = 0x20;
constexpr std::uint8_t firstSpecialCode = 0x30;
constexpr std::uint8_t transparentSpaceCode = 0x39;
constexpr std::uint8_t firstPreambleCode = 0x40;

constexpr std::u16string_view basicCharacters
    = u" !\"#$%&'()á+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[é]íóúabcdefghijklmnopqrstuvwxyzç÷Ññ█";
constexpr std::u16string_view specialCharacters = u"®°½¿™¢£♪à èâêîôû";
constexpr std::u16string_view extendedCharacters[]
    = {u"ÁÉÓÚÜü‘¡*'—©℠•“”ÀÂÇÈÊËëÎÏïÔÙùÛ«»", u"ÃãÍÌìÒòÕõ{}\\^_|~ÄäÖöß¥¤│ÅåØø┌┐└┘"};
// Codes have 7 bits, so 0x20 to 0x7F index 96 basic characters, 0x30 to 0x3F 16 special ones, and
// 0x20 to 0x3F 32 in each extended set. The lookups have no bounds checks of their own and rely on
// these sizes.
static_assert(basicCharacters.size() == 96 && specialCharacters.size() == 16);
static_assert(extendedCharacters[0].size() == 32 && extendedCharacters[1].size() == 32);

/// By the group of a preamble code. The upper half of a group's codes is for the row below.
constexpr std::uint8_t preambleRows[] = {11, 1, 3, 12, 14, 5, 7, 9};

struct MiscellaneousCode {
    std::uint8_t code;
    OxilCaptionCommand command;
    std::uint8_t count = 0;
};

constexpr MiscellaneousCode miscellaneousCodes[] = {
    {0x20, ResumeCaptionLoading},
    {0x21, Backspace},
    {0x24, DeleteToEndOfRow},
    {0x25, RollUpCaptions, 2},
    {0x26, RollUpCaptions, 3},
    {0x27, RollUpCaptions, 4},
    {0x28, FlashOn},
    {0x29, ResumeDirectCaptioning},
    {0x2A, TextRestart},
    {0x2B, TextDisplay},
    {0x2C, EraseDisplayedMemory},
    {0x2D, CarriageReturn},
    {0x2E, EraseNonDisplayedMemory},
    {0x2F, EndOfCaption},
};

/// The low bit underlines, and the three above it are one of seven colours, or italics.
OxilCaptionCommandData styleOf(std::uint8_t code)
{
    constexpr int italics = 7;
    int choice = code >> 1 & 7;
    using Color = OxilCaptionCommandData::Color;
    // The colours must follow White in the enumeration in the order of their codes. Code 0x2E has
    // choice 7, which is italics without underline and leaves the colour as it was.
    return {.color = choice == italics ? Color::Unchanged : Color(Color::White + choice),
        .isItalic = choice == italics,
        .isUnderlined = std::uint8_t(code & 1)};
}

bool hasOddParity(std::uint8_t byte) { return std::popcount(byte) % 2 == 1; }

} // namespace

Line21Decoder::Line21Decoder(Receiver receiver)
    : _receiver(std::move(receiver))
{
}

void Line21Decoder::decodeSample(Bytes sample)
{
    for (const Box& box : Box::sequence(sample)) {
        // The box type is part of the loop condition, so other boxes are passed over; an odd byte
        // at the end is ignored.
        for (Bytes pairs = box.contents(); box.is("cdat") && pairs.size() >= 2; pairs = pairs.subspan(2))
            decodePair(pairs[0], pairs[1]);
    }
}

void Line21Decoder::reset()
{
    _channel = 1;
    _lastControlCode = 0;
}

void Line21Decoder::decodePair(std::uint8_t first, std::uint8_t second)
{
    constexpr std::uint8_t withoutParity = 0x7F;
    constexpr std::uint8_t firstControlByte = 0x10;
    constexpr std::uint8_t secondChannelBit = 8;
    bool isSound = hasOddParity(first) && hasOddParity(second);
    first &= withoutParity;
    second &= withoutParity;
    // Damaged pairs and padding return before the last control code is touched, so padding between
    // the two copies of a code doesn't make it count twice.
    if (!isSound || (first == 0 && second == 0))
        return;

    auto pair = std::uint16_t(first << 8 | second);
    // The exchange also forgets the code, so a third copy in a row counts as a new one. A pair of
    // text clears it too.
    if (std::exchange(_lastControlCode, 0) == pair)
        return;
    if (first >= firstControlByte && first < firstCode) {
        _lastControlCode = pair;
        // 0x14 selects channel 1 and 0x1C channel 2. The choice also holds for the text that
        // follows, until another control code comes.
        _channel = first & secondChannelBit ? 2 : 1;
        return decodeControlCode(first & 7, second);
    }
    for (std::uint8_t byte : {first, second}) {
        // Lower bytes are skipped, so a pair can carry a single character, with zero as the other
        // byte.
        if (byte >= firstCode)
            send(Character, {.character = basicCharacters[byte - firstCode]});
    }
}

void Line21Decoder::decodeControlCode(std::uint8_t group, std::uint8_t code)
{
    if (code < firstCode)
        return;
    // Preambles exist in every group, so they are tested first. That leaves codes 0x20 to 0x3F for
    // the branches below, which keeps the extended lookup within its 32 entries.
    if (code >= firstPreambleCode) {
        decodePreamble(group, code);
    } else if (group == midRowAndSpecialGroup && code < firstSpecialCode) {
        send(MidRowCode, styleOf(code));
    } else if (group == midRowAndSpecialGroup) {
        send(Character,
            {.character = specialCharacters[code - firstSpecialCode], .isTransparent = code == transparentSpaceCode});
    } else if (group == firstExtendedGroup || group == secondExtendedGroup) {
        // It replaces the plain character that was sent for older decoders.
        send(Backspace);
        send(Character, {.character = extendedCharacters[group - firstExtendedGroup][code - firstCode]});
    } else if (group == miscellaneousGroup) {
        decodeMiscellaneousCode(code);
    } else if (auto columns = std::uint8_t(code - firstCode); group == tabGroup && columns >= 1 && columns <= 3) {
        send(TabOffset, {.count = columns});
    }
}

void Line21Decoder::decodeMiscellaneousCode(std::uint8_t code)
{
    auto found = std::ranges::find(miscellaneousCodes, code, &MiscellaneousCode::code);
    // Codes that aren't in the table are dropped without a command.
    if (found != std::end(miscellaneousCodes))
        send(found->command, {.count = found->count});
}

void Line21Decoder::decodePreamble(std::uint8_t group, std::uint8_t code)
{
    constexpr std::uint8_t nextRowBit = 0x20;
    constexpr std::uint8_t indentBit = 0x10;
    constexpr int columnsPerIndent = 4;
    bool isIndent = code & indentBit;
    // With the indent bit set, the bits that would name a colour count columns instead, so only
    // the underline bit is passed on.
    OxilCaptionCommandData data = styleOf(isIndent ? code & 1 : code);
    data.color = std::max(data.color, OxilCaptionCommandData::White);
    // Group 0 has a single row, 11, and ignores the bit. Group 4 with code 0x60 gives 14 + 1, row
    // 15.
    data.row = std::uint8_t(preambleRows[group] + (group != 0 && (code & nextRowBit)));
    // Code 0x56 has the indent bit and a count of 3, so the row starts 12 columns in.
    data.count = std::uint8_t(isIndent ? (code >> 1 & 7) * columnsPerIndent : 0);
    send(PreambleAddressCode, data);
}

void Line21Decoder::send(OxilCaptionCommand command, OxilCaptionCommandData data)
{
    data.channel = _channel;
    _receiver(command, data);
}

} // namespace lumavex
