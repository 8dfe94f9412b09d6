/*
 * Gives out the view's frame and movie as prints, drag images, pasteboard data and clipping files,
 * and takes in movies dropped on it. An outgoing drag starts in dragImageAt, which only declares
 * types; the data is made by dragMovie or _currentFrameImage when it is asked for, and
 * draggedImageEndedAt blanks it afterwards. An incoming drag begins in draggingEntered, which puts
 * up the highlight panel, and ends in draggingExited or performDragOperation, which both take it
 * down.
 */
#include <lumavex/view/LVMovieView.h>

#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/ZKURL.h>
#include <lumavex/platform/graphics/SBImage.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/graphics/ZKSBImageRep.h>
#include <lumavex/platform/ui/ZKMenu.h>
#include <lumavex/platform/ui/ZKMenuItem.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/view/LVMovieViewObservations.h>

#include <fcntl.h>
#include <unistd.h>

namespace lumavex {
namespace {

/// The outline over the movie while something that it would take is dragged over it.
class LVMovieViewDragHighlightOverlayView final : public ZKView {
public:
    using ZKView::ZKView;

    void drawRect(const DWRect&) override
    {
        DWContext& port = currentGraphicsPort();
        // Copy replaces what is under the stroke instead of blending with it.
        port.setBlendMode(DWBlendMode::Copy);
        port.setStrokeColor(ZKAlternateSelectedControlColor);
        port.frameRect(bounds(), 2);
    }
};

// Builds the menu from one of two tables. An empty row, written {}, becomes a separator; the
// others pair a key for the localized title with an action name.
std::vector<std::shared_ptr<ZKMenuItem>> contextMenuItems(const LVMovie& movie)
{
    using Row = std::pair<std::string_view, std::string_view>;
    static constexpr Row flash[] {{"lvMovieViewContextMenuFlashZoomIn", "zoomIn:"},
        {"lvMovieViewContextMenuFlashZoomOut", "zoomOut:"}, {"lvMovieViewContextMenuFlashShowAll", "showAll:"}, {},
        {"lvMovieViewContextMenuFlashPlay", "play:"}, {"lvMovieViewContextMenuFlashLoop", "toggleLoops:"}, {},
        {"lvMovieViewContextMenuFlashRewind", "gotoBeginning:"}, {"lvMovieViewContextMenuFlashForward", "stepForward:"},
        {"lvMovieViewContextMenuFlashBack", "stepBackward:"}};
    static constexpr Row linear[] {{"lvMovieViewContextMenuLinearPlay", "play:"},
        {"lvMovieViewContextMenuLinearStop", "pause:"}, {}, {"lvMovieViewContextMenuLinearUndo", "undo:"},
        {"lvMovieViewContextMenuLinearRedo", "redo:"}, {}, {"lvMovieViewContextMenuLinearCut", "cut:"},
        {"lvMovieViewContextMenuLinearCopy", "copy:"}, {"lvMovieViewContextMenuLinearPaste", "paste:"}, {},
        {"lvMovieViewContextMenuLinearSelectAll", "selectAll:"},
        {"lvMovieViewContextMenuLinearSelectNone", "selectNone:"}};
    std::vector<std::shared_ptr<ZKMenuItem>> items;
    for (auto [key, action] : movie.isFlashMovie() ? std::span<const Row>(flash) : std::span<const Row>(linear)) {
        items.push_back(key.empty() ? ZKMenuItem::separatorItem()
                                    : std::make_shared<ZKMenuItem>(LVLocalizedStringFromKey(key), std::string(action)));
    }
    return items;
}

/// Makes a file of that name in the directory that no one else has, following no link there. -1 when it exists.
int reserveName(int directory, const std::string& name)
{
    return ::openat(directory, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
}

} // namespace

std::shared_ptr<ZKImage> LVMovieView::_currentFrameImage()
{
    // A consumer that joins now is sent no frame until the next one plays, so a paused movie would give
    // nothing: the movie itself gives the frame at its present time.
    if (!_movie)
        return nullptr;
    // The cast yields null when the movie gives no frame or one of another class, and callers
    // treat both as having no picture.
    auto image = std::dynamic_pointer_cast<ZKImage>(
        _movie->frameImageAtTime(_movie->currentTime(), {{LVMovieFrameImageType, LVMovieFrameImageTypeZKImage}}));
    return image ? _imageAsShown(std::move(image)) : nullptr;
}

// Each step that cannot go on returns the image it was given, so a failed alteration still prints
// or drags the plain frame.
std::shared_ptr<ZKImage> LVMovieView::_imageAsShown(std::shared_ptr<ZKImage> image)
{
    // The renderer shows the frame as the delegate altered it, so what is printed or dragged is altered alike.
    const auto delegate = _delegate.lock();
    if (!delegate || !delegate->viewWillDisplayImage || !_rendererAltersFrames())
        return image;
    const DWSize size = image->size();
    const auto bitmap = image->DWImageForPixelSize(size);
    if (!bitmap)
        return image;
    const auto frame = SBImage::imageWithDWImage(bitmap);
    const auto altered = _frameAlteration->_alteredImageForImage(frame);
    if (!altered || altered == frame)
        return image;
    // The altered picture may reach beyond the frame, so it is cropped to the frame's extent;
    // setting the old size afterwards keeps the callers' layout unchanged.
    auto shown
        = std::make_shared<ZKImage>(std::make_shared<ZKSBImageRep>(altered->imageByCroppingToRect(frame->extent())));
    shown->setSize(size);
    return shown;
}

void LVMovieView::drawForPrinting(const DWRect& dirty)
{
    // Also turns away a NaN size, since the comparison is written as a negated "greater than".
    if (!(dirty.width() > 0 && dirty.height() > 0))
        return;
    DWRect rect = movieBounds();
    // Shrinks a movie that is too large in either direction, but never enlarges a small one.
    if (rect.height() > dirty.height() || rect.width() > dirty.width()) {
        const double sx = dirty.width() / rect.width();
        const double sy = dirty.height() / rect.height();
        // The smaller scale wins, and the other direction is centred. A 400 by 200 movie in a 200
        // by 200 area at the origin has sx 0.5 and sy 1, so it is drawn 200 by 100, starting at y
        // 50.
        rect = sy > sx ? DWRect(dirty.minX(), dirty.minY() + (dirty.height() - rect.height() * sx) * 0.5, dirty.width(),
                             rect.height() * sx)
                       : DWRect(dirty.minX() + (dirty.width() - rect.width() * sy) * 0.5, dirty.minY(),
                             rect.width() * sy, dirty.height());
    } else {
        rect.origin = {dirty.maxX() - rect.maxX(), dirty.maxY() - rect.maxY()};
    }
    if (const auto image = _currentFrameImage())
        image->drawInRect(currentGraphicsContext(), rect, {}, DWBlendMode::Copy, 1);
}

// Refuses a drag that began in this view, and one that the movie could not take or save. The
// highlight goes on only after all these tests, so a refused drag shows no outline.
ZKDragOperation LVMovieView::draggingEntered(const ZKDraggingInfo& info)
{
    if (info.draggingSource.get() == this || !_movie || !_movie->editable() || !_movie->saveable()
        || !info.draggingPasteboard || !LVMovie::canInitWithPasteboard(*info.draggingPasteboard))
        return ZKDragOperation::None;
    setDragHighlight(true);
    // A source may offer more than a copy; the view takes only that.
    return ZKDragOperation(int(info.draggingSourceOperationMask) & int(ZKDragOperation::Copy));
}

void LVMovieView::draggingExited(const ZKDraggingInfo&) { setDragHighlight(false); }

// Takes the first type the pasteboard can supply from the list, movie data before file names
// before a URL. The result is true even when no movie could be made from it.
bool LVMovieView::performDragOperation(const ZKDraggingInfo& info)
{
    setDragHighlight(false);
    const auto& pasteboard = info.draggingPasteboard;
    if (!pasteboard)
        return true;
    const auto type = pasteboard->availableTypeFromArray({std::string(LVMoviePasteboardType),
        std::string(LVClipweaveMovieFlavor), std::string(ZKFilenamesPboardType), std::string(ZKURLPboardType)});
    const auto dropIfMade = [&](const std::shared_ptr<LVMovie>& movie) {
        if (movie)
            dropMovie(movie);
    };
    if (type == LVMoviePasteboardType || type == LVClipweaveMovieFlavor) {
        dropIfMade(LVMovie::movieWithData(pasteboard->dataForType(*type)));
    } else if (type == ZKFilenamesPboardType) {
        // Several files are dropped one after another in list order, each as an edit of its own; a
        // path that makes no movie is skipped.
        for (const auto& path :
            pasteboard->propertyListForType(*type).as<std::vector<std::string>>().value_or(std::vector<std::string>()))
            dropIfMade(LVMovie::movieWithFile(path));
    } else if (type == ZKURLPboardType) {
        if (const auto url = pasteboard->URL())
            dropIfMade(LVMovie::movieWithURL(*url));
    }
    return true;
}

// The movie must reach the scrap before drop() runs, because a drop is carried out as a paste.
void LVMovieView::dropMovie(const std::shared_ptr<LVMovie>& movie)
{
    movie->addToScrap();
    drop();
    setNeedsDisplay();
}

// Converts to window coordinates first and then moves the origin to the screen. Without a window
// the second step is left out.
DWRect LVMovieView::_dragHighlightOverlayPanelContentRect() const
{
    DWRect rect = convertToView(movieBounds(), nullptr);
    if (window())
        rect.origin = window()->convertBaseToScreen(rect.origin);
    return rect;
}

// Acts only on a change: asking twice for the same state does nothing, and without a window no
// panel is made. The panel exists exactly while the highlight is on.
void LVMovieView::setDragHighlight(bool isHighlighted)
{
    if (isHighlighted && !_dragHighlightOverlayPanel && window()) {
        auto panel = std::make_shared<ZKWindow>(_dragHighlightOverlayPanelContentRect(), ZKWindow::Style::Borderless);
        panel->setBackgroundColor(ZKColor::clear());
        // The panel lies over the movie during the drag, so it must let mouse events through to
        // what is below.
        panel->setIgnoresMouseEvents(true);
        panel->setContentView(std::make_shared<LVMovieViewDragHighlightOverlayView>(
            DWRect({}, _dragHighlightOverlayPanelContentRect().size)));
        shared(window())->addChildWindow(panel);
        panel->orderFront();
        _dragHighlightOverlayPanel = std::move(panel);
    } else if (!isHighlighted && _dragHighlightOverlayPanel) {
        // The member is emptied before the panel is taken apart, so a call that comes in meanwhile
        // finds no highlight. The local pointer keeps the panel alive until it is closed.
        const auto panel = std::exchange(_dragHighlightOverlayPanel, nullptr);
        if (window())
            shared(window())->removeChildWindow(panel);
        panel->close();
    }
}

// No drag may start from the controller bar, where the mouse works the controls; elsewhere only a
// copy is offered.
ZKDragOperation LVMovieView::draggingSourceOperationMaskForLocal(bool)
{
    if (window()
        && movieControllerBounds().contains(convertFromView(window()->mouseLocationOutsideOfEventStream(), nullptr)))
        return ZKDragOperation::None;
    return ZKDragOperation::Copy;
}

// The image and point passed in are ignored in favour of the movie's own frame at the movie's
// origin.
void LVMovieView::dragImageAt(const std::shared_ptr<ZKImage>&, DWPoint, const ZKEvent& event,
    const std::shared_ptr<ZKPasteboard>& pasteboard, bool slidesBack)
{
    if (!pasteboard)
        return;
    // Kept for draggedImageEndedAt, which has to find the same pasteboard again.
    _draggingPasteboard = pasteboard;
    pasteboard->addTypes(
        {std::string(LVMoviePasteboardType), std::string(LVClipweaveMovieFlavor), std::string(ZKTIFFPboardType)},
        weaklyAnswering(this));
    ZKView::dragImageAt(dragImage(), movieBounds().origin, event, pasteboard, slidesBack);
}

// The provider holds the view weakly because a pasteboard may outlive it; a request that comes
// after the view is gone gets an empty value.
ZKPasteboard::Provider LVMovieView::weaklyAnswering(LVMovieView* view)
{
    return [held = weak(view)](std::string_view type) {
        const auto view = held.lock();
        return view ? view->pasteboardProvideDataForType(type) : Value();
    };
}

std::shared_ptr<ZKImage> LVMovieView::dragImage()
{
    if (!_movie || !_movie->hasVideo())
        return nullptr;
    const auto frame = _currentFrameImage();
    if (!frame)
        return nullptr;
    // Measured in the content view's coordinates, so a scaled view drags an image as large as the
    // movie looks in the window.
    const DWSize size = window() && window()->contentView()
        ? convertToView(movieBounds(), window()->contentView().get()).size
        : movieBounds().size;
    return ZKImage::imageByDrawing(size, [&](const ZKGraphicsContext& context) {
        frame->drawInRect(context, DWRect({}, size), {}, DWBlendMode::Copy, 0.75);
    });
}

// Gives the selection as a new movie, or a copy of the whole movie when the range for edits has no
// length. Exceptions are swallowed, so callers see a failure as null.
std::shared_ptr<LVMovie> LVMovieView::dragMovie() const
{
    if (!_movie)
        return nullptr;
    std::shared_ptr<LVMovie> clip;
    runCatching([&] {
        const LVTimeRange range = _movie->minimumRangeForEdit();
        if (range.duration.timeValue != 0) {
            clip = _movie->movieWithTimeRange(range);
        } else if (const auto whole = _movie->movieFormatRepresentation()) {
            clip = LVMovie::movieWithData(*whole);
        }
    });
    // Caught separately, so that a clip whose selection cannot be reset is still handed out.
    if (clip)
        runCatching([&] { clip->setSelection(LVMakeTimeRange(LVZeroTime, LVZeroTime)); });
    return clip;
}

Value LVMovieView::pasteboardProvideDataForType(std::string_view type)
{
    if (type == LVMoviePasteboardType || type == LVClipweaveMovieFlavor) {
        const auto clip = dragMovie();
        const auto data = clip ? clip->movieFormatRepresentation() : std::nullopt;
        return data ? Value(*data) : Value();
    }
    if (type == ZKTIFFPboardType) {
        const auto frame = _currentFrameImage();
        return frame ? Value(frame->TIFFRepresentation()) : Value(Data());
    }
    return {};
}

// Returns the bare name of the one file written, not its path, and an empty list for anything that
// fails on the way.
std::vector<std::string> LVMovieView::namesOfPromisedFilesDroppedAtDestination(const ZKURL& destination)
{
    if (!destination.isFileURL())
        return {};
    const auto clip = dragMovie();
    if (!clip)
        return {};
    const std::string directoryPath = destination.path();
    // The open directory is what the name is reserved in and, after a failed write, removed from,
    // even if its path has come to mean another place.
    const int directory = ::open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return {};
    // The name is taken before the movie is written, so that nothing else can slip in under it.
    const std::string base = LVLocalizedStringFromKey("lvMovieViewClippingName");
    std::string name;
    // Tries base1, base2 and so on up to 99999. If the first two exist, the third is taken.
    for (unsigned long counter = 1; counter < 100000 && name.empty(); ++counter) {
        const std::string candidate = base + std::to_string(counter);
        if (const int reserved = reserveName(directory, candidate); reserved >= 0) {
            ::close(reserved);
            name = candidate;
        } else if (errno != EEXIST) {
            // Only a name already in use is worth another number; an error such as missing
            // permission would meet the next candidate as well.
            break;
        }
    }
    if (name.empty()) {
        ::close(directory);
        return {};
    }
    const std::string path = directoryPath + "/" + name;
    // Stays false if writeToFile throws, so a failed write of either kind removes the reserved
    // file instead of leaving it behind.
    bool written = false;
    runCatching([&] { written = clip->writeToFile(path, {{LVMovieFlatten, false}}); });
    if (!written)
        ::unlinkat(directory, name.c_str(), 0);
    ::close(directory);
    return written ? std::vector {name} : std::vector<std::string>();
}

// Blanks the three types that dragImageAt declared, whatever the outcome of the drag, provided the
// pasteboard still exists.
void LVMovieView::draggedImageEndedAt(DWPoint, ZKDragOperation)
{
    if (const auto pasteboard = _draggingPasteboard.lock()) {
        for (std::string_view type : {LVMoviePasteboardType, LVClipweaveMovieFlavor, ZKTIFFPboardType})
            pasteboard->setPropertyList({}, type);
    }
}

std::shared_ptr<ZKMenu> LVMovieView::menuForEvent(const ZKEvent& event)
{
    // A delegate with a menu handler decides alone: its answer is returned even when it is null,
    // and even without a movie.
    if (const auto delegate = _delegate.lock(); delegate && delegate->menuForEventDelegate)
        return delegate->menuForEventDelegate(*this, event);
    // A panorama takes the mouse for itself, whatever menu an earlier movie had.
    if (!_movie || _movie->isVRMovie())
        return nullptr;
    // The menu is built once, for the kind of movie held at that moment, and reused for as long as
    // _contextualMenu is set.
    if (_contextualMenu)
        return _contextualMenu;
    _contextualMenu = std::make_shared<ZKMenu>("");
    for (auto& item : contextMenuItems(*_movie))
        _contextualMenu->addItem(std::move(item));
    return _contextualMenu;
}

} // namespace lumavex
