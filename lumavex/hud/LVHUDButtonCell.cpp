/*
 * Draws a push button through the widget runtime. bezelOptions gathers size, state, focus and
 * colour into one dictionary, which serves both to draw the bezel and to measure the room inside
 * it. drawWithFrame takes off the margin, then draws the bezel and the interior over it.
 * styledTitle puts the colours into the title, among them a shadow attribute of this file's own
 * that drawTitle reads back.
 */
#include <lumavex/hud/LVHUDButtonCell.h>

#include <lumavex/hud/CellSupport.h>
#include <lumavex/hud/LVUI.h>
#include <lumavex/platform/graphics/ZKImage.h>

#include <cmath>

namespace lumavex {
namespace {

/// Between a view's edge and the bezel, for the focus ring.
constexpr double margin = 2;
constexpr double titleFontSize = 10;
/// An attribute of a title: the colour of its shadow.
constexpr std::string_view shadowColorAttribute = "LVHUDShadowColor";

/// A rectangle of a whole number of pixels is moved onto them, unless it would then leave the frame.
DWRect snappedToPixels(const DWRect& rect, const DWRect& frame, const DWContext& port)
{
    const DWRect pixels = port.convertToDeviceSpace(rect);
    // The sizes are compared exactly, so a rectangle 16.5 pixels wide stays where it is. At two
    // pixels to the unit, one 10 wide at x 3.3 covers 20 pixels from 6.6; it moves to pixel 7,
    // which is x 3.5.
    if (!keepsAxes(port.CTM()) || pixels.size != DWSize {std::round(pixels.width()), std::round(pixels.height())})
        return rect;
    const DWRect snapped
        = port.convertToUserSpace(DWRect({std::round(pixels.minX()), std::round(pixels.minY())}, pixels.size));
    return frame.contains(snapped) ? snapped : rect;
}

} // namespace

LVHUDButtonCell::LVHUDButtonCell(const std::string& title)
    : ZKButtonCell(title)
{
    // widgetState tests this bit, so highlighting the cell is enough to draw it pressed.
    setHighlightsBy(ZKPushInCellMask);
    setBackgroundStyle(ZKBackgroundStyle::Dark);
}

std::string_view LVHUDButtonCell::widgetState() const
{
    // Comes first, so a disabled button never looks pressed, whatever its highlight or state.
    if (!isEnabled())
        return LVUIStateDisabled;
    // There are two ways to look pressed: a highlight that the cell shows by pushing in or
    // changing gray, or any nonzero state that it shows by changing gray or its background.
    const bool isPressed = (isHighlighted() && highlightsBy() & (ZKPushInCellMask | ZKChangeGrayCellMask))
        || (state() && showsStateBy() & (ZKChangeGrayCellMask | ZKChangeBackgroundCellMask));
    return isPressed ? LVUIStatePressed : LVUIStateActive;
}

Dictionary LVHUDButtonCell::bezelOptions(const DWRect& frame, const ZKView* view) const
{
    // Without a tinted view behind it the button gets the same gray as on the upper band. A
    // disabled button gets a gray too, as isYellow requires an enabled one.
    const bool isOnLowerBand = LVHUD_backgroundTintBehindRect(frame, view) == LVHUDBackgroundTint::Lower;
    const auto gray = isOnLowerBand ? LVUIWidgetButtonVariantDarkerGray : LVUIWidgetButtonVariantDarkGray;
    return {{LVUIWidgetKey, LVUIWidgetButton}, {LVUISizeKey, LVUISizeOf(*this)}, {LVUIStateKey, widgetState()},
        {LVUIIsFlippedKey, controlView() && controlView()->isFlipped()}, {LVUIIsFocusedKey, showsFocusRing()},
        {LVUIVariantKey, isYellow() ? LVUIWidgetButtonVariantYellow : gray}};
}

ZKAttributedStringRef LVHUDButtonCell::styledTitle(const Value& contents) const
{
    // An attributed title is passed on unchanged, so it has a shadow only if it brings the
    // attribute itself.
    if (auto attributed = contents.object<ZKAttributedString>())
        return attributed;
    return std::make_shared<ZKAttributedString>(contents.isNil() ? "" : contents.description(),
        Dictionary {{ZKFontAttributeName, font() ? font() : ZKFont::systemFontOfSize(titleFontSize)},
            {ZKParagraphStyleAttributeName, ZKParagraphStyle {alignment(), ZKLineBreakMode::TruncatingTail}},
            {ZKForegroundColorAttributeName, isYellow() ? DWColor::black() : DWColor::white()},
            {shadowColorAttribute, isYellow() ? DWColor::gray(1, 0.5) : DWColor::black()}});
}

DWSize LVHUDButtonCell::cellSizeForBounds(const DWRect& bounds) const
{
    const DWSize size = ZKButtonCell::cellSizeForBounds(bounds);
    // Makes up for the inset in drawWithFrame: a base size of 60 by 18 becomes 64 by 22.
    return {size.width + 2 * margin, size.height + 2 * margin};
}

DWRect LVHUDButtonCell::drawingRectForBounds(const DWRect& bounds) const
{
    if (!isBordered())
        return ZKButtonCell::drawingRectForBounds(bounds);
    // Measured with the options that draw the bezel, so the content fits the bezel in its present
    // size and state.
    return GetLVUIMeasurement(bezelOptions(bounds, controlView()), LVUIMeasurementContentBoundsKey, bounds);
}

void LVHUDButtonCell::drawWithFrame(const DWRect& frame, ZKView* view)
{
    // A frame of 100 by 24 at the origin leaves 96 by 20 at (2, 2). Without a view the whole frame
    // is used.
    const DWRect inner = view ? frame.insetBy(margin, margin) : frame;
    drawBezelWithFrame(inner, view);
    drawInteriorWithFrame(inner, view);
}

void LVHUDButtonCell::drawBezelWithFrame(const DWRect& frame, ZKView* view)
{
    if (isBordered())
        LVUIDraw(currentGraphicsPort(), bezelOptions(frame, view), frame);
}

void LVHUDButtonCell::drawImage(const ZKImage& image, const DWRect& frame, ZKView* view)
{
    const DWRect rect = scaledImageRect(image.size(), frame, imageScaling());
    // Snapping comes after scaling, because it depends on the final size in pixels.
    drawImageWidget(image, snappedToPixels(rect, frame, currentGraphicsPort()), view, showsFocusRing());
}

void LVHUDButtonCell::drawImageWidget(
    const ZKImage& image, const DWRect& rect, const ZKView* view, bool isFocused) const
{
    LVUIDraw(currentGraphicsPort(),
        {{LVUIWidgetKey, LVUIWidgetImage},
            {LVUIVariantKey, image.isTemplate() ? LVUIWidgetImageHUDVariant : LVUIWidgetImageNormalVariant},
            {LVUIValueKey, image.DWImageForProposedRect(rect, &currentGraphicsContext())},
            {LVUIStateKey, widgetState()}, {LVUIIsFlippedKey, view && view->isFlipped()},
            {LVUIIsFocusedKey, isFocused}},
        rect);
}

DWRect LVHUDButtonCell::drawTitle(const ZKAttributedString& title, const DWRect& frame, ZKView* view)
{
    DWContext& port = currentGraphicsPort();
    // Holds the port's state until the base has drawn the title, so the alpha and the shadow don't
    // carry over to later drawing.
    const DWContext::SavedState saved(port);
    if (!isEnabled())
        port.setAlpha(0.5);
    // The colour at the first character serves for the whole title. A title without the attribute
    // sets no shadow here.
    if (const auto color = title.attributesAtIndex(0)[shadowColorAttribute].as<DWColor>())
        port.setShadow(DWShadow {{0, 1}, 0, *color});
    return ZKButtonCell::drawTitle(title, frame, view);
}

std::shared_ptr<ZKCell> LVHUDButtonCell::copy() const { return copyAs<LVHUDButtonCell>(); }

std::shared_ptr<LVHUDButtonCell> LVHUDButtonCell::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LVHUDButtonCell>(coder);
}

} // namespace lumavex
