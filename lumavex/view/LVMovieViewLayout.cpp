#include <lumavex/view/LVMovieView.h>

#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/render/AffineTransforms.h>
#include <lumavex/view/LVMovieViewObservations.h>
#include <lumavex/view/StandardControllerBar.h>

namespace lumavex {
namespace {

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
    return bit != 0 && (bit & (bit - 1)) == 0 && (bit & all) == bit;
}

} // namespace

float LVMovieView::controllerBarHeight() const
{
    const auto type = _movie ? _movie->controllerType() : std::nullopt;
    if (!type)
        return 16;
    if (*type == LVMovieVantrelControllerType)
        return float(StandardControllerBar::defaultHeight());
    auto* engine = engineOf(*_movie);
    return engine ? engine->_movieControllerHeight() : 16;
}

DWRect LVMovieView::movieBounds() const
{
    const DWSize natural
        = _movie ? _movie->attributeForKey(LVMovieNaturalSizeAttribute).as<DWSize>().value_or(DWSize()) : DWSize();
    if (!(natural.width > 0 && natural.height > 0))
        return {};
    const DWRect whole = bounds();
    DWRect rect = whole;
    if (_controllerVisible) {
        const double barHeight = controllerBarHeight();
        rect.origin.y += barHeight;
        rect.size.height -= barHeight;
    }
    if (_preservesAspectRatio) {
        const double sx = rect.width() / natural.width;
        const double sy = rect.height() / natural.height;
        DWRect fitted = rect;
        if (sy <= sx) {
            fitted.size.width = sy * natural.width;
            fitted.origin.x = rect.minX() + (rect.width() - fitted.width()) * 0.5;
        } else {
            fitted.size.height = sx * natural.height;
            fitted.origin.y = rect.minY() + (rect.height() - fitted.height()) * 0.5;
        }
        rect = fitted.integral().intersection(whole);
    }
    if (rect.size.width < 0 || rect.size.height < 0)
        rect.size = {};
    return rect;
}

DWRect LVMovieView::movieControllerBounds() const
{
    if (!_controllerVisible)
        return {};
    const double barHeight = controllerBarHeight();
    const DWRect picture = movieBounds();
    if (picture.isEmpty())
        return {bounds().minX(), bounds().minY(), bounds().width(), barHeight};
    return {picture.minX(), picture.minY() - barHeight, picture.width(), barHeight};
}

void LVMovieView::setMovieSizeFromLayout(const DWRect& movieRect)
{
    if (const auto& helper = _movie ? _movie->mediaHelper() : nullptr)
        helper->setCurrentSize(convertToView(movieRect.size, nullptr));
}

void LVMovieView::updateFrame()
{
    if (!_observations)
        return;
    const DWRect picture = movieBounds();
    if (rendererKind() != RendererKind::PenCanvas) {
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
        const auto gone = std::exchange(_bar, nullptr);
        gone->setMovie(nullptr);
        gone->removeFromSuperview();
    }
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
                _applyControllerButtonVisibilitySettings();
            }
        }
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
    if (std::exchange(_needToSetMovieSizeWhenDoneLiveResizing, false) && _movie
        && rendererKind() != RendererKind::PenCanvas)
        setMovieSizeFromLayout(movieBounds());
}

bool LVMovieView::_controllerButtonVisibility(std::int64_t button) const
{
    return (_buttonsForcedShown & button) && !(_buttonsForcedHidden & button);
}

bool LVMovieView::isButtonVisible(std::int64_t button) const
{
    if (!isControllerButton(button))
        return false;
    return _bar ? _bar->isButtonVisible(button) : _controllerButtonVisibility(button);
}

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

void LVMovieView::_updateServerGeometry()
{
    if (!_counterpart)
        return;
    const DWRect b = bounds();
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
