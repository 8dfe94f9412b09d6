/*
 * Lays a subtitle out as centred lines on a translucent band. Rendering first restyles the runs,
 * which settles the text, the font size and the band's place; the layout, the metrics and the
 * band's height then follow from these. Drawing happens in flipped coordinates, with y growing
 * upwards from the bottom, so heights and baselines here are measured that way.
 */
#include <lumavex/render/SubtitleTx3gMorivaRenderer.h>

#include <lumavex/core/LVSubtitleAttributes.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/TextLayout.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr std::string_view fontFamily = "Helvetica";
constexpr std::size_t mostLines = 2;
/// Of the picture's height, the share that sizes obeyed text, and the share below which its box counts as the bottom.
constexpr double stripShare = 0.15, nearBottomShare = 0.85;
constexpr double marginPerFontSize = 0.1875;
constexpr DWColor bandColor = DWColor::gray(0, 0.4);

/// A subtitle in attributes that text layout reads, and where it goes.
struct StyledText {
    ZKAttributedString text;
    double fontSize = 0;
    bool obeysFormatting = false;
    /// The band's top edge above the bottom of the rectangle. Without one the band stands on the bottom.
    std::optional<double> top;
};

// Black unless red, green, blue and alpha are all numbers. Components run from 0 to 255, and the
// cast keeps just the low eight bits, so 256 counts as 0.
DWColor textColorIn(const Dictionary& attributes)
{
    const Dictionary& color = attributes[kLVSubtitleAttributeTextColorKey].dictionaryValue();
    bool isComplete = true;
    auto component = [&](std::string_view key) {
        isComplete &= color[key].isNumber();
        return std::uint8_t(color[key].intValue()) / 255.0;
    };
    const DWColor result {component(kLVSubtitleAttributeColorRedComponentKey),
        component(kLVSubtitleAttributeColorGreenComponentKey), component(kLVSubtitleAttributeColorBlueComponentKey),
        component(kLVSubtitleAttributeColorAlphaComponentKey)};
    return isComplete ? result : DWColor::black();
}

ZKFontRef fontFor(const Dictionary& attributes, double size)
{
    const bool isItalic = attributes[kLVSubtitleAttributeFaceStyleItalicKey].boolValue();
    return std::make_shared<ZKFont>(fontFamily, size, ZKFont::Traits {.isBold = true, .isItalic = isItalic});
}

Dictionary CreateStyle(const Dictionary& attributes, double fontSize)
{
    return {{ZKFontAttributeName, fontFor(attributes, fontSize)},
        {ZKForegroundColorAttributeName, textColorIn(attributes)},
        {ZKUnderlineStyleAttributeName, attributes[kLVSubtitleAttributeFaceStyleUnderlineKey].boolValue()}};
}

// With a track 200 high and a picture 400 high, a box top of 150 is a share of 0.75 and gives 400
// * 0.25 = 100 above the bottom. A box top of 180 is a share of 0.9, which gives no top and leaves
// the band at the bottom. A track height of zero does the same, whatever the division yielded.
std::optional<double> topOfBox(const Dictionary& box, double height, double trackHeight)
{
    const double share = box[kLVSubtitleAttributeBoxTopKey].floatValue() / trackHeight;
    return trackHeight > 0 && float(share) < float(nearBottomShare) ? std::optional(height * (1 - share))
                                                                    : std::nullopt;
}

// Copies each run with attributes the layout understands. Once one run asks for its formatting to
// be obeyed, the runs after it get the smaller size too. The size and top left in the result are
// the last ones set.
void applyStyles(StyledText& styled, const ZKAttributedString& string, double height, double trackHeight)
{
    for (const ZKAttributedString::Run& run : string.runs()) {
        if (run.attributes[kLVSubtitleAttributeObeyFormattingKey].boolValue()) {
            styled.obeysFormatting = true;
            if (const auto box = run.attributes[kLVSubtitleAttributeTextBoxKey].as<Dictionary>())
                styled.top = topOfBox(*box, height, trackHeight);
        }
        // A strip 60 high gives size 20, and so does obeyed text in a picture 400 high: 0.15 * 400
        // / 3.
        styled.fontSize = (styled.obeysFormatting ? stripShare : 1) * height / 3;
        styled.text.append(std::string_view(string.string()).substr(run.start, run.end - run.start),
            CreateStyle(run.attributes, styled.fontSize));
    }
}

/// The number of lines that are shown. A line break at the very end begins no line.
std::size_t CalculateTextInBox(const TextLayout& layout, std::size_t textLength)
{
    const auto& lines = layout.lines();
    // For "Hi" and a line break the length is 3; a last line that starts at 3 is empty and is not
    // counted. The layout must have at least one line, which Render ensures by turning empty
    // strings away.
    return std::min(mostLines, lines.size() - (lines.back().start == textLength));
}

void DrawTextInBoxForLines(
    DWContext& context, const TextLayout& layout, DWPoint topRight, std::size_t count, const ZKFont::Metrics& metrics)
{
    double baseline = topRight.y - metrics.ascent;
    for (std::size_t line = 0; line < count; ++line) {
        // Whole units keep the line's start off fractions: width 640 and a line of 201.7 give (640
        // - 201) / 2 = 219.5, so 219.
        const double left = std::trunc((topRight.x - std::trunc(layout.lines()[line].width)) / 2);
        layout.drawLine(line, context, {left, baseline});
        baseline -= metrics.ascent + metrics.descent + metrics.leading;
    }
}

} // namespace

std::unique_ptr<TextRendererBase> SubtitleTx3gMorivaRenderer::CreateRenderer()
{
    return std::make_unique<SubtitleTx3gMorivaRenderer>();
}

Errstat SubtitleTx3gMorivaRenderer::Render(DWContext& context, const DWRect& rect, const DWRect*)
{
    // Cleared before the early return, so a subtitle that isn't shown counts as rendered too.
    setDirty(false);
    if (!string() || string()->string().empty() || !shouldShowString() || rect.isEmpty())
        return noErr;

    StyledText styled;
    applyStyles(styled, *string(), rect.height(), trackSize().height);
    const double width = std::trunc(rect.width());
    const TextLayout layout(styled.text, width);
    const std::size_t lineCount = CalculateTextInBox(layout, styled.text.string().size());

    // The font of the first character sets the line spacing for the whole subtitle.
    const ZKFont::Metrics metrics = fontFor(string()->attributesAtIndex(0), styled.fontSize)->metrics();
    const double margin = styled.fontSize * marginPerFontSize;
    // Leading goes between lines, so two lines have it once. With ascent 15, descent 5 and leading
    // 1 that makes 41; at size 20 the margin is 3.75 and the band 48.5 high.
    const double textHeight
        = (metrics.ascent + metrics.descent) * double(lineCount) + metrics.leading * double(lineCount - 1);
    const double bandHeight = textHeight + 2 * margin;

    const DWContext::SavedState saved(context);
    context.flipCTM({{}, rect.size});
    if (!styled.obeysFormatting)
        context.translateCTM(rect.minX(), rect.minY());
    context.setFillColor(bandColor);
    context.fillRect({0, styled.top ? *styled.top - bandHeight : 0, rect.width(), bandHeight});
    // The first line's top edge: with a text height of 41 and a margin of 3.75, it is 44 for a
    // band on the bottom, and 97 for a band whose top is at 100.
    const double textTop = std::trunc(styled.top ? *styled.top - std::trunc(margin) : textHeight + margin);
    DrawTextInBoxForLines(context, layout, {width, textTop}, lineCount, metrics);
    return noErr;
}

} // namespace lumavex
