/*
 * A thin control over its cell, which holds the limits and carries out the moves. The accessors
 * and actions forward to it, so the control has no copy that could fall out of step.
 */
#pragma once

#include <lumavex/hud/CellSupport.h>
#include <lumavex/hud/LVHUDSliderCell.h>

namespace lumavex {

/// The horizontal slider of a heads-up panel. Give it a maximum first: that is 0 to begin with.
class LVHUDSlider : public ZKControl {
public:
    // The default argument is evaluated anew for each call, so sliders made without a cell don't
    // share one.
    explicit LVHUDSlider(
        const DWRect& frame = {}, std::shared_ptr<LVHUDSliderCell> cell = std::make_shared<LVHUDSliderCell>());

    // The limits and the moves below go through this, so the control must hold an LVHUDSliderCell;
    // the constructor accepts no other kind.
    [[nodiscard]] LVHUDSliderCell& sliderCell() const { return cellAs<LVHUDSliderCell>(); }

    // These are the cell's.
    [[nodiscard]] double minValue() const { return sliderCell().minValue(); }
    void setMinValue(double minimum) { sliderCell().setMinValue(minimum); }
    [[nodiscard]] double maxValue() const { return sliderCell().maxValue(); }
    void setMaxValue(double maximum) { sliderCell().setMaxValue(maximum); }
    [[nodiscard]] bool isBordered() const { return cell()->isBordered(); }
    void setBordered(bool isBordered) { cell()->setBordered(isBordered); }
    void moveRight() { sliderCell().moveRight(); }
    void moveLeft() { sliderCell().moveLeft(); }
    void moveUp() { sliderCell().moveUp(); }
    void moveDown() { sliderCell().moveDown(); }
    void pageUp() { sliderCell().pageUp(); }
    void pageDown() { sliderCell().pageDown(); }

    // A click works the slider without moving the keyboard focus to it.
    [[nodiscard]] bool takesFocusWhenClicked() const override { return false; }

    [[nodiscard]] static std::shared_ptr<LVHUDSlider> initWithCoder(ZKDecoder& coder);
    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override;
};

} // namespace lumavex
