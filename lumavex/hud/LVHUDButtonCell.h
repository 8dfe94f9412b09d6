#pragma once

#include <lumavex/platform/ui/ZKButtonCell.h>

namespace lumavex {

/// A button cell in the heads-up look. Its bezel matches the band of the panel behind it, or is yellow with that
/// control tint; a template image is embossed like a glyph.
class LVHUDButtonCell : public ZKButtonCell {
public:
    explicit LVHUDButtonCell(const std::string& title = {});
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override;

    [[nodiscard]] ZKAttributedStringRef attributedTitle() const override { return styledTitle(contents()); }
    [[nodiscard]] ZKAttributedStringRef attributedAlternateTitle() const override
    {
        return styledTitle(alternateContents());
    }

    [[nodiscard]] DWSize cellSizeForBounds(const DWRect& bounds) const override;
    [[nodiscard]] DWRect drawingRectForBounds(const DWRect& bounds) const override;
    void drawWithFrame(const DWRect& frame, ZKView* view) override;
    void drawBezelWithFrame(const DWRect& frame, ZKView* view) override;
    void drawImage(const ZKImage& image, const DWRect& frame, ZKView* view) override;
    DWRect drawTitle(const ZKAttributedString& title, const DWRect& frame, ZKView* view) override;

    [[nodiscard]] static std::shared_ptr<LVHUDButtonCell> initWithCoder(ZKDecoder& coder);

protected:
    /// Through the image widget, in the cell's state.
    void drawImageWidget(const ZKImage& image, const DWRect& rect, const ZKView* view, bool isFocused) const;

private:
    [[nodiscard]] bool isYellow() const { return isEnabled() && controlTint() == ZKControlTint::Yellow; }
    [[nodiscard]] std::string_view widgetState() const;
    [[nodiscard]] Dictionary bezelOptions(const DWRect& frame, const ZKView* view) const;
    [[nodiscard]] ZKAttributedStringRef styledTitle(const Value& contents) const;
};

} // namespace lumavex
