/*
 * Measures, lays out, draws and archives a button's cell. Two masks decide how a press and the on
 * state show: the contents bit swaps in the alternate image and title, and the other bits give the
 * plate its pressed fill. Drawing goes from the plate to the image and title, then the focus ring,
 * and the two rectangles for image and title come from one layout. Clicks arrive through the base
 * class, which calls setNextState before it sends the action.
 */
#include <lumavex/platform/ui/ZKButtonCell.h>

#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/graphics/ZKImage.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

constexpr DWSize bezelInset {8, 3};
constexpr double cornerRadius = 4;
constexpr double imageGap = 4;

} // namespace

ZKButtonCell::ZKButtonCell(const std::string& title)
{
    // There is no control view yet, so these setters store their values without asking a control
    // to update.
    setTitle(title);
    ZKCell::setBordered(true);
    setAlignment(ZKTextAlignment::Center);
}

void ZKButtonCell::copyStateFrom(const ZKCell& other)
{
    ZKCell::copyStateFrom(other);
    // The cast is unchecked and relies on the other cell being a button cell too, which copyAs
    // ensures as long as each subclass overrides copy. The images are shared with the original,
    // not duplicated.
    _look = static_cast<const ZKButtonCell&>(other)._look;
}

void ZKButtonCell::setImage(const std::shared_ptr<ZKImage>& image)
{
    change(_look.image, image);
    // A position other than NoImage is kept, and a null image leaves the position alone, so taking
    // an image away and setting another doesn't disturb the layout.
    if (image && imagePosition() == ZKCellImagePosition::NoImage)
        setImagePosition(title().empty() ? ZKCellImagePosition::ImageOnly : ZKCellImagePosition::ImageLeft);
}

void ZKButtonCell::setButtonType(ZKButtonType type)
{
    using enum ZKButtonType;
    struct Masks {
        ZKButtonType type;
        unsigned highlight;
        unsigned state;
    };
    constexpr Masks table[] = {
        {MomentaryLight, ZKChangeBackgroundCellMask, ZKNoCellMask},
        {PushOnPushOff, ZKPushInCellMask | ZKChangeGrayCellMask, ZKChangeBackgroundCellMask},
        {Toggle, ZKPushInCellMask | ZKContentsCellMask, ZKContentsCellMask},
        {MomentaryChange, ZKContentsCellMask, ZKNoCellMask},
        {MomentaryPushIn, ZKPushInCellMask | ZKChangeGrayCellMask, ZKNoCellMask},
    };
    // A type that isn't in the table leaves both masks as they were. Toggle gives a highlight mask
    // of 2 | 1 = 3 and a state mask of 1, so a press and the on state both call for the alternate
    // contents.
    if (const auto* masks = std::ranges::find(table, type, &Masks::type); masks != std::end(table)) {
        setHighlightsBy(masks->highlight);
        setShowsStateBy(masks->state);
    }
}

void ZKButtonCell::setNextState() { setState(!state()); }

bool ZKButtonCell::prefersAlternate() const
{
    // The two causes cancel out. A Toggle button that is off shows its alternate while pressed;
    // one that is on shows its alternate at rest and goes back to the ordinary contents while
    // pressed.
    const bool byHighlight = isHighlighted() && highlightsBy() & ZKContentsCellMask;
    const bool byState = state() && showsStateBy() & ZKContentsCellMask;
    // While the action is sent the state has turned already, and the highlight would turn the picture back.
    return isSendingAction() && showsStateBy() & ZKContentsCellMask ? byState : byHighlight != byState;
}

DWSize ZKButtonCell::cellSizeForBounds(const DWRect& bounds) const
{
    using enum ZKCellImagePosition;
    const DWSize picture = image() && imagePosition() != NoImage ? image()->size() : DWSize();
    const DWSize text = imagePosition() == ImageOnly ? DWSize() : TextLayout(*attributedTitle()).size();
    DWSize size {std::max(picture.width, text.width), std::max(picture.height, text.height)};
    // With an image of 16 by 16 and a title of 40 by 14 side by side, the width is 16 + 4 + 40 =
    // 60 and the height 16. Positions that don't place them in a row or a column need just the
    // larger of each measure.
    if (image() && (imagePosition() == ImageLeft || imagePosition() == ImageRight))
        size.width = picture.width + imageGap + text.width;
    else if (image() && (imagePosition() == ImageBelow || imagePosition() == ImageAbove))
        size.height = picture.height + imageGap + text.height;
    // The margins are found as the difference between the bounds and the drawing rectangle, so a
    // subclass that overrides drawingRectForBounds has its own margins counted here.
    const DWRect content = drawingRectForBounds(bounds);
    return {std::ceil(size.width + bounds.width() - content.width()),
        std::ceil(size.height + bounds.height() - content.height())};
}

DWRect ZKButtonCell::drawingRectForBounds(const DWRect& bounds) const
{
    return isBordered() ? bounds.insetBy(bezelInset.width, bezelInset.height) : bounds;
}

std::pair<DWRect, DWRect> ZKButtonCell::layOut(const DWRect& bounds) const
{
    using enum ZKCellImagePosition;
    const DWRect content = drawingRectForBounds(bounds);
    const ZKCellImagePosition position = imagePosition();
    const bool isBeside = position == ImageLeft || position == ImageRight;
    // Without an image, or when the two aren't side by side or stacked, both may use the whole
    // content.
    if (!image() || !(isBeside || position == ImageBelow || position == ImageAbove))
        return {content, content};

    const bool isFlipped = controlView() && controlView()->isFlipped();
    // First means at the smaller coordinate. Below is the smaller y in an unflipped view and the
    // larger one in a flipped view; a cell without a view counts as unflipped.
    const bool imageComesFirst = isBeside ? position == ImageLeft : (position == ImageBelow) != isFlipped;
    // Member pointers pick the axis, so the arithmetic below serves rows and columns alike.
    const auto start = isBeside ? &DWPoint::x : &DWPoint::y;
    const auto length = isBeside ? &DWSize::width : &DWSize::height;
    DWRect picture = content;
    DWRect text = content;
    // In a content 100 wide, an image 16 wide leaves the title 100 - 16 - 4 = 80. An image longer
    // than the content is cut to it, and the title's length then stops at 0 instead of going
    // negative.
    picture.size.*length = std::min(image()->size().*length, content.size.*length);
    text.size.*length = std::max(0.0, content.size.*length - picture.size.*length - imageGap);
    DWRect& second = imageComesFirst ? text : picture;
    // The second one is pushed to the far end: in that example a title on the right starts at 100
    // - 80 = 20, which leaves the gap of 4 after the image.
    second.origin.*start += content.size.*length - second.size.*length;
    return {picture, text};
}

void ZKButtonCell::drawWithFrame(const DWRect& frame, ZKView* view)
{
    drawBezelWithFrame(frame, view);
    drawInteriorWithFrame(frame, view);
    if (showsFocusRing())
        drawFocusRing(frame, isBordered() ? cornerRadius : 0);
}

void ZKButtonCell::drawBezelWithFrame(const DWRect& frame, ZKView*)
{
    const unsigned shown = (isHighlighted() ? highlightsBy() : 0) | (state() ? showsStateBy() : 0);
    // The contents bit is masked out because it changes the image and title, not the plate. A
    // Toggle button that is on but not pressed has 1 & ~1 = 0 and keeps the plain fill; pressed,
    // it has 3 & ~1 = 2 and gets the pressed one.
    if (isBordered())
        drawPlate(frame, cornerRadius, shown & ~ZKContentsCellMask ? ControlStyle::pressedFill : ControlStyle::fill);
}

void ZKButtonCell::drawInteriorWithFrame(const DWRect& frame, ZKView* view)
{
    // The layout measures the ordinary image, so an alternate of another size is scaled within the
    // ordinary one's place.
    const auto picture = prefersAlternate() && alternateImage() ? alternateImage() : image();
    if (picture && imagePosition() != ZKCellImagePosition::NoImage)
        drawImage(*picture, imageRectForBounds(frame), view);
    if (imagePosition() == ZKCellImagePosition::ImageOnly)
        return;
    // An empty alternate title falls back to the ordinary one, so a button without an alternate
    // doesn't go blank when pressed.
    auto text = prefersAlternate() ? attributedAlternateTitle() : nullptr;
    if (!text || text->string().empty())
        text = attributedTitle();
    if (text && !text->string().empty())
        drawTitle(*text, titleRectForBounds(frame), view);
}

void ZKButtonCell::drawImage(const ZKImage& image, const DWRect& frame, ZKView* view)
{
    const DWRect rect = scaledImageRect(image.size(), frame, imageScaling());
    image.drawInRect(currentGraphicsContext(), view ? view->centerScanRect(rect) : rect, {}, DWBlendMode::Normal,
        isEnabled() ? 1 : 0.5);
}

DWRect ZKButtonCell::drawTitle(const ZKAttributedString& title, const DWRect& frame, ZKView*)
{
    return drawTextLine(title, frame);
}

std::vector<std::string_view> ZKButtonCell::accessibilityAttributeNames() const
{
    auto names = ZKCell::accessibilityAttributeNames();
    names.push_back(ZKAccessibilityTitleAttribute);
    return names;
}

Value ZKButtonCell::accessibilityAttributeValue(std::string_view attribute) const
{
    if (attribute == ZKAccessibilityRoleAttribute)
        return ZKAccessibilityButtonRole;
    return attribute == ZKAccessibilityTitleAttribute ? title() : ZKCell::accessibilityAttributeValue(attribute);
}

void ZKButtonCell::accessibilityPerformAction(std::string_view action)
{
    // This takes the same path as performClick, so a disabled button ignores it and the state
    // turns before the action goes out.
    if (action == ZKAccessibilityPressAction)
        performClick();
}

void ZKButtonCell::encodeWithCoder(ZKCoder& coder) const
{
    ZKCell::encodeWithCoder(coder);
    // These names must stay the same as those in decodeWithCoder.
    coder.encode(_look.alternateContents, "alternateTitle");
    coder.encode(_look.image, "image");
    coder.encode(_look.alternateImage, "alternateImage");
    coder.encode(_look.imagePosition, "imagePosition");
    coder.encode(_look.imageScaling, "imageScaling");
    coder.encode(_look.highlightsBy, "highlightsBy");
    coder.encode(_look.showsStateBy, "showsStateBy");
    coder.encode(_look.keyEquivalent, "keyEquivalent");
}

bool ZKButtonCell::decodeWithCoder(ZKDecoder& coder)
{
    if (!ZKCell::decodeWithCoder(coder))
        return false;
    _look.alternateContents = coder.decode("alternateTitle").as<std::string>();
    // The fields are filled directly, not through setImage, so the image position isn't derived
    // from the image and no control is asked to update halfway.
    decodeField(coder, _look.image, "image", {ArchivedClass::of<ZKImage>("ZKImage")});
    decodeField(coder, _look.alternateImage, "alternateImage", {ArchivedClass::of<ZKImage>("ZKImage")});
    decodeField(coder, _look.imagePosition, "imagePosition");
    decodeField(coder, _look.imageScaling, "imageScaling");
    decodeField(coder, _look.highlightsBy, "highlightsBy");
    decodeField(coder, _look.showsStateBy, "showsStateBy");
    decodeField(coder, _look.keyEquivalent, "keyEquivalent");
    return true;
}

std::shared_ptr<ZKCell> ZKButtonCell::copy() const { return copyAs<ZKButtonCell>(); }

std::shared_ptr<ZKButtonCell> ZKButtonCell::initWithCoder(ZKDecoder& coder) { return decodeNew<ZKButtonCell>(coder); }

} // namespace lumavex
