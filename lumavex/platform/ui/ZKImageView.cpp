/*
 * An image view is a control around a borderless button cell; decoding asks for that same class,
 * because the image accessors cast to it.
 */
#include <lumavex/platform/ui/ZKImageView.h>

namespace lumavex {

ZKImageView::ZKImageView(const DWRect& frame)
    : ZKControl(frame, std::make_shared<ZKButtonCell>())
{
    cell()->setBordered(false);
}

std::shared_ptr<ZKImageView> ZKImageView::initWithCoder(ZKDecoder& coder) { return decodeNew<ZKImageView>(coder); }

std::shared_ptr<ZKCell> ZKImageView::decodeCell(ZKDecoder& coder) const
{
    return decodeCellOf<ZKButtonCell>(coder, "ZKButtonCell");
}

} // namespace lumavex
