/*
 * Draws a panel in two bands and tells the controls on it which band they lie over. The style and
 * the border position are its whole state, and drawingOptions turns both into the options that
 * drawRect and hitTest share, so the shape that is drawn is also the shape that takes clicks.
 * LVHUD_backgroundTintForRect works from the same border position. The setters ask for a redraw
 * when the value differs from the old one.
 */
#include <lumavex/hud/LVHUDBackgroundView.h>

#include <lumavex/hud/LVUI.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/compositor/RZBasicAnimation.h>

namespace lumavex {
namespace {

// Names the property both in the key table and in defaultAnimationForKey, so the two stay in step.
constexpr std::string_view positionKey = "contentBorderPosition";
constexpr std::string_view archivedStyleKey = "LVHUDBackgroundViewBackgroundStyleKey";
constexpr std::string_view archivedPositionKey = "LVHUDBackgroundViewContentBorderPositionKey";

} // namespace

const KeyTable& LVHUDBackgroundView::keyTable() const
{
    using View = LVHUDBackgroundView;
    static const KeyTable table(&ZKView::keyTable(),
        {key("backgroundStyle", &View::backgroundStyle, &View::setBackgroundStyle),
            key(positionKey, &View::contentBorderPosition, &View::setContentBorderPosition)});
    return table;
}

void LVHUDBackgroundView::setBackgroundStyle(std::uint64_t style)
{
    if (std::exchange(_backgroundStyle, style) != style)
        setNeedsDisplay();
}

void LVHUDBackgroundView::setContentBorderPosition(double position)
{
    if (std::exchange(_contentBorderPosition, position) != position)
        setNeedsDisplay();
}

LVHUDBackgroundTint LVHUDBackgroundView::LVHUD_backgroundTintForRect(const DWRect& rect) const
{
    // With bounds from 0, a height of 40 and a position of 0.5, the border is at 20: a rectangle
    // centred at 25 is on the upper band, one centred at exactly 20 on the lower.
    const double border = bounds().minY() + bounds().height() * _contentBorderPosition;
    return rect.midY() > border ? LVHUDBackgroundTint::Upper : LVHUDBackgroundTint::Lower;
}

Dictionary LVHUDBackgroundView::drawingOptions() const
{
    // The runtime takes the complement of the position: 0.3 becomes a fraction of 0.7. A radius of
    // half the height rounds the ends fully, while style 0 passes an empty value.
    return {{LVUIWidgetKey, LVUIWidgetBackground}, {LVUIIsFlippedKey, isFlipped()},
        {LVUIWidgetBackgroundHighlightedFractionKey, 1 - _contentBorderPosition},
        {LVUIWidgetBackgroundCornerRadiusKey, _backgroundStyle ? Value(bounds().height() / 2) : Value()}};
}

void LVHUDBackgroundView::drawRect(const DWRect&) { LVUIDraw(currentGraphicsPort(), drawingOptions(), bounds()); }

ZKView* LVHUDBackgroundView::hitTest(DWPoint point)
{
    ZKView* hit = ZKView::hitTest(point);
    // Only a hit on the panel itself is tested against its shape, so a subview that reaches into a
    // corner still gets its clicks.
    return hit == this && LVUIHitTest(drawingOptions(), point, frame()) == LVUIPartNone ? nullptr : hit;
}

std::optional<RZBasicAnimation> LVHUDBackgroundView::defaultAnimationForKey(std::string_view key) const
{
    return key == positionKey ? RZBasicAnimation() : ZKView::defaultAnimationForKey(key);
}

void LVHUDBackgroundView::encodeWithCoder(ZKCoder& coder) const
{
    ZKView::encodeWithCoder(coder);
    coder.setVersionForClassName("LVHUDBackgroundView", 1);
    coder.encode(_backgroundStyle, archivedStyleKey);
    coder.encode(_contentBorderPosition, archivedPositionKey);
}

bool LVHUDBackgroundView::decodeWithCoder(ZKDecoder& coder)
{
    if (!ZKView::decodeWithCoder(coder))
        return false;
    decodeField(coder, _backgroundStyle, archivedStyleKey);
    // An archive without a usable number here leaves the position as it was, which is 0.5 in a new
    // view.
    _contentBorderPosition = coder.decode(archivedPositionKey).as<double>().value_or(_contentBorderPosition);
    return true;
}

std::shared_ptr<LVHUDBackgroundView> LVHUDBackgroundView::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LVHUDBackgroundView>(coder);
}

} // namespace lumavex
