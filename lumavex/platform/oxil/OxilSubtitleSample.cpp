/*
 * Decodes a sample of 3GPP timed text into runs of text with attributes. The track's format
 * supplies display flags, a default style and a font table; boxes after the sample's text then
 * adjust these for that sample alone. A format that can't be read leaves the text without the
 * track's styling rather than failing the sample.
 */
#include <lumavex/platform/oxil/OxilSubtitleSample.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/StoredText.h>
#include <lumavex/platform/container/TimedText.h>

namespace lumavex {
namespace {

using Subtitle = OxilSubtitleSample;
using FontNames = std::map<std::uint16_t, std::string>;

/// A style record of 3GPP timed text. Its range counts characters.
struct Style {
    static constexpr std::size_t recordSize = 12;
    enum Face : std::uint8_t { Bold = 1, Italic = 2, Underline = 4 };

    // Members are initialised in the order of their declaration, which therefore has to match the
    // record: 2 + 2 + 2 + 1 + 1 + 4 = 12 bytes. Reordering them would read the wrong fields.
    explicit Style(ByteReader& fields)
        : start(fields.u16())
        , end(fields.u16())
        , fontID(fields.u16())
        , face(fields.u8())
        , size(fields.u8())
        , color {fields.u8() / 255.0, fields.u8() / 255.0, fields.u8() / 255.0, fields.u8() / 255.0}
    {
    }

    Dictionary attributes(const FontNames& fonts) const
    {
        // A font missing from the table still sets the name, to an empty value.
        auto font = fonts.find(fontID);
        return {{Subtitle::bold, bool(face & Bold)}, {Subtitle::italic, bool(face & Italic)},
            {Subtitle::underline, bool(face & Underline)}, {Subtitle::fontSize, size}, {Subtitle::foreColor, color},
            {Subtitle::fontName, font == fonts.end() ? Value() : Value(font->second)}};
    }

    std::size_t start;
    std::size_t end;
    std::uint16_t fontID;
    std::uint8_t face;
    std::uint8_t size;
    Array color;
};

/// What a track's format says of all its samples.
struct TrackStyle {
    std::uint32_t displayFlags = 0;
    Dictionary attributes;
    FontNames fonts;
};

FontNames readFontTable(const Box& table)
{
    FontNames fonts;
    ByteReader fields(table.contents());
    for (int count = fields.u16(); count > 0 && fields.remaining() > 0; --count) {
        // Read in a statement of its own, because in an assignment C++ evaluates the right side
        // first and would read the name before the number.
        std::uint16_t id = fields.u16();
        fonts[id] = textFromStoredBytes(fields.text(fields.u8()));
    }
    return fonts;
}

TrackStyle readTrackStyle(const TLFormatDescription& format)
{
    constexpr std::size_t backgroundAndTextBoxSize = 4 + 8;
    ByteReader fields(format.configuration.bytes());
    TrackStyle style {fields.u32()};
    style.attributes.set(Subtitle::horizontalJustification, std::int8_t(fields.u8()));
    style.attributes.set(Subtitle::verticalJustification, std::int8_t(fields.u8()));
    fields.skip(backgroundAndTextBoxSize);
    Style defaultStyle(fields);
    // One check covers all the fixed fields above. A short or foreign format gives an empty style
    // with no flags, so none of its samples is forced.
    if (fields.failed() || format.mediaSubType != fourCC("tx3g"))
        return {};
    // Needed before the next line, which looks up the default font's name.
    style.fonts = readFontTable(Box::find(fields.rest(), "ftab"));
    style.attributes.merge(defaultStyle.attributes(style.fonts));
    return style;
}

/// Styles follow one another without overlapping; one that doesn't is clipped.
std::shared_ptr<const Subtitle::Text> styledText(std::u32string_view text, const Box& styles, const TrackStyle& track)
{
    auto result = std::make_shared<Subtitle::Text>();
    // Only moves forward. With ten characters and styles for 0–4 and 2–6, the runs are 0–4, 4–6 in
    // the second style, and 6–10 in the track's own.
    std::size_t position = 0;
    auto appendUntil = [&](std::size_t end, const Dictionary& overrides) {
        end = std::clamp(end, position, text.size());
        if (end == position)
            return;
        Dictionary attributes = track.attributes;
        attributes.merge(overrides);
        result->runs.push_back({textFromCodePoints(text.substr(position, end - position)), std::move(attributes)});
        position = end;
    };

    ByteReader fields(styles.contents());
    for (int count = fields.u16(); count > 0 && fields.remaining() >= Style::recordSize; --count) {
        Style style(fields);
        appendUntil(style.start, {});
        appendUntil(style.end, style.attributes(track.fonts));
    }
    appendUntil(text.size(), {});
    return result;
}

} // namespace

OxilSubtitleSample OxilSubtitleSample::decode(const TLFormatDescription& format, Bytes sample)
{
    ByteReader fields(sample);
    // The sample starts with the text's length in bytes; what follows the text is a series of
    // boxes.
    fields.skip(fields.u16());
    Bytes modifiers = fields.rest();

    TrackStyle track = readTrackStyle(format);
    // The track flag says only that some samples are forced; this box marks which. Without it the
    // flag is cleared, and the result is forced only if the track says that all are.
    if (!Box::find(modifiers, "frcd"))
        track.displayFlags &= ~SomeSamplesAreForced;
    track.attributes.set(displayFlags, track.displayFlags);
    if (Box wrap = Box::find(modifiers, "twrp"))
        track.attributes.set(textWrap, ByteReader(wrap.contents()).u8() != 0);

    // Split into code points, since style ranges count characters and not bytes.
    std::u32string text = codePoints(textOfSample(sample));
    // Empty text gives null content, which OxilPlayer takes to mean that no subtitle is showing.
    return {text.empty() ? nullptr : styledText(text, Box::find(modifiers, "styl"), track),
        (track.displayFlags & (SomeSamplesAreForced | AllSamplesAreForced)) != 0};
}

} // namespace lumavex
