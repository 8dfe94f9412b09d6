/*
 * Makes the slider's range and its arrow actions available by name, in addition to what ZKControl
 * offers.
 */
#include <lumavex/platform/ui/ZKSlider.h>

#include <lumavex/platform/base/KeyTable.h>

namespace lumavex {

ZKSlider::ZKSlider(const DWRect& frame, std::shared_ptr<ZKSliderCell> cell)
    : ZKControl(frame, std::move(cell))
{
}

const KeyTable& ZKSlider::keyTable() const
{
    // The action names must match those that `commandForKeyEvent` gives for the arrows.
    static const KeyTable table(&ZKControl::keyTable(),
        {key(ZKMinValueBinding, &ZKSlider::minValue, &ZKSlider::setMinValue),
            key(ZKMaxValueBinding, &ZKSlider::maxValue, &ZKSlider::setMaxValue)},
        {lumavex::action("moveLeft:", &ZKSlider::moveLeft), lumavex::action("moveRight:", &ZKSlider::moveRight)});
    return table;
}

} // namespace lumavex
