/*
 * Gives a standard button an LVHUDButtonCell, both when it is made from a frame and when its cell
 * is decoded.
 */
#include <lumavex/hud/LVHUDButton.h>

namespace lumavex {

LVHUDButton::LVHUDButton(const DWRect& frame)
    : ZKButton(frame, std::make_shared<LVHUDButtonCell>())
{
}

std::shared_ptr<LVHUDButton> LVHUDButton::initWithCoder(ZKDecoder& coder) { return decodeNew<LVHUDButton>(coder); }

std::shared_ptr<ZKCell> LVHUDButton::decodeCell(ZKDecoder& coder) const
{
    return decodeCellOf<LVHUDButtonCell>(coder, "LVHUDButtonCell");
}

} // namespace lumavex
