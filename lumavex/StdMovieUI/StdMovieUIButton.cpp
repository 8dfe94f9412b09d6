/*
 * Gives the bar's buttons their common look and behaviour, and loads the images they share. A
 * press or key first passes its Shift state to the bar through tellBarOfShift and only then
 * reaches ZKButton, so the slider's selecting state is set before the button acts.
 */
#include <lumavex/StdMovieUI/StdMovieUIButton.h>

#include <lumavex/StdMovieUI/LumavexMovieControllerView.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/graphics/ZKImage.h>

namespace lumavex {

DWSize sizeOfImage(const std::shared_ptr<ZKImage>& image) { return image ? image->size() : DWSize(); }

std::shared_ptr<ZKImage> barImage(std::string_view name)
{
    // Loaded once, and shared by every bar for the life of the process. Only the main thread asks.
    static std::map<std::string, std::shared_ptr<ZKImage>, std::less<>> loaded;
    // A null for a missing image is kept like any other result, so it is looked for only once.
    auto found = loaded.find(name);
    if (found == loaded.end())
        found = loaded.emplace(name, ZKImage::imageForResource(ZKBundle::libraryBundle(), name)).first;
    return found->second;
}

StdMovieUIButton::StdMovieUIButton(const DWRect& frame, std::shared_ptr<ZKButtonCell> cell)
    : ZKButton(frame, std::move(cell))
{
    setButtonType(ZKButtonType::MomentaryChange);
    setBordered(false);
    buttonCell().setImagePosition(ZKCellImagePosition::ImageOnly);
    buttonCell().setImageScaling(ZKImageScaling::None);
    sendActionOn(eventMask(ZKEventType::LeftMouseDown));
}

void StdMovieUIButton::tellBarOfShift(const ZKEvent& event) const
{
    // Outside a bar the cast gives null and nothing is told. Without Shift the bar is told false,
    // which ends an earlier selecting state.
    if (auto* bar = dynamic_cast<LumavexMovieControllerView*>(superview()))
        bar->_setSelecting(event.holds(ZKShiftKeyMask));
}

void StdMovieUIButton::mouseDown(const ZKEvent& event)
{
    tellBarOfShift(event);
    ZKButton::mouseDown(event);
}

void StdMovieUIButton::keyDown(const ZKEvent& event)
{
    tellBarOfShift(event);
    ZKButton::keyDown(event);
}

void StdMovieUIButton::showImages(const std::shared_ptr<ZKImage>& image, const std::shared_ptr<ZKImage>& pressed)
{
    setImage(image);
    setAlternateImage(pressed);
}

} // namespace lumavex
