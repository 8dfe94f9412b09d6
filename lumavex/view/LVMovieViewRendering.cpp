/*
 * Chooses which renderer view shows the movie, swaps it in, and keeps its image consumer
 * registered with the movie. _updateRenderer is the way in: it silences the movie's notifications,
 * compares chosenRenderer with rendererKind, swaps if they differ, and listens again. The silence
 * matters because the swap itself changes the consumers that those notifications report. Apart
 * from that, LVMovieViewFrameAlteration passes frames to the delegate, guarding its view, delegate
 * and last image with a mutex, and a palcast consumer is added beside the renderer's when sharing
 * is set.
 */
#include <lumavex/view/LVMovieView.h>

#include <lumavex/RenderingViews/LVMovieViewDWContextRendererView.h>
#include <lumavex/RenderingViews/LVMovieViewRZLayerRendererView.h>
#include <lumavex/RenderingViews/LVMovieViewSurfaceRendererView.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/view/LVMovieViewObservations.h>

namespace lumavex {
namespace {

using Kind = LVMovieView::RendererKind;

/// The renderer views that the preference may name.
constexpr std::pair<std::string_view, Kind> nameableRenderers[] {
    {"LVMovieViewRZLayerRendererView", Kind::Layer},
    {"LVMovieViewDWContextRendererView", Kind::Drawing},
    {"LVMovieViewSurfaceRendererView", Kind::Surface},
    {"LVMoviePenCanvasRendererView", Kind::PenCanvas},
};

constexpr std::string_view preferredRendererKey = "lumavexPreferredMovieRendererViewClass";

// An unset preference or a name outside the table gives no answer, and the choice goes on without
// it. The defaults are read afresh each time.
std::optional<Kind> preferredRenderer()
{
    const auto name = ZKUserDefaults::libraryDefaults().objectForKey(preferredRendererKey).as<std::string>();
    for (auto [each, kind] : nameableRenderers) {
        if (name == each)
            return kind;
    }
    return std::nullopt;
}

// Kind::None gives null.
std::shared_ptr<ZKView> makeRenderer(Kind kind, const DWRect& frame)
{
    switch (kind) {
    case Kind::Layer:
        return std::make_shared<LVMovieViewRZLayerRendererView>(frame);
    case Kind::Drawing:
        return std::make_shared<LVMovieViewDWContextRendererView>(frame);
    case Kind::Surface:
        return std::make_shared<LVMovieViewSurfaceRendererView>(frame);
    case Kind::PenCanvas:
        return std::make_shared<LVMoviePenCanvasRendererView>(frame);
    case Kind::None:
        break;
    }
    return nullptr;
}

/// The renderer behind a renderer view that lets a helper alter its frames, or null.
template <class Apply>
bool withAlterableRenderer(ZKView* view, Apply apply)
{
    // A cast of a null pointer gives null, so a missing renderer simply answers false. The two
    // renderers have different types, so apply must accept either.
    if (auto* layer = dynamic_cast<LVRZLayerRendererView*>(view)) {
        apply(layer->renderer());
        return true;
    }
    if (auto* surface = dynamic_cast<LVSurfaceRendererView*>(view)) {
        apply(surface->renderer());
        return true;
    }
    return false;
}

} // namespace

void LVMovieViewFrameAlteration::setParties(
    std::weak_ptr<LVMovieView> view, std::weak_ptr<LVMovieViewDelegate> delegate)
{
    // Declared before the lock, so it is destroyed after the unlock and the old image is released
    // outside the mutex.
    SBImageRef forgotten;
    const std::lock_guard lock(_mutex);
    // Both change under one lock, so a frame can't pair the new view with the old delegate.
    _view = std::move(view);
    _delegate = std::move(delegate);
    forgotten = std::exchange(_lastImage, nullptr);
}

void LVMovieViewFrameAlteration::forgetLastImage()
{
    SBImageRef forgotten;
    const std::lock_guard lock(_mutex);
    forgotten = std::exchange(_lastImage, nullptr);
}

SBImageRef LVMovieViewFrameAlteration::lastImage() const
{
    const std::lock_guard lock(_mutex);
    return _lastImage;
}

// Answers with the delegate's image, or with the one passed in when the delegate is gone, has no
// handler or gives nothing of its own.
std::shared_ptr<const SBImage> LVMovieViewFrameAlteration::_alteredImageForImage(
    const std::shared_ptr<const SBImage>& image)
{
    if (!image)
        return image;
    std::shared_ptr<LVMovieView> view;
    std::shared_ptr<LVMovieViewDelegate> delegate;
    {
        // The lock covers only the copying of the pointers. The delegate is called without it, so
        // its handler may call lastImage without a deadlock.
        const std::lock_guard lock(_mutex);
        view = _view.lock();
        delegate = _delegate.lock();
    }
    // The view and the delegate belong to the main thread, which must also be where they end.
    auto releaseOnMainThread = [&] {
        if (view || delegate)
            ZKRunLoop::mainRunLoop()->perform([view = std::move(view), delegate = std::move(delegate)] { });
    };
    if (!view || !delegate || !delegate->viewWillDisplayImage) {
        releaseOnMainThread();
        return image;
    }
    // Edge pixels reach outwards, so that filters that sample around a point see no transparent border.
    const SBImageRef clamped = image->imageByClampingToExtent()->imageByCroppingToRect(image->extent());
    SBImageRef replaced;
    {
        const std::lock_guard lock(_mutex);
        // Stored before the handler runs, so lastImage already gives the current frame inside it.
        // It is the clamped input, not the delegate's answer.
        replaced = std::exchange(_lastImage, clamped);
    }
    SBImageRef answer;
    runCatching([&] { answer = delegate->viewWillDisplayImage(*view, clamped); });
    releaseOnMainThread();
    // An answer that is just the clamped image means no change, and then the untouched original
    // goes on.
    return answer && answer != clamped ? answer : image;
}

// Whatever matches none of the tests counts as the pen canvas, so a new kind of renderer view
// needs a test of its own here.
LVMovieView::RendererKind LVMovieView::rendererKind() const
{
    if (!_renderer)
        return Kind::None;
    if (dynamic_cast<LVMovieViewRZLayerRendererView*>(_renderer.get()))
        return Kind::Layer;
    if (dynamic_cast<LVMovieViewDWContextRendererView*>(_renderer.get()))
        return Kind::Drawing;
    if (dynamic_cast<LVMovieViewSurfaceRendererView*>(_renderer.get()))
        return Kind::Surface;
    return Kind::PenCanvas;
}

// Null when there is no renderer or when it vends no consumer.
LVImageConsumerVendor* LVMovieView::rendererVendor() const
{
    return dynamic_cast<LVImageConsumerVendor*>(_renderer.get());
}

// The order is the priority. A layer on the view or synchronous drawing settles the matter before
// anything else, and the stored preference counts only after the pen canvas and rotation have been
// considered.
LVMovieView::RendererKind LVMovieView::chosenRenderer() const
{
    if (!_movie)
        return Kind::None;
    if (layer())
        return Kind::Layer;
    if (drawSynchronously())
        return Kind::Drawing;
    const bool wantsPenCanvas
        = (imagingModeAllowsPenCanvas() && !_movie->wouldUseVisualContext()) || imagingModeForcedToPenCanvas();
    if (wantsPenCanvas) {
        const auto consumers = _movie->imageConsumers();
        const auto* vendor = rendererVendor();
        // The present renderer's own consumer doesn't count as someone else's, or the view would
        // stand in the way of its own change. A single foreign consumer is enough to pass over the
        // pen canvas here.
        const bool onlyOurs = consumers.empty()
            || (consumers.size() == 1 && vendor
                && consumers.front() == const_cast<LVImageConsumerVendor*>(vendor)->imageConsumer());
        if (onlyOurs)
            return Kind::PenCanvas;
    }
    if (isRotatedFromBase())
        return Kind::Drawing;
    if (const auto preferred = preferredRenderer())
        return *preferred;
    if (drawsWithEdgecraftCompatibleColors())
        return Kind::Surface;
    return Kind::Layer;
}

void LVMovieView::removeRendererConsumer(bool flush)
{
    auto* vendor = rendererVendor();
    if (!_movie || !vendor)
        return;
    const auto consumer = vendor->imageConsumer();
    const auto consumers = _movie->imageConsumers();
    // The consumer may not be registered, so removal happens only when the movie lists it.
    if (std::ranges::find(consumers, consumer) != consumers.end())
        _movie->removeImageConsumer(consumer, flush);
}

// Swaps the renderer if the choice differs from the present one, then makes sure that the movie
// feeds it. The second part also runs without a swap, since the consumer may have been removed or
// the movie replaced. Call it through _updateRenderer, which keeps the notifications off
// meanwhile.
void LVMovieView::_updateRendererToPreferredRendererViewClass()
{
    const Kind chosen = chosenRenderer();
    if (chosen != rendererKind()) {
        // The old and the new renderer show as one change.
        if (window())
            window()->disableScreenUpdatesUntilFlush();
        if (_renderer) {
            if (auto* penCanvas = dynamic_cast<LVMoviePenCanvasRendererView*>(_renderer.get()))
                penCanvas->setMovie(nullptr);
            // Comes before _renderer is cleared, because rendererVendor finds the consumer through
            // it.
            removeRendererConsumer(true);
            withAlterableRenderer(
                _renderer.get(), [](auto& renderer) { renderer._setImageConsumerDelegateHelper({}); });
            std::exchange(_renderer, nullptr)->removeFromSuperview();
        }
        if (_movie) {
            _renderer = makeRenderer(chosen, finiteRect(movieBounds()));
            if (auto* penCanvas = dynamic_cast<LVMoviePenCanvasRendererView*>(_renderer.get()))
                penCanvas->setMovieBackgroundColor(_fillColor);
            // Only a consumer that takes the colours gets them here: anything else would start another swap.
            withAlterableRenderer(_renderer.get(), [&](auto& renderer) {
                // The test is made at compile time for each renderer type, so one without this
                // setter is passed over.
                if constexpr (requires { renderer._setDrawsWithEdgecraftCompatibleColors(true); })
                    renderer._setDrawsWithEdgecraftCompatibleColors(drawsWithEdgecraftCompatibleColors());
            });
            _applyDelegateHelperToRenderer();
            // Index 0 puts the picture beneath the bar.
            if (_renderer)
                insertSubview(_renderer, _bar ? 0 : SIZE_MAX);
        }
        // Runs after the insertion, so the new renderer gets its frame before it is fed by the
        // code below.
        updateFrame();
    }
    if (_movie) {
        if (auto* vendor = rendererVendor()) {
            const auto consumer = vendor->imageConsumer();
            const auto consumers = _movie->imageConsumers();
            // Looking first keeps a consumer that stayed in place from being added twice.
            if (std::ranges::find(consumers, consumer) == consumers.end())
                _movie->addImageConsumer(consumer);
        }
        if (auto* penCanvas = dynamic_cast<LVMoviePenCanvasRendererView*>(_renderer.get()))
            penCanvas->setMovie(_movie);
    }
}

// Needs _observations. The old subscriptions go first in any case, so turning this on twice
// doesn't double them, and a null movie leaves none.
void LVMovieView::observeRendererTriggers(bool observes)
{
    _observations->rendererTriggers.clear();
    if (!observes || !_movie)
        return;
    auto& center = ZKNotificationCenter::defaultCenter();
    auto update = [this](const ZKNotification&) { _updateRenderer(); };
    _observations->rendererTriggers
        = subscriptions(center.addObserver(LVMovieWouldUseVisualContextDidChangeNotification, _movie, update),
            center.addObserver(LVMovieImageConsumersDidChangeNotification, _movie, update));
}

void LVMovieView::_updateRenderer()
{
    // The view's own changes to the consumers must not bring it back here.
    observeRendererTriggers(false);
    // The swap can change this answer, which chosenRenderer itself relies on, and with the
    // triggers off no notification would tell. One repeat follows at most, so two choices that
    // undo each other can't loop.
    const bool wouldUseVisualContext = _movie && _movie->wouldUseVisualContext();
    _updateRendererToPreferredRendererViewClass();
    if (_movie && _movie->wouldUseVisualContext() != wouldUseVisualContext)
        _updateRendererToPreferredRendererViewClass();
    if (rendererKind() != Kind::PenCanvas)
        _addLVPalcastManagerImageConsumerIfRequired();
    observeRendererTriggers(true);
}

// An unchanged flag returns early, which spares a needless run of the renderer choice.
void LVMovieView::setRendererFlag(Flag flag, bool isSet)
{
    if (bool(_viewFlags & flag) == isSet)
        return;
    setFlag(flag, isSet);
    _updateRenderer();
}

// chosenRenderer looks at layer(), so the base class must have the new layer before the choice
// runs. Before _observations exists there are no triggers to switch, so the choice is left for
// later.
void LVMovieView::setLayer(std::shared_ptr<RZLayer> layer)
{
    ZKView::setLayer(std::move(layer));
    if (_observations)
        _updateRenderer();
}

void LVMovieView::setDrawsWithEdgecraftCompatibleColors(bool draws)
{
    if (draws == drawsWithEdgecraftCompatibleColors())
        return;
    setFlag(EdgecraftCompatibleColors, draws);
    _applyEdgecraftCompatibleColorsToRenderer();
}

// A surface renderer takes the change in place, so turning the colours off doesn't replace it
// until the choice next runs. With any other renderer the colours may change the choice itself.
void LVMovieView::_applyEdgecraftCompatibleColorsToRenderer()
{
    if (auto* surface = dynamic_cast<LVSurfaceRendererView*>(_renderer.get()))
        surface->renderer()._setDrawsWithEdgecraftCompatibleColors(drawsWithEdgecraftCompatibleColors());
    else
        _updateRenderer();
}

// Uses an empty action, as only the answer matters.
bool LVMovieView::_rendererAltersFrames() const
{
    return withAlterableRenderer(_renderer.get(), [](auto&) { });
}

// The helper is attached only if the delegate has a handler at this moment, so call this again
// whenever the delegate or its handler changes.
void LVMovieView::_applyDelegateHelperToRenderer()
{
    const auto delegate = _delegate.lock();
    const bool alters = delegate && delegate->viewWillDisplayImage;
    _frameAlteration->setParties(weak(this), _delegate);
    withAlterableRenderer(_renderer.get(), [&](auto& renderer) {
        renderer._setImageConsumerDelegateHelper(alters ? std::weak_ptr<LVImageConsumerDelegateHelper>(_frameAlteration)
                                                        : std::weak_ptr<LVImageConsumerDelegateHelper>());
    });
    // A frame may have passed through since setParties cleared the image, so it is forgotten once
    // more after the helper is settled.
    _frameAlteration->forgetLastImage();
}

// With a pen canvas in use the consumer isn't added now. _updateRenderer adds it once another
// renderer takes over.
void LVMovieView::_setPalcastSharing(const std::shared_ptr<LVPalcastManagerImageConsumer::Delegate>& sharing)
{
    _palcastSharing = sharing;
    if (!sharing)
        _removeLVPalcastManagerImageConsumerIfRequired();
    else if (rendererKind() != Kind::PenCanvas)
        _addLVPalcastManagerImageConsumerIfRequired();
}

void LVMovieView::_addLVPalcastManagerImageConsumerIfRequired()
{
    // Calls may repeat freely, since an existing consumer ends the method and the movie gets no
    // second one.
    if (!_palcastSharing || !_movie || _palcastConsumer)
        return;
    _palcastConsumer = std::make_shared<LVPalcastManagerImageConsumer>("Kestrane Talkora ImageConsumer");
    // Set before the movie gets the consumer, so it is complete when frames can first reach it.
    _palcastConsumer->setDelegate(_palcastSharing);
    _movie->addImageConsumer(_palcastConsumer);
}

void LVMovieView::_removeLVPalcastManagerImageConsumerIfRequired()
{
    // The member is cleared even when there is no movie, so that a later add makes a new consumer.
    if (const auto consumer = std::exchange(_palcastConsumer, nullptr); consumer && _movie)
        _movie->removeImageConsumer(consumer, true);
}

} // namespace lumavex
