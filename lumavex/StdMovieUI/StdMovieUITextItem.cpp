#include <lumavex/StdMovieUI/StdMovieUITextItem.h>

#include <lumavex/StdMovieUI/StdMovieUIButton.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/graphics/ZKImage.h>

namespace lumavex {
namespace {

constexpr double itemHeight = 16;
constexpr double fontSize = 10;
/// The title's bottom left corner.
constexpr DWPoint titleOrigin {1, 1};

} // namespace

StdMovieUITextItem::StdMovieUITextItem(const DWRect& frame, bool isResizable, bool isCentered)
    : ZKView({frame.origin, {frame.width(), itemHeight}})
    , _titleAttributedString(std::make_shared<ZKAttributedString>())
    , _backgroundImage(barImage("chapter_normal"))
{
    if (isResizable)
        setAutoresizingMask(FlexibleWidth);
    _titleAttributes.set(ZKFontAttributeName, ZKFont::menuFontOfSize(fontSize));
    if (isCentered) {
        _titleAttributes.set(
            ZKParagraphStyleAttributeName, ZKParagraphStyle {ZKTextAlignment::Center, ZKLineBreakMode::TruncatingTail});
        _titleAttributes.set(ZKForegroundColorAttributeName, ZKColor::white());
    }
    // Its own copy, which follows the item's size.
    if (_backgroundImage) {
        auto stretched = std::make_shared<ZKImage>(frame.size);
        for (const auto& representation : _backgroundImage->representations())
            stretched->addRepresentation(representation);
        stretched->setSize({frame.width(), itemHeight});
        _backgroundImage = std::move(stretched);
    }
}

void StdMovieUITextItem::setTitleString(const std::string& title)
{
    _titleAttributedString = std::make_shared<ZKAttributedString>(title, _titleAttributes);
    setNeedsDisplay();
}

std::string StdMovieUITextItem::titleString() const { return _titleAttributedString->string(); }

void StdMovieUITextItem::setFrameSize(DWSize size)
{
    ZKView::setFrameSize(size);
    if (_backgroundImage)
        _backgroundImage->setSize(size);
}

void StdMovieUITextItem::drawRect(const DWRect& dirtyRect)
{
    const auto& context = *ZKGraphicsContext::currentContext();
    // Only the part under the dirty rectangle, in its place.
    if (_backgroundImage)
        _backgroundImage->drawInRect(context, dirtyRect, dirtyRect, DWBlendMode::Copy);
    const TextLayout layout(*_titleAttributedString, bounds().width() - 2 * titleOrigin.x);
    layout.drawInRect(context, {titleOrigin, {bounds().width() - 2 * titleOrigin.x, layout.size().height}});
}

} // namespace lumavex
