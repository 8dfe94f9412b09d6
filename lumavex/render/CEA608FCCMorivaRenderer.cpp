/*
 * Paints the whole displayed memory on each render, whether or not its rows are dirty. Grid works
 * out the cells and the font from the rectangle, afresh for each draw. The rows then go from top
 * to bottom, backgrounds before characters, and in roll-up mode they are clipped to the window and
 * shifted by what is left of the glide.
 */
#include <lumavex/render/CEA608FCCMorivaRenderer.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/TextLayout.h>

namespace lumavex {
namespace {

constexpr DWSize pictureShape {4, 3};
// The share of the picture's width and height that the grid takes, centred, which leaves a tenth
// free on either side.
constexpr double safeShare = 0.8;

/// Where the cells of caption memory are, and the font that fills them.
class Grid {
public:
    // A 1920 x 1080 rectangle holds a 1440 x 1080 picture, whose area is 1152 x 864, so a cell is
    // 36 x 57.6.
    explicit Grid(const DWRect& rect)
    {
        const DWRect picture = rect.fitting(pictureShape);
        const DWRect area
            = picture.insetBy(picture.width() * (1 - safeShare) / 2, picture.height() * (1 - safeShare) / 2);
        _origin = area.origin;
        _cell = {area.width() / MemoryRow::columnCount, area.height() / CaptionMemory::rowCount};

        // Metrics are taken at one size and scaled in proportion: with an ascent and descent of
        // 120 together, a cell of 57.6 gives a scale of 0.48 and a font size of 48.
        constexpr double measuredSize = 100;
        const ZKFontRef font = ZKFont::monospacedSystemFontOfSize(measuredSize);
        const ZKFont::Metrics metrics = font->metrics();
        const double scale = _cell.height / (metrics.ascent + metrics.descent);
        _font = font->withSize(measuredSize * scale);
        _descent = metrics.descent * scale;
    }

    // Columns outside the grid are fine: column 0, the blank before text in column 1, lies in the
    // free margin.
    [[nodiscard]] DWRect rectOfCells(int row, int column, int rows = 1, int columns = 1) const
    {
        return {_origin.x + (column - 1) * _cell.width, _origin.y + (row - 1) * _cell.height, columns * _cell.width,
            rows * _cell.height};
    }

    /// Text has a blank column on either side, and each row reaches under the next so that no seam shows.
    void fillBackground(DWContext& context, int row, const MemoryRow::Span& span, bool followsText) const
    {
        // Three characters from column 5 fill columns 4 to 8, or 5 to 8 right after other text,
        // whose last cell the lead would cover.
        const int lead = followsText ? 0 : 1;
        DWRect rect = rectOfCells(row, span.column - lead, 1, lead + int(span.characters.size()) + 1);
        rect.size.height += 1;
        context.setFillColor(*span.style.backgroundColor);
        context.fillRect(rect);
    }

    /// Each character is centred in its own cell, whichever font it comes from.
    void drawCharacters(DWContext& context, int row, const MemoryRow::Span& span) const
    {
        const DWColor color = *span.style.textColor;
        const Dictionary attributes {{ZKForegroundColorAttributeName, color},
            {ZKFontAttributeName, _font->withTraits({.isItalic = span.style.italic == CaptionStyle::On})}};
        int column = span.column;
        for (char32_t character : span.characters) {
            const DWRect cell = rectOfCells(row, column++);
            const TextLayout layout(ZKAttributedString(textFromCodePoints({&character, 1}), attributes));
            layout.drawLine(0, context, {cell.midX() - layout.size().width / 2, cell.maxY() - _descent}, true);
        }
        if (span.style.underline == CaptionStyle::On) {
            // The line stays within the descent: for one of 12 it starts 8 above the cell's bottom
            // and is 4 thick.
            const DWRect cells = rectOfCells(row, span.column, 1, int(span.characters.size()));
            context.setFillColor(color);
            context.fillRect({cells.minX(), cells.maxY() - _descent * 2 / 3, cells.width(), _descent / 3});
        }
    }

private:
    DWPoint _origin;
    DWSize _cell;
    ZKFontRef _font;
    double _descent = 0;
};

} // namespace

std::unique_ptr<TextRendererBase> CEA608FCCMorivaRenderer::CreateRenderer()
{
    return std::make_unique<CEA608FCCMorivaRenderer>();
}

Errstat CEA608FCCMorivaRenderer::Render(DWContext& context, const DWRect& rect, const DWRect*)
{
    if (doesDisplay() && !rect.isEmpty())
        draw(context, rect);
    // Needed for hidden captions as well, or IsDisplayDirty would go on reporting the switch to
    // hidden.
    didRender();
    return noErr;
}

void CEA608FCCMorivaRenderer::draw(DWContext& context, const DWRect& rect) const
{
    const Grid grid(rect);
    const CaptionMemory& memory = displayedMemory();
    const DWContext::SavedState saved(context);
    if (const auto rows = rollUpRows()) {
        // With the cursor in row 15 and three rows, the window is rows 13 to 15. The clip is as
        // wide as the rectangle, for backgrounds reach a column past the grid.
        const DWRect window = grid.rectOfCells(memory.cursorRow - *rows + 1, 1, *rows);
        context.clipToRect({rect.minX(), window.minY(), rect.width(), window.height()});
        // Comes after the clip, so that the window stands still while the rows move. They start
        // one row low and end in place.
        context.translateCTM(0, (1 - RollUpCompletedPercentage()) * window.height() / *rows);
    }
    for (int row = 1; row <= CaptionMemory::rowCount; ++row) {
        // Two passes, for a slanted letter may lean into the next span's first cell, whose
        // background would cut it off.
        const auto spans = memory[row].spans();
        for (const MemoryRow::Span& span : spans)
            grid.fillBackground(context, row, span, span.column > 1 && memory[row][span.column - 1].hasCharacter);
        for (const MemoryRow::Span& span : spans)
            grid.drawCharacters(context, row, span);
    }
}

} // namespace lumavex
