/*
 * Shows a controller bar whose picture is fetched from the server on each draw, and passes the
 * view's size and button choices to the movie's legacy helper. Creation gives the server a port
 * right and the view's address, and gets back the proxy that later calls name. Redraw requests
 * arrive on the port's thread, find their view through the callback registry, and are merged in
 * one atomic word before the main thread marks the view for drawing. A view is registered only
 * while it is in a window, so requests for it at other times find nothing.
 */
#include <lumavex/backends/legacy/LVClassicMovieControllerView.h>

#include <lumavex/Utilities/LVCallbackRegistry.h>
#include <lumavex/backends/legacy/LVMovie_Kestrane.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/platform/graphics/ZKFont.h>
#include <lumavex/platform/ui/ControlStyle.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <cmath>

namespace lumavex {
namespace {

using namespace LVClassicMovieControllerViewCallback;

/// Subscriptions can't be copied out of a braced list.
template <class... Each>
[[nodiscard]] std::vector<Subscription> subscriptions(Each&&... each)
{
    std::vector<Subscription> all;
    (all.push_back(std::forward<Each>(each)), ...);
    return all;
}

// Null without a movie, or when its helper is of another kind. The pointer is borrowed, so it is
// good only while the movie keeps that helper.
LVMovie_Kestrane* legacyHelperOf(const std::shared_ptr<LVMovie>& movie)
{
    return movie ? dynamic_cast<LVMovie_Kestrane*>(movie->mediaHelper().get()) : nullptr;
}

} // namespace

DWImageRef LVClassicControllerPicture(Data pixels, std::int64_t width, std::int64_t height)
{
    // The limit is 32768 each way, so the casts to int below lose nothing and a row is at most
    // 131072 bytes.
    if (width <= 0 || height <= 0 || width > 1 << 15 || height > 1 << 15)
        return nullptr;
    const std::size_t rowBytes = std::size_t(width) * 4;
    // Counts the whole rows present. A picture 40 wide and 16 high has rows of 160 bytes and needs
    // 2560: with 2559 the division gives 15, and the result is null. Surplus bytes are accepted.
    if (pixels.size() / rowBytes < std::size_t(height))
        return nullptr;
    const DWBitmapLayout layout {.width = int(width),
        .height = int(height),
        .bytesPerRow = rowBytes,
        .bitmapInfo = std::uint32_t(AlphaInfo::SkipFirst)};
    return DWImage::create(layout, std::move(pixels));
}

std::shared_ptr<LVClassicMovieControllerView> LVClassicMovieControllerView::initWithFrame(const DWRect& frame)
{
    auto view = std::make_shared<LVClassicMovieControllerView>(frame);
    // Taken before the first server call and kept in the view, so that an early return below gives
    // it up along with the view.
    view->_serverUse = LumavexServerController::sharedServerController().startUsingServer();
    auto [port, right] = MachPort::allocate();
    if (!port)
        return nullptr;
    // The server gets the right to send to the port, and the view's address as a plain number that
    // it sends back with each request.
    auto [status, proxy] = callServerForStatus(routine::initWithNeedsDisplayCallbackPortAndContext, right,
        std::int64_t(reinterpret_cast<std::uintptr_t>(view.get())));
    // A call that succeeds but yields proxy 0 counts as a failure too, since 0 stands for "no
    // proxy" throughout this class.
    if (status != noErr || proxy == 0)
        return nullptr;
    view->_proxy = proxy;
    // The context is only an address: the registry says whether a view still lives there.
    view->_needsDisplayWorkLoop = std::make_unique<PortListener>(
        "Lumavex: LVClassicMovieControllerViewNeedsDisplayWorkLoop", std::move(port), &serveCallback);
    return view;
}

void LVClassicMovieControllerView::serveCallback(MachMessage& request)
{
    // The handler runs only for the redraw routine; a message that isn't served is answered with
    // an error below, so its sender isn't left without a reply.
    const bool isServed
        = LVClassicMovieControllerViewNeedsDisplay.serve(request, [](std::uint64_t context, std::int32_t displayNow) {
              const auto observer = LVCallbackRegistry::sharedCallbackRegistry().callbackObserver(
                  // NOLINTNEXTLINE(performance-no-int-to-ptr): the registry's key, sent as a number
                  reinterpret_cast<const void*>(std::uintptr_t(context)));
              // The observer found may be null or of another class, and the cast gives null for
              // both. Holding it here keeps the view alive during the call.
              if (auto* view = dynamic_cast<LVClassicMovieControllerView*>(observer.get()))
                  view->_controllerNeedsDisplayCallback(displayNow != 0);
              // A view belongs to the main thread, and must never end on this one.
              if (observer)
                  ZKRunLoop::mainRunLoop()->perform([observer] { });
          });
    if (!isServed)
        RoutineFrame::answer(request, errUnknownRoutine);
}

LVClassicMovieControllerView::LVClassicMovieControllerView(const DWRect& frame)
    : LVMovieControllerView(frame)
{
    // Redrawn whenever the playhead moves, and as a layer of its own without the window's other drawing.
    setWantsLayer(true);
}

LVClassicMovieControllerView::~LVClassicMovieControllerView()
{
    // An exception that left a destructor would end the process, so the cleanup runs inside a
    // catching wrapper.
    runCatching([&] {
        // These subscriptions call back into this view, so they end before the movie and the proxy
        // that they use are given up.
        _observations.clear();
        _volumeObservation.reset();
        if (_movie && _proxy != 0)
            // Nothing is left to undo on a server that has gone, the one way in which this fails.
            std::ignore = callServer(routine::setMovie, _proxy, 0);
        _movie.reset();
        tearDown();
    });
}

// The order matters: unregistering first stops later requests from finding the view, and the
// server use goes last because releasing the proxy still needs the server.
void LVClassicMovieControllerView::tearDown()
{
    if (_isRegistered)
        LVCallbackRegistry::sharedCallbackRegistry().unregisterCallbackObserver(this);
    // Swapping in 0 means that the proxy can be released only once, and that a view whose creation
    // failed releases none.
    if (const wire::Proxy proxy = std::exchange(_proxy, 0))
        // Nothing is left to undo on a server that has gone, the one way in which this fails.
        std::ignore = callServer(routine::releaseProxy, proxy);
    _needsDisplayWorkLoop.reset();
    _serverUse.reset();
}

void LVClassicMovieControllerView::setMovie(const std::shared_ptr<LVMovie>& movie)
{
    // Also covers null after null, so setting the same movie again costs no server call.
    if (movie == _movie)
        return;
    auto& center = ZKNotificationCenter::defaultCenter();
    // These two subscriptions watch the view itself, so they are made when a first movie comes,
    // survive a change from one movie to another, and end when the movie is taken away.
    if (movie && !_movie) {
        auto changed = [this](const ZKNotification&) { updateMovieControllerBounds(); };
        _observations = subscriptions(center.addObserver(ZKViewBoundsDidChangeNotification, this, changed),
            center.addObserver(ZKViewFrameDidChangeNotification, this, changed));
    } else if (!movie) {
        _observations.clear();
    }
    // The volume and load state subscriptions are tied to one movie, so they are dropped here and
    // made again below for the new one.
    _volumeObservation.reset();
    _loadStateObservation.reset();
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    std::ignore = callServer(routine::setMovie, _proxy, movie ? movie->proxy() : 0);
    // Must precede the update of the bounds, which finds the legacy helper through this field.
    _movie = movie;
    if (_movie) {
        _volumeObservation = center.addObserver(
            LVMovieVolumeDidChangeNotification, _movie, [this](const ZKNotification&) { setNeedsDisplay(); });
        _loadStateObservation = center.addObserver(
            LVMovieLoadStateDidChangeNotification, _movie, [this](const ZKNotification&) { setNeedsDisplay(); });
        updateMovieControllerBounds();
    }
}

bool LVClassicMovieControllerView::isPanorama() const { return _movie && _movie->isVRMovie(); }

bool LVClassicMovieControllerView::isControllerButtonVisible(std::int64_t button) const
{
    const auto* legacy = legacyHelperOf(_movie);
    return legacy && legacy->_isControllerButtonVisible(button);
}

void LVClassicMovieControllerView::setVisibleForControllerButton(bool isVisible, std::int64_t button)
{
    // Without a legacy helper the choice is dropped, not remembered for a later movie.
    if (const auto* legacy = legacyHelperOf(_movie))
        legacy->_setVisible(isVisible, button);
    setNeedsDisplay();
}

bool LVClassicMovieControllerView::showsResizeIndicator() const
{
    return isControllerButtonVisible(LVControllerButtonResizeIndicator);
}
void LVClassicMovieControllerView::setShowsResizeIndicator(bool shows)
{
    setVisibleForControllerButton(shows, LVControllerButtonResizeIndicator);
}
bool LVClassicMovieControllerView::isCustomButtonVisible() const
{
    return isControllerButtonVisible(LVControllerButtonCustom);
}
void LVClassicMovieControllerView::setCustomButtonVisible(bool isVisible)
{
    setVisibleForControllerButton(isVisible, LVControllerButtonCustom);
}
bool LVClassicMovieControllerView::areStepButtonsVisible() const
{
    return isControllerButtonVisible(LVControllerButtonStep);
}
void LVClassicMovieControllerView::setStepButtonsVisible(bool isVisible)
{
    setVisibleForControllerButton(isVisible, LVControllerButtonStep);
}
bool LVClassicMovieControllerView::isVolumeButtonVisible() const
{
    return isControllerButtonVisible(LVControllerButtonVolume);
}
void LVClassicMovieControllerView::setVolumeButtonVisible(bool isVisible)
{
    setVisibleForControllerButton(isVisible, LVControllerButtonVolume);
}
bool LVClassicMovieControllerView::isBackButtonVisible() const
{
    // An ordinary movie answers false without the helper being asked.
    return isPanorama() && isControllerButtonVisible(LVControllerButtonBack);
}
void LVClassicMovieControllerView::setBackButtonVisible(bool isVisible)
{
    // For an ordinary movie this does nothing, not even a redraw. The other panorama buttons
    // follow the same pattern.
    if (isPanorama())
        setVisibleForControllerButton(isVisible, LVControllerButtonBack);
}
bool LVClassicMovieControllerView::areZoomButtonsVisible() const
{
    return isPanorama() && isControllerButtonVisible(LVControllerButtonZoom);
}
void LVClassicMovieControllerView::setZoomButtonsVisible(bool isVisible)
{
    if (isPanorama())
        setVisibleForControllerButton(isVisible, LVControllerButtonZoom);
}
bool LVClassicMovieControllerView::isHotSpotButtonVisible() const
{
    return isPanorama() && isControllerButtonVisible(LVControllerButtonHotSpot);
}
void LVClassicMovieControllerView::setHotSpotButtonVisible(bool isVisible)
{
    if (isPanorama())
        setVisibleForControllerButton(isVisible, LVControllerButtonHotSpot);
}
bool LVClassicMovieControllerView::isTranslateButtonVisible() const
{
    return isPanorama() && isControllerButtonVisible(LVControllerButtonTranslate);
}
void LVClassicMovieControllerView::setTranslateButtonVisible(bool isVisible)
{
    if (isPanorama())
        setVisibleForControllerButton(isVisible, LVControllerButtonTranslate);
}

void LVClassicMovieControllerView::updateMovieControllerBounds()
{
    const DWRect b = bounds();
    // Counts the whole units between the edges, rounding the near edge up and the far edge down.
    // With minX 0.5 and width 100.25, 0.5 - 1 + 100.25 is 99.75, which gives 99; with minX 0 the
    // same width gives 100.
    const DWSize whole {std::floor(b.minX() - std::ceil(b.minX()) + b.width()),
        std::floor(b.minY() - std::ceil(b.minY()) + b.height())};
    if (const auto* legacy = legacyHelperOf(_movie))
        legacy->_setControllerSize(whole);
    setNeedsDisplay();
}

void LVClassicMovieControllerView::setFrameSize(DWSize size)
{
    // The base class goes first, because the update reads the size back through bounds().
    LVMovieControllerView::setFrameSize(size);
    updateMovieControllerBounds();
}

void LVClassicMovieControllerView::drawRect(const DWRect&)
{
    DWContext& port = currentGraphicsPort();
    // While a window that isn't fully opaque is being resized, the picture is neither fetched nor
    // drawn.
    const bool isFading = window() && window()->alphaValue() != 1.0 && inLiveResize();
    // A negative load state means failure, and the error's text then replaces the bar. If the
    // movie has no error to give, drawing goes on to the picture.
    if (auto failure = _movie && _movie->loadState() < 0 ? _movie->loadStateError() : nullptr) {
        port.setFillColor(DWColor {0.85, 0.85, 0.85});
        port.fillRect(bounds());
        constexpr double textSize = 10;
        drawTextLine(*styledText(failure->localizedDescription(), ZKFont::systemFontOfSize(textSize),
                         ControlStyle::textColor(true)),
            bounds().insetBy(4, 0));
    } else if (!isFading && _proxy != 0) {
        auto [status, picture] = callServerForStatus(routine::getControllerImage, _proxy);
        auto& [pixels, width, height] = picture;
        // A failed call or an empty picture draws nothing here, and the focus ring below is still
        // handled.
        if (status == noErr && !pixels.empty()) {
            if (const auto image = LVClassicControllerPicture(std::move(pixels), width, height))
                port.drawImage(bounds(), *image, DWRect({}, image->size()));
        }
    }
    // This view refuses to be first responder, so the superview decides about the focus ring. Null
    // when the superview isn't a bar host, and then no ring is drawn.
    const auto* host = dynamic_cast<const LVControllerBarHost*>(superview());
    if (host && host->shouldDrawFocusRing() && !inLiveResize()) {
        const DWContext::SavedState saved(port);
        port.setDrawsFocusRings(true);
        port.fillRect(bounds());
    }
}

void LVClassicMovieControllerView::viewWillMoveToWindow(ZKWindow* newWindow)
{
    // window() is still the old window here. Only going from no window to one, or back, changes
    // the registration; a move between two windows leaves it alone.
    if (!window() && newWindow && !_isRegistered) {
        LVCallbackRegistry::sharedCallbackRegistry().registerCallbackObserver(shared(this));
        _isRegistered = true;
    } else if (window() && !newWindow && _isRegistered) {
        LVCallbackRegistry::sharedCallbackRegistry().unregisterCallbackObserver(this);
        _isRegistered = false;
    }
}

void LVClassicMovieControllerView::_controllerNeedsDisplayCallback(bool displayNow)
{
    // Returns the bits as they were. A first call with false turns 0 into 1 and queues the main
    // thread; a second with true turns 1 into 3 and queues nothing, yet its DisplayNow bit is
    // there when the main thread looks.
    const std::uint32_t before
        = _needsDisplayState.fetch_or(std::uint32_t(RedrawPending) | (displayNow ? std::uint32_t(DisplayNow) : 0u));
    if (before & RedrawPending)
        return;
    ZKRunLoop::mainRunLoop()->perform(
        weakly(this, &LVClassicMovieControllerView::_controllerNeedsDisplayMainThreadCallback));
}

void LVClassicMovieControllerView::_controllerNeedsDisplayMainThreadCallback()
{
    // The word is cleared before the redraw is marked, so a request that arrives from now on sees
    // 0 and queues a new pass. Clearing it afterwards could lose that request.
    const bool displayNow = _needsDisplayState.exchange(0) & DisplayNow;
    setNeedsDisplay();
    // Draws at once instead of waiting for the next display pass. The view may have left its
    // window since the request was queued.
    if (displayNow && window())
        window()->displayIfNeeded();
}

} // namespace lumavex
