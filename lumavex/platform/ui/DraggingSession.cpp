/*
 * Runs a drag as an event loop of its own, which holds the caller until the drop or a
 * cancellation. Each pointer event moves the image's window, then goes to a `DropTracker` for our
 * own windows and, where the source allows it, to a drag at the window server for other programs.
 * The source view hears of the outcome last. Promised files are written only once a receiver asks
 * for their paths.
 */
#include <lumavex/platform/ui/DraggingSession.h>

#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/DropTracker.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKImageView.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/WindowServer.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace lumavex {
namespace {

/// Where promised files go for programs that only take paths. They may read them long after the drop, so the
/// files stay until we exit.
class PromisedFiles {
public:
    // Runs at exit, since the one instance is a function's static. The error code keeps a
    // directory that can't be removed from throwing here.
    ~PromisedFiles()
    {
        std::error_code ignored;
        for (const std::string& directory : _directories)
            std::filesystem::remove_all(directory, ignored);
    }

    [[nodiscard]] static std::optional<std::string> makePrivateDirectory()
    {
        static PromisedFiles files;
        std::error_code error;
        // `mkdtemp` replaces the X's within `path` itself, so the string that is stored afterwards
        // is the directory's real name.
        std::string path = std::filesystem::temp_directory_path(error) / "lumavex-XXXXXX";
        return !error && mkdtemp(path.data()) ? std::optional(files._directories.emplace_back(path)) : std::nullopt;
    }

private:
    std::vector<std::string> _directories;
};

std::shared_ptr<ZKWindow> showImage(const std::shared_ptr<ZKImage>& image, DWPoint origin)
{
    auto window = std::make_shared<ZKWindow>(DWRect(origin, image->size()), ZKWindow::Style::Borderless);
    auto view = std::make_shared<ZKImageView>();
    view->setImage(image);
    window->setContentView(view);
    window->setBackgroundColor(ZKColor::clear());
    // The image stays under the pointer during the drag, and must not take the events meant for
    // what lies below.
    window->setIgnoresMouseEvents(true);
    window->orderFront();
    return window;
}

void slide(ZKWindow& window, DWPoint to)
{
    constexpr int steps = 10;
    constexpr double secondsPerStep = 0.015;
    const DWPoint from = window.frame().origin;
    for (int step = 1; step <= steps; ++step) {
        // Ten steps of 0.015 seconds make 0.15 in all. The last fraction is exactly 1, so the
        // window ends precisely at `to`.
        const double fraction = double(step) / steps;
        window.setFrameOrigin({std::lerp(from.x, to.x, fraction), std::lerp(from.y, to.y, fraction)});
        // Running the loop between steps is what spaces them out and lets other work go on
        // meanwhile.
        ZKRunLoop::mainRunLoop()->runInMode(ZKEventTrackingRunLoopMode, secondsPerStep);
    }
}

} // namespace

DraggingSession::DraggingSession(std::shared_ptr<ZKView> source, std::shared_ptr<ZKPasteboard> pasteboard)
    : _source(std::move(source))
    , _pasteboard(std::move(pasteboard))
{
}

DataOffer DraggingSession::offer() const
{
    DataOffer offer = _pasteboard->offer();
    if (!_pasteboard->offers(ZKFilesPromisePboardType))
        return offer;
    // Holds the view by a shared pointer, as the offer may be read after the session is gone.
    offer.writePromisedFile = [source = _source](const std::string& directory) {
        const auto names = source->namesOfPromisedFilesDroppedAtDestination(ZKURL::fileURLWithPath(directory));
        return names.empty() ? std::nullopt : std::optional(names.front());
    };
    offer.mediaTypes.emplace_back(uriListMediaType);
    // `plain` is a copy taken before `read` is replaced, so calling its `read` reaches the
    // pasteboard's own and doesn't recurse. `list` is shared by all copies of this function, so
    // the files are written at the first successful request and later ones get the same paths.
    // After a failure it is still empty, and the next request tries again in a new directory.
    offer.read = [plain = offer, list = std::make_shared<std::optional<Data>>()](std::string_view mediaType) {
        if (mediaType != uriListMediaType)
            return plain.read(mediaType);
        const auto directory = *list ? std::nullopt : PromisedFiles::makePrivateDirectory();
        if (const auto name = directory ? plain.writePromisedFile(*directory) : std::nullopt)
            *list = uriListOf({ZKURL::fileURLWithPath(*directory + "/" + *name)});
        return *list;
    };
    return offer;
}

void DraggingSession::run(
    const std::shared_ptr<ZKImage>& image, DWPoint origin, const ZKEvent& firstEvent, bool slidesBack)
{
    _pointer = firstEvent.locationOnScreen();
    // Where in the image it was gripped: pressed at (110, 105) with the origin at (100, 100), that
    // is (10, 5), and a pointer at (210, 155) later puts the origin at (200, 150).
    const DWPoint grip = _pointer - origin;
    const auto imageWindow = image ? showImage(image, origin) : nullptr;
    const bool wasTaken = track([&] {
        if (imageWindow)
            imageWindow->setFrameOrigin(_pointer - grip);
    });
    if (imageWindow && slidesBack && !wasTaken)
        slide(*imageWindow, origin);
    _source->draggedImageEndedAt(_pointer, wasTaken ? ZKDragOperation::Copy : ZKDragOperation::None);
}

bool DraggingSession::track(const std::function<void()>& didMove)
{
    using enum ZKEventType;
    const auto server = WindowServer::shared();
    const auto sourceWindow = shared(_source->window());
    DropTracker local({_pasteboard, _source, _source->draggingSourceOperationMaskForLocal(true)});
    const auto foreign = _source->draggingSourceOperationMaskForLocal(false) == ZKDragOperation::None
        ? nullptr
        : server->beginDrag(offer());

    while (const auto event = sourceWindow->nextEventMatchingMask(eventMask(LeftMouseDragged, LeftMouseUp, KeyDown))) {
        if (event->type == KeyDown) {
            if (event->characters == ZKEscapeKey)
                break;
            continue;
        }
        _pointer = event->locationOnScreen();
        didMove();
        const auto under = server->windowAtPoint(ZKScreen::flipped(_pointer));
        const auto window = under ? ZKApp().windowWithWindowNumber(under->number()) : nullptr;
        // Over none of our windows this passes null, which makes the view that was last entered
        // see an exit.
        local.moveTo(window.get(), window ? window->convertScreenToBase(_pointer) : DWPoint());
        if (foreign)
            foreign->moveTo(ZKScreen::flipped(_pointer));
        // A window of ours under the pointer decides alone, even if it refuses; the other program
        // is asked only where there is none.
        if (event->type == LeftMouseUp)
            return window ? local.drop() : foreign && foreign->drop();
    }
    return false;
}

} // namespace lumavex
