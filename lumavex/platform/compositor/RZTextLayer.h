#pragma once

#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/platform/graphics/ZKFont.h>

namespace lumavex {

inline constexpr ZKTextAlignment kRZAlignmentCenter = ZKTextAlignment::Center;

/// A layer that shows plain white text from its top edge down, without wrapping it, at first in the
/// system font of 36 points.
class RZTextLayer : public RZLayer {
public:
    RZTextLayer();

    [[nodiscard]] const std::optional<std::string>& string() const { return _string; }
    void setString(const std::optional<std::string>& string) { restyle(_string, string); }
    [[nodiscard]] const ZKFontRef& font() const { return _font; }
    /// Also sets the size. Ignores null.
    void setFont(const ZKFontRef& font) { restyle(_font, font ? font : _font); }
    void setFontSize(double size) { setFont(_font->withSize(size)); }
    void setAlignmentMode(ZKTextAlignment alignment) { restyle(_alignment, alignment); }

    /// What the text takes up, in whole points.
    [[nodiscard]] DWSize preferredFrameSize() const override;
    void drawInContext(DWContext& context) override;

private:
    template <class T>
    void restyle(T& property, const T& value)
    {
        if (std::exchange(property, T(value)) == value)
            return;
        setNeedsDisplay();
        setSuperlayerNeedsConstraintLayout();
    }
    [[nodiscard]] ZKAttributedString styledText() const;

    std::optional<std::string> _string;
    ZKFontRef _font;
    ZKTextAlignment _alignment = ZKTextAlignment::Natural;
};

} // namespace lumavex
