/*
 * Draws a pop-up cell by making a temporary heads-up button cell for each drawing. That cell
 * copies the owner's contents, image and state, draws itself as a button and adds a drop-down
 * arrow. As it is made afresh each time, changes to the owner show at the next drawing. Its
 * content rectangle gives up the arrow's width, and the arrow goes into the strip this frees.
 */
#include <lumavex/hud/LVHUDPopUpButtonCell.h>

#include <lumavex/hud/LVHUDButtonCell.h>
#include <lumavex/platform/graphics/ZKImage.h>

namespace lumavex {
namespace {

/// Draws for a pop-up cell, in the state that this has when it is made.
class LVHUDPopUpButtonCellButtonCell final : public LVHUDButtonCell {
public:
    explicit LVHUDPopUpButtonCellButtonCell(const ZKPopUpButtonCell& owner)
        : _arrowPosition(owner.arrowPosition())
        , _arrow(_arrowPosition == ZKPopUpArrowPosition::NoArrow
                  ? nullptr
                  : ZKImage::imageNamed(ZKImageNameDropDownIndicatorTemplate))
    {
        // The contents, as a title is set, rather than the button's state.
        ZKCell::setObjectValue(owner.contents()); // NOLINT(bugprone-parent-virtual-call)
        setImage(owner.image());
        setImagePosition(owner.imagePosition());
        setImageScaling(owner.imageScaling());
        setShowsFirstResponder(owner.showsFirstResponder());
        setState(owner.state());
        setEnabled(owner.isEnabled());
        setBordered(owner.isBordered());
        setHighlighted(owner.isHighlighted());
        // Last, or the changes above would ask the view to draw again.
        setControlView(owner.controlView());
    }

    DWRect drawingRectForBounds(const DWRect& bounds) const override
    {
        DWRect content = LVHUDButtonCell::drawingRectForBounds(bounds);
        // Content 100 wide with an arrow 9 wide leaves 91. Without an arrow nothing is taken off.
        content.size.width -= _arrow ? _arrow->size().width : 0;
        return content;
    }

    void drawInteriorWithFrame(const DWRect& frame, ZKView* view) override
    {
        LVHUDButtonCell::drawInteriorWithFrame(frame, view);
        if (!_arrow)
            return;
        // A template arrow goes through the image widget and so follows the cell's state, but is
        // never drawn focused. Any other image is drawn as it is.
        if (_arrow->isTemplate())
            drawImageWidget(*_arrow, indicatorRectForBounds(frame), view, false);
        else
            _arrow->drawInRect(currentGraphicsContext(), indicatorRectForBounds(frame));
    }

private:
    DWRect indicatorRectForBounds(const DWRect& bounds) const
    {
        // This is already narrowed, so its right edge is where the arrow starts.
        const DWRect content = drawingRectForBounds(bounds);
        const DWSize size = _arrow->size();
        if (_arrowPosition == ZKPopUpArrowPosition::AtCenter)
            return {{content.maxX(), content.midY() - size.height / 2}, size};
        if (_arrowPosition != ZKPopUpArrowPosition::AtBottom)
            return {};
        const bool isFlipped = controlView() && controlView()->isFlipped();
        // In a flipped view the bottom is at the greatest y, so the arrow's height is taken off
        // there; otherwise the bottom is the least y.
        return {{content.maxX(), isFlipped ? content.maxY() - size.height : content.minY()}, size};
    }

    // Must stay declared before `_arrow`: members are initialised in this order, and the arrow's
    // initialiser reads the position.
    const ZKPopUpArrowPosition _arrowPosition;
    const std::shared_ptr<ZKImage> _arrow;
};

} // namespace

void LVHUDPopUpButtonCell::drawWithFrame(const DWRect& frame, ZKView* view)
{
    LVHUDPopUpButtonCellButtonCell(*this).drawWithFrame(frame, view);
}

std::shared_ptr<ZKCell> LVHUDPopUpButtonCell::copy() const { return copyAs<LVHUDPopUpButtonCell>(); }

std::shared_ptr<LVHUDPopUpButtonCell> LVHUDPopUpButtonCell::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LVHUDPopUpButtonCell>(coder);
}

} // namespace lumavex
