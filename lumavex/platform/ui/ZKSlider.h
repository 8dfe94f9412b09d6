/*
 * A control whose value and range live in its ZKSliderCell. The accessors forward to that cell, so
 * both the constructor and `decodeCell` provide one of this type.
 */
#pragma once

#include <lumavex/platform/ui/ZKControl.h>
#include <lumavex/platform/ui/ZKSliderCell.h>

namespace lumavex {

/// A horizontal slider. A click doesn't take the focus from where it is; Tab brings it here, and then the arrows move
/// it.
class ZKSlider : public ZKControl {
public:
    explicit ZKSlider(const DWRect& frame = {}, std::shared_ptr<ZKSliderCell> cell = std::make_shared<ZKSliderCell>());

    [[nodiscard]] virtual double minValue() const { return cellAs<ZKSliderCell>().minValue(); }
    void setMinValue(double value) { cellAs<ZKSliderCell>().setMinValue(value); }
    [[nodiscard]] double maxValue() const { return cellAs<ZKSliderCell>().maxValue(); }
    void setMaxValue(double value) { cellAs<ZKSliderCell>().setMaxValue(value); }

    [[nodiscard]] bool takesFocusWhenClicked() const override { return false; }

    [[nodiscard]] static std::shared_ptr<ZKSlider> initWithCoder(ZKDecoder& coder)
    {
        return decodeNew<ZKSlider>(coder);
    }
    [[nodiscard]] const KeyTable& keyTable() const override;

protected:
    [[nodiscard]] std::shared_ptr<ZKCell> decodeCell(ZKDecoder& coder) const override
    {
        return decodeCellOf<ZKSliderCell>(coder, "ZKSliderCell");
    }

private:
    // A fraction of the range, not a value: from 0 to 200, one key press moves the slider by 10.
    static constexpr double keyStep = 0.05;

    // `stepBy` also sends the action, even when the slider is already at its end.
    void moveLeft() { cellAs<ZKSliderCell>().stepBy(-keyStep); }
    void moveRight() { cellAs<ZKSliderCell>().stepBy(keyStep); }
};

} // namespace lumavex
