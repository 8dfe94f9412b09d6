/*
 * Makes text samples for a movie file out of the packets of text subtitle codecs. A packet that is
 * in that form already passes through; others lose their leading fields, then their markup, and
 * are packed by sampleWithText().
 */
#include <lumavex/platform/container/SubtitlePackets.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/container/TimedText.h>

namespace lumavex {
namespace {

constexpr AVCodecID textCodecs[] = {
    AV_CODEC_ID_SUBRIP, AV_CODEC_ID_TEXT, AV_CODEC_ID_WEBVTT, AV_CODEC_ID_ASS, AV_CODEC_ID_SSA, AV_CODEC_ID_MOV_TEXT};

constexpr std::pair<std::string_view, std::string_view> escapes[] = {{"\\N", "\n"}, {"\\n", "\n"}, {"\\h", " "},
    {"\r", ""}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "}};

/// The length of the tag, such as "</i>" or "{\an8}", that the text begins with; 0 if none.
std::size_t tagLength(std::string_view text)
{
    bool opensAngle = text.size() > 1 && text[0] == '<' && (std::isalnum(std::uint8_t(text[1])) || text[1] == '/');
    if (!opensAngle && !text.starts_with("{\\"))
        return 0;
    std::size_t end = text.find(opensAngle ? '>' : '}');
    // An unclosed tag counts as none, so its first character stays as text.
    return end == std::string_view::npos ? 0 : end + 1;
}

std::string withoutMarkup(std::string_view text)
{
    std::string plain;
    while (!text.empty()) {
        // The text is read once from the front and replacements aren't looked at again, so
        // "&amp;lt;" ends as "&lt;" and not as "<".
        auto escape = std::ranges::find_if(escapes, [&](const auto& each) { return text.starts_with(each.first); });
        std::size_t length = tagLength(text);
        if (escape != std::end(escapes)) {
            plain += escape->second;
            length = escape->first.size();
        } else if (length == 0) {
            plain += text.front();
            length = 1;
        }
        text.remove_prefix(length);
    }
    return plain;
}

} // namespace

bool isTextSubtitleCodec(AVCodecID codec) { return std::ranges::count(textCodecs, codec) > 0; }

Data textSampleOfPacket(AVCodecID codec, const Data& packet)
{
    if (codec == AV_CODEC_ID_MOV_TEXT)
        return packet;
    std::string_view text = packet.text().substr(0, UINT16_MAX);
    constexpr int fieldsBeforeDialogue = 8;
    // The dialogue itself may hold commas, so exactly eight fields are dropped:
    // "0,0,Default,,0,0,0,,Hello, you" leaves "Hello, you". Where a comma is missing, npos + 1 is
    // 0 and nothing is removed.
    for (int field = 0; (codec == AV_CODEC_ID_ASS || codec == AV_CODEC_ID_SSA) && field < fieldsBeforeDialogue; ++field)
        text.remove_prefix(text.find(',') + 1);
    return sampleWithText(trimmed(withoutMarkup(text)));
}

} // namespace lumavex
