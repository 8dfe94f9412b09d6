/*
 * Turns the view's bounds, the movie's natural size and the controller bar's height into two
 * rectangles, one for the picture and one for the bar. movieBounds comes first and
 * movieControllerBounds hangs the bar on its result, so the two stay aligned. updateFrame applies
 * both: it places the renderer, drops, makes or moves the bar, and passes the geometry to the
 * server's counterpart if there is one. The button masks keep requests until a bar exists to take
 * them. The last methods tie that counterpart to the movie and its controller.
 */
#include <lumavex/view/LVMovieView.h>

#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/render/AffineTransforms.h>
#include <lumavex/view/LVMovieViewObservations.h>
#include <lumavex/view/StandardControllerBar.h>

#include <cmath>
#include <ranges>

namespace lumavex {
namespace {

// An empty type equals neither constant, so a movie without a controller type counts as not
// standard.
bool isStandardType(const std::optional<std::string>& type)
{
    return type == LVMovieVantrelControllerType || type == LVMovieStdControllerDarkType;
}

/// Whether the bit is that of one of the bar's buttons.
bool isControllerButton(std::int64_t bit)
{
    constexpr std::int64_t all = LVControllerButtonStep | LVControllerButtonVolume | LVControllerButtonCustom
        | LVControllerButtonResizeIndicator | LVControllerButtonBack | LVControllerButtonZoom
        | LVControllerButtonHotSpot | LVControllerButtonTranslate;
    // A single bit shares nothing with itself less one: 4 & 3 is 0, but 6 & 5 is 4, so a mix of
    // buttons is refused. Zero would pass that test and is ruled out on its own.
    return bit != 0 && (bit & (bit - 1)) == 0 && (bit & all) == bit;
}

/// Scales at which a picture goes to the screen without general scaling, the largest first.
constexpr double wholeScales[] = {1, 0.5};

/// Room lost to rounding between a window's size and a picture's.
constexpr double slack = 1e-6;

/// How long a bar over the picture stays once the pointer is still.
constexpr double barLingerSeconds = 2.5;

// A missing movie or attribute gives a default size, so callers ask hasPicture before they divide
// by it.
DWSize naturalSizeOf(const std::shared_ptr<LVMovie>& movie)
{
    return movie ? movie->attributeForKey(LVMovieNaturalSizeAttribute).as<DWSize>().value_or(DWSize()) : DWSize();
}

bool hasPicture(DWSize natural) { return natural.width > 0 && natural.height > 0; }

} // namespace

float LVMovieView::controllerBarHeight() const
{
    const auto type = _movie ? _movie->controllerType() : std::nullopt;
    if (!type)
        return 16;
    // A type was found, so _movie isn't null from here on.
    if (*type == LVMovieVantrelControllerType)
        return float(StandardControllerBar::defaultHeight());
    auto* engine = engineOf(*_movie);
    return engine ? engine->_movieControllerHeight() : 16;
}

// Gives a scale only when the picture fits the whole view at it but wouldn't with the bar beside
// it. A 640x480 picture in a 640x480 view with a 16 point bar has 464 / 480 = 0.967 beside the bar
// and 1 overall, so the answer is 1. At 640x496 it fits beside the bar at 1, so there is no answer
// and movieBounds sets the bar's height aside.
std::optional<double> LVMovieView::pictureScaleUnderBar() const
{
    const DWSize natural = naturalSizeOf(_movie);
    if (!_controllerVisible || !_preservesAspectRatio || !hasPicture(natural))
        return std::nullopt;
    const DWSize room = bounds().size;
    const double across = room.width / natural.width;
    const double besideBar = std::min(across, (room.height - controllerBarHeight()) / natural.height);
    const double overall = std::min(across, room.height / natural.height);
    for (double scale : wholeScales) {
        if (besideBar < scale - slack && scale <= overall + slack)
            return scale;
    }
    return std::nullopt;
}

// Must agree with pictureScaleUnderBar: where the bar may lie over the picture, its height isn't
// added to the size.
DWSize LVMovieView::sizeFittingMovie(DWSize room) const
{
    const double barHeight = _controllerVisible ? controllerBarHeight() : 0;
    const DWSize natural = naturalSizeOf(_movie);
    // A movie without a picture shows only its bar.
    if (!hasPicture(natural))
        return {std::min(480.0, room.width), barHeight};
    // The cap of 1 keeps a large room from enlarging the picture, and the max keeps a room lower
    // than the bar from giving a negative scale.
    const double fitted
        = std::min({1.0, room.width / natural.width, std::max(0.0, room.height - barHeight) / natural.height});
    // The smallest whole scale that is no smaller than the fitted one, if the picture fits at it.
    for (double scale : wholeScales | std::views::reverse) {
        if (scale < fitted - slack)
            continue;
        const DWSize shown {natural.width * scale, natural.height * scale};
        if (scale <= fitted + slack)
            return {shown.width, shown.height + barHeight};
        // For a 1280x720 picture in a 1280x720 room with a 16 point bar, the fitted scale is 704 /
        // 720 = 0.978. Scale 1 is above that but the picture alone fits, so the size is 1280x720
        // with no bar height added.
        if (barHeight > 0 && _preservesAspectRatio && shown.width <= room.width && shown.height <= room.height)
            return shown;
        break;
    }
    const DWSize shown = DWRect({}, {room.width, std::max(0.0, room.height - barHeight)}).fitting(natural).size;
    return {shown.width, shown.height + barHeight};
}

DWRect LVMovieView::movieBounds() const
{
    const DWSize natural = naturalSizeOf(_movie);
    if (!hasPicture(natural))
        return {};
    const DWRect whole = bounds();
    if (const auto scale = pictureScaleUnderBar()) {
        // Whole pixels, and no more of them than the scale gives, so that it stays exact.
        const DWSize shown {std::round(natural.width * *scale), std::round(natural.height * *scale)};
        const DWPoint origin {whole.minX() + std::round((whole.width() - shown.width) / 2),
            whole.minY() + std::round((whole.height() - shown.height) / 2)};
        // Rounding up can pass the edge of the view: a width of 641 at scale 0.5 is 320.5, which
        // becomes 321. The intersection trims it.
        return DWRect(origin, shown).intersection(whole);
    }
    DWRect rect = whole;
    if (_controllerVisible) {
        const double barHeight = controllerBarHeight();
        // The bar takes the low end of y, and the picture gets what lies above it.
        rect.origin.y += barHeight;
        rect.size.height -= barHeight;
    }
    if (_preservesAspectRatio) {
        const double sx = rect.width() / natural.width;
        const double sy = rect.height() / natural.height;
        DWRect fitted = rect;
        // The smaller scale decides, and the spare room is split evenly on the other axis. A
        // 640x480 picture in 800x480 has sx 1.25 and sy 1, so it is 640 wide and starts 80 in.
        if (sy <= sx) {
            fitted.size.width = sy * natural.width;
            fitted.origin.x = rect.minX() + (rect.width() - fitted.width()) * 0.5;
        } else {
            fitted.size.height = sx * natural.height;
            fitted.origin.y = rect.minY() + (rect.height() - fitted.height()) * 0.5;
        }
        rect = fitted.integral().intersection(whole);
    }
    // A bar taller than the view leaves a negative height, which callers must not see.
    if (rect.size.width < 0 || rect.size.height < 0)
        rect.size = {};
    return rect;
}

// The bar follows the picture, not the edge of the view. With a 640x480 picture, a 400x600 view
// and a 16 point bar beside it, the picture is 400x300 at y 158 and the bar starts at 142.
DWRect LVMovieView::movieControllerBounds() const
{
    if (!_controllerVisible)
        return {};
    const double barHeight = controllerBarHeight();
    const DWRect picture = movieBounds();
    // With no picture to hang on, the bar spans the view's full width.
    if (picture.isEmpty())
        return {bounds().minX(), bounds().minY(), bounds().width(), barHeight};
    // Over the foot of the picture, where it lies over it.
    const double top = isControllerOverPicture() ? picture.minY() : picture.minY() - barHeight;
    return {picture.minX(), top, picture.width(), barHeight};
}

// Shows the bar and, while it lies over the picture, puts off its hiding. Whether _barHiding is
// set also tells updateFrame if the bar lay over the picture at the last reveal, so the timer is
// dropped as soon as it no longer does.
void LVMovieView::revealBarOverPicture()
{
    if (!_bar)
        return;
    _bar->setHidden(false);
    if (!isControllerOverPicture()) {
        if (const auto timer = std::exchange(_barHiding, nullptr))
            timer->invalidate();
        return;
    }
    if (!_barHiding) {
        // The timer holds the view weakly, so a pending one doesn't keep the view alive.
        const std::weak_ptr<ZKView> weakSelf = shared(this);
        // Made without a fire time and only disarmed after firing, so one timer serves every
        // reveal. The bar may have moved off the picture meanwhile, hence the second check when it
        // fires.
        _barHiding = std::make_shared<ZKTimer>(noHostTime, ZKTimer::AfterFiring::Disarm, 0, [weakSelf] {
            const auto self = std::static_pointer_cast<LVMovieView>(weakSelf.lock());
            if (self && self->_bar && self->isControllerOverPicture())
                self->_bar->setHidden(true);
        });
        ZKRunLoop::mainRunLoop()->add(_barHiding, ZKRunLoopCommonModes);
    }
    // Each call moves the deadline, so a series of reveals hides the bar once, 2.5 seconds after
    // the last.
    _barHiding->setFireTime(hostTimeAfter(barLingerSeconds));
}

void LVMovieView::setMovieSizeFromLayout(const DWRect& movieRect)
{
    if (const auto& helper = _movie ? _movie->mediaHelper() : nullptr)
        helper->setCurrentSize(convertToView(movieRect.size, nullptr));
}

// Brings everything placed inside the view into line with its current state, and does nothing
// until _observations exists. The bar's kind is settled before its rectangle is used, and the
// server hears of the geometry last.
void LVMovieView::updateFrame()
{
    if (!_observations)
        return;
    const DWRect picture = movieBounds();
    if (rendererKind() != RendererKind::PenCanvas) {
        // During a live resize the movie's size waits for viewDidEndLiveResize, while the
        // renderer's frame below still follows each step.
        if (inLiveResize())
            _needToSetMovieSizeWhenDoneLiveResizing = true;
        else
            setMovieSizeFromLayout(picture);
    }
    if (_renderer)
        _renderer->setFrame(picture);

    const auto type = _movie ? _movie->controllerType() : std::nullopt;
    const bool wantsBar = _controllerVisible && type;
    const bool wantsStandard = isStandardType(type);
    // A bar of the wrong kind goes, and so does any bar that isn't wanted at all.
    if (_bar && (!wantsBar || _bar->isClassic() == wantsStandard)) {
        // The member is cleared first, and the local pointer keeps the old bar alive until it is
        // detached.
        const auto gone = std::exchange(_bar, nullptr);
        gone->setMovie(nullptr);
        gone->removeFromSuperview();
    }
    const auto madeBefore = _bar;
    // Read before revealBarOverPicture, which may make or drop the timer.
    const bool wasOver = _barHiding != nullptr;
    if (_movie && wantsBar) {
        const DWRect barRect = movieControllerBounds();
        if (_bar) {
            _bar->setFrame(barRect);
        } else {
            auto* engine = engineOf(*_movie);
            _bar = wantsStandard ? StandardControllerBar::make(finiteRect(barRect))
                : engine         ? engine->makeControllerView(finiteRect(barRect))
                                 : nullptr;
            if (_bar) {
                addSubview(_bar);
                _bar->setMovie(_movie);
                // Needs _bar to be set already, because setButtonVisible hands the buttons to it.
                _applyControllerButtonVisibilitySettings();
            }
        }
        // A new bar shows at first, so that the user sees that it is there, and so does one that
        // comes to lie over the picture or leaves it.
        const bool isOver = isControllerOverPicture();
        if (_bar && (_bar != madeBefore || isOver != wasOver))
            revealBarOverPicture();
        if (isOver && window())
            window()->setAcceptsMouseMovedEvents(true);
    }
    if (_dragHighlightOverlayPanel) {
        _dragHighlightOverlayPanel->setFrame(_dragHighlightOverlayPanelContentRect());
        _dragHighlightOverlayPanel->displayIfNeeded();
    }
    _updateServerGeometry();
    setNeedsDisplay();
}

void LVMovieView::viewDidEndLiveResize()
{
    // The exchange stands first so that the flag is cleared even when there is no movie or a pen
    // canvas draws it.
    if (std::exchange(_needToSetMovieSizeWhenDoneLiveResizing, false) && _movie
        && rendererKind() != RendererKind::PenCanvas)
        setMovieSizeFromLayout(movieBounds());
}

bool LVMovieView::_controllerButtonVisibility(std::int64_t button) const
{
    return (_buttonsForcedShown & button) && !(_buttonsForcedHidden & button);
}

// Without a bar the answer comes from the recorded requests, so a button nobody has asked for
// counts as not visible.
bool LVMovieView::isButtonVisible(std::int64_t button) const
{
    if (!isControllerButton(button))
        return false;
    return _bar ? _bar->isButtonVisible(button) : _controllerButtonVisibility(button);
}

// Acts on the bar at once if there is one, and records the request in either case.
void LVMovieView::setButtonVisible(std::int64_t button, bool isVisible)
{
    if (!isControllerButton(button))
        return;
    if (_bar)
        _bar->setButtonVisible(button, isVisible);
    (isVisible ? _buttonsForcedShown : _buttonsForcedHidden) |= button;
}

void LVMovieView::_applyControllerButtonVisibilitySettings()
{
    // Hiding comes last, so a button that was both shown and hidden ends hidden.
    for (auto [set, isVisible] : {std::pair(&_buttonsForcedShown, true), std::pair(&_buttonsForcedHidden, false)}) {
        if (*set == 0)
            continue;
        // setButtonVisible writes each bit back into the set it came from, so the loop works on a
        // copy and the set is emptied only afterwards.
        const std::int64_t bits = *set;
        for (int bit = 0; bit < 32; ++bit) {
            if (bits & (std::int64_t(1) << bit))
                setButtonVisible(std::int64_t(1) << bit, isVisible);
        }
        *set = 0;
    }
}

// The view's counterpart in LumavexServer, for movies of the legacy engine.

void LVMovieView::_syncViewProxyWithMovieProxy()
{
    // The counterpart lives only while the movie has a proxy, and one that already exists is kept.
    const wire::Proxy movieProxy = _movie ? _movie->proxy() : 0;
    if (movieProxy == 0)
        releaseServerView();
    else if (!_counterpart)
        _counterpart = engineOf(*_movie)->makeMovieViewCounterpart();
}

void LVMovieView::releaseServerView() { _counterpart.reset(); }

void LVMovieView::_attachToMediaHelper()
{
    if (_counterpart && _movie)
        _counterpart->showMovie(_movie.get());
}

void LVMovieView::_attachToMovieController()
{
    const auto type = _movie ? _movie->controllerType() : std::nullopt;
    if (!type || *type == LVMovieVantrelControllerType)
        return;
    if (_counterpart)
        _counterpart->setControllerVisible(_controllerVisible);
    // The controller's active state follows the window's key or main state, so without a window
    // there is nothing to pass on.
    if (window()) {
        if (auto* engine = engineOf(*_movie))
            engine->_setControllerActive(window()->isKeyWindow() || window()->isMainWindow());
        if (_bar)
            _bar->setNeedsDisplay();
    }
}

void LVMovieView::renewGState()
{
    ZKView::renewGState();
    _updateServerGeometry();
}

// Sends the server the picture, the bar and the way from view to window coordinates. Without a
// window the frame is empty and the scale 0.
void LVMovieView::_updateServerGeometry()
{
    if (!_counterpart)
        return;
    const DWRect b = bounds();
    // Three corners that aren't in line fix an affine transform completely, so any turn, flip or
    // scaling between view and window is carried over.
    const DWPoint from[3] {{b.minX(), b.minY()}, {b.minX(), b.maxY()}, {b.maxX(), b.minY()}};
    DWPoint to[3];
    for (int each = 0; each < 3; ++each)
        to[each] = convertToView(from[each], nullptr);
    const DWAffineTransform viewToWindow
        = LVDWAffineTransformMakeTriangleToTriangle(from[0], from[1], from[2], to[0], to[1], to[2]);
    const DWRect windowFrame = window() ? window()->frame() : DWRect();
    const double scale = window() ? window()->backingScaleFactor() : 0;
    _counterpart->updateGeometry(isFlipped(), movieBounds(), movieControllerBounds(), viewToWindow, windowFrame, scale);
}

} // namespace lumavex
