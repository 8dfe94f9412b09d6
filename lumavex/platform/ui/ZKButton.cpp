/*
 * A control that turns key presses into clicks, and offers its title and image as keys on top of
 * those of ZKControl.
 */
#include <lumavex/platform/ui/ZKButton.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKMenuItem.h>

namespace lumavex {

ZKButton::ZKButton(const DWRect& frame, std::shared_ptr<ZKButtonCell> cell)
    : ZKControl(frame, std::move(cell))
{
}

const KeyTable& ZKButton::keyTable() const
{
    static const KeyTable table(&ZKControl::keyTable(),
        {key("title", &ZKButton::title, &ZKButton::setTitle), key("image", &ZKButton::image, &ZKButton::setImage)});
    return table;
}

void ZKButton::keyDown(const ZKEvent& event)
{
    // Only a plain space clicks an enabled button; everything else goes on to ZKControl.
    if (isEnabled() && matchesKeyEquivalent(event, " ", 0))
        performClick();
    else
        ZKControl::keyDown(event);
}

bool ZKButton::performKeyEquivalent(const ZKEvent& event)
{
    // False leaves the event to others, so a disabled button doesn't swallow its key equivalent.
    if (!isEnabled() || !matchesKeyEquivalent(event, keyEquivalent(), 0))
        return false;
    performClick();
    return true;
}

std::shared_ptr<ZKButton> ZKButton::initWithCoder(ZKDecoder& coder) { return decodeNew<ZKButton>(coder); }

std::shared_ptr<ZKCell> ZKButton::decodeCell(ZKDecoder& coder) const
{
    return decodeCellOf<ZKButtonCell>(coder, "ZKButtonCell");
}

} // namespace lumavex
