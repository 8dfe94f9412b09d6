/*
 * Wraps an LVHUDSliderCell in a control. The key table offers the limits as keys and the keyboard
 * moves as named actions; their methods pass the work on to the cell.
 */
#include <lumavex/hud/LVHUDSlider.h>

#include <lumavex/platform/base/KeyTable.h>

namespace lumavex {

LVHUDSlider::LVHUDSlider(const DWRect& frame, std::shared_ptr<LVHUDSliderCell> cell)
    : ZKControl(frame, std::move(cell))
{
}

const KeyTable& LVHUDSlider::keyTable() const
{
    using lumavex::action;
    // Built at the first call and then shared by all sliders. It extends the table of ZKControl,
    // and the two limit keys are the names that withLimitBindings adds to the exposed bindings.
    static const KeyTable table(&ZKControl::keyTable(),
        {key(ZKMinValueBinding, &LVHUDSlider::minValue, &LVHUDSlider::setMinValue),
            key(ZKMaxValueBinding, &LVHUDSlider::maxValue, &LVHUDSlider::setMaxValue)},
        {action("moveRight:", &LVHUDSlider::moveRight), action("moveLeft:", &LVHUDSlider::moveLeft),
            action("moveUp:", &LVHUDSlider::moveUp), action("moveDown:", &LVHUDSlider::moveDown),
            action("pageUp:", &LVHUDSlider::pageUp), action("pageDown:", &LVHUDSlider::pageDown)});
    return table;
}

std::vector<std::string> LVHUDSlider::exposedBindings() const
{
    return withLimitBindings(ZKControl::exposedBindings());
}

std::shared_ptr<ZKCell> LVHUDSlider::decodeCell(ZKDecoder& coder) const
{
    return decodeCellOf<LVHUDSliderCell>(coder, "LVHUDSliderCell");
}

std::shared_ptr<LVHUDSlider> LVHUDSlider::initWithCoder(ZKDecoder& coder) { return decodeNew<LVHUDSlider>(coder); }

} // namespace lumavex
