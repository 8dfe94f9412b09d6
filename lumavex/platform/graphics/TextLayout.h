#pragma once

#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/platform/graphics/ZKFont.h>
#include <lumavex/platform/graphics/ZKGraphicsContext.h>

namespace lumavex {

/// Attributed text, shaped and broken into lines. Characters that a font lacks come from other fonts.
/// It belongs to the thread that made it.
class TextLayout {
public:
    struct Line {
        /// Byte offsets into the text.
        std::size_t start = 0;
        std::size_t end = 0;
        double width = 0;
        /// The start of the baseline, measured right and down from the layout's top left corner.
        DWPoint origin;
    };

    /// With a width, lines wrap or are truncated, and are aligned, as the text's paragraph style says.
    explicit TextLayout(const ZKAttributedString& text, std::optional<double> width = {});
    ~TextLayout();

    /// What the text takes up. Empty text has no width, and the height of a line.
    [[nodiscard]] DWSize size() const { return _size; }
    [[nodiscard]] const std::vector<Line>& lines() const { return _lines; }

    /// Upright, with the layout's top left corner at that of the rectangle as it is seen. It isn't clipped.
    void drawInRect(const ZKGraphicsContext& context, const DWRect& rect) const;
    /// One line, with the start of its baseline at `origin`. `isFlipped` says that y grows downwards.
    void drawLine(std::size_t index, DWContext& context, DWPoint origin, bool isFlipped = false) const;

private:
    struct Handle;
    std::unique_ptr<Handle> _handle;
    DWSize _size;
    std::vector<Line> _lines;
};

/// Has the fonts that text used, and what was found and scaled for them, let go of at exit rather than kept to
/// the end, so that a leak checker finds nothing of them. The calling thread's own text is gone by then, and
/// text that it still holds elsewhere keeps the caches; no other thread may hold any when the process ends.
void releaseFontCachesAtExit();

} // namespace lumavex
