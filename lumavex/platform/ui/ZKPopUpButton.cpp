/*
 * Reads the pop-up button from an archive, asking for a ZKPopUpButtonCell because the button's
 * methods work through that type.
 */
#include <lumavex/platform/ui/ZKPopUpButton.h>

namespace lumavex {

std::shared_ptr<ZKPopUpButton> ZKPopUpButton::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<ZKPopUpButton>(coder);
}

std::shared_ptr<ZKCell> ZKPopUpButton::decodeCell(ZKDecoder& coder) const
{
    return decodeCellOf<ZKPopUpButtonCell>(coder, "ZKPopUpButtonCell");
}

} // namespace lumavex
