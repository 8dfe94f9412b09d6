/*
 * Gives a standard pop-up button an LVHUDPopUpButtonCell, both when it is made from a frame and
 * when its cell is decoded.
 */
#include <lumavex/hud/LVHUDPopUpButton.h>

namespace lumavex {

LVHUDPopUpButton::LVHUDPopUpButton(const DWRect& frame)
    : ZKPopUpButton(frame, std::make_shared<LVHUDPopUpButtonCell>())
{
}

std::shared_ptr<LVHUDPopUpButton> LVHUDPopUpButton::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LVHUDPopUpButton>(coder);
}

std::shared_ptr<ZKCell> LVHUDPopUpButton::decodeCell(ZKDecoder& coder) const
{
    return decodeCellOf<LVHUDPopUpButtonCell>(coder, "LVHUDPopUpButtonCell");
}

} // namespace lumavex
