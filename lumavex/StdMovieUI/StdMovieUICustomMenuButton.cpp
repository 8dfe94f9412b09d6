/*
 * A button that takes its size from its normal image and opens the application's menu.
 */
#include <lumavex/StdMovieUI/StdMovieUICustomMenuButton.h>

#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKMenu.h>

namespace lumavex {
namespace {

const std::pair<std::shared_ptr<ZKImage>, std::shared_ptr<ZKImage>>& images()
{
    static const std::pair loaded {barImage("custom_normal"), barImage("custom_pressed")};
    return loaded;
}

} // namespace

StdMovieUICustomMenuButton::StdMovieUICustomMenuButton(const DWRect&)
    : StdMovieUIButton({{}, sizeOfImage(images().first)})
{
    showImages(images().first, images().second);
}

void StdMovieUICustomMenuButton::popUp()
{
    const auto& event = ZKApp().currentEvent();
    // The local copy keeps the menu alive while it is up, even if setCustomMenu replaces it
    // meanwhile.
    if (const auto menu = _menu; menu && event)
        menu->popUpContextMenu(*event, *this);
}

} // namespace lumavex
