#pragma once

#include <lumavex/hud/CellSupport.h>

namespace lumavex {

/// The dark, translucent panel behind heads-up controls. Clicks outside its rounded corners go to what is behind it.
class LVHUDBackgroundView : public ZKView, public LVHUDTintedBackground {
public:
    using ZKView::ZKView;

    /// 0 at first. Any other style makes the panel's ends round.
    [[nodiscard]] std::uint64_t backgroundStyle() const { return _backgroundStyle; }
    void setBackgroundStyle(std::uint64_t style);
    /// Where the two bands meet, as a share of the height; 0.5 at first. It can be animated.
    [[nodiscard]] double contentBorderPosition() const { return _contentBorderPosition; }
    void setContentBorderPosition(double position);
    /// It has one size.
    [[nodiscard]] ZKControlSize controlSize() const { return ZKControlSize::Regular; }
    void setControlSize(ZKControlSize) { }

    [[nodiscard]] LVHUDBackgroundTint LVHUD_backgroundTintForRect(const DWRect& rect) const override;
    void drawRect(const DWRect& dirtyRect) override;
    [[nodiscard]] ZKView* hitTest(DWPoint point) override;
    [[nodiscard]] bool mouseDownCanMoveWindow() const override { return true; }
    [[nodiscard]] std::optional<RZBasicAnimation> defaultAnimationForKey(std::string_view key) const override;

    [[nodiscard]] static std::shared_ptr<LVHUDBackgroundView> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;
    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    [[nodiscard]] Dictionary drawingOptions() const;

    std::uint64_t _backgroundStyle = 0;
    double _contentBorderPosition = 0.5;
};

} // namespace lumavex
