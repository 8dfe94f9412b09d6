/*
 * Keeps a view in step with the one movie it shows, through movie swaps, archiving, key access,
 * window changes and drawing. setMovie is the hub: it takes down what hangs on the old movie,
 * stores the new one, then rebuilds observers, renderer, layout and bar, and both decoding and the
 * key table go through it. Notification handlers capture the bare view, so their subscriptions
 * live in _observations, which commonInit makes first and the destructor drops first. Several
 * on-off settings share the bits of _viewFlags.
 */
#include <lumavex/view/LVMovieView.h>

#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKUndoManager.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/view/LVMovieViewObservations.h>

namespace lumavex {
namespace {

// encodeWithCoder writes this number and decodeWithCoder refuses any other, so raising it shuts
// out the archives already written.
constexpr int classVersion = 1;
// These names are part of the keyed archive format: with one of them changed, its value is no
// longer found in archives already written.
constexpr std::string_view fillColorKey = "kCoderFillColor";
constexpr std::string_view controllerVisibleKey = "kCoderControllerVisible";
constexpr std::string_view preservesAspectRatioKey = "kCoderPreservesAspectRatio";
constexpr std::string_view movieKey = "kCoderMovie";
constexpr std::string_view editableKey = "kCoderEditable";

void warnObsolete(std::string_view method, const std::string& className)
{
    logLine("*** WARNING: Method " + std::string(method) + " in class " + className + " is obsolete ***");
}

} // namespace

// The message is the localized text for the status or, where there is none, the bare number: -50
// without a text reads "-50".
LVMovieEditException::LVMovieEditException(Errstat status)
    : ZKException(LumavexErrorException, LVLocalizedStringFromErrorCode(status).value_or(std::to_string(status)))
    , _status(status)
{
}

LVMovieView::LVMovieView(const DWRect& frame)
    : ZKView(frame)
{
    commonInit();
    // Set straight in the member, as there is no counterpart yet that setControllerVisible would
    // have to tell.
    _controllerVisible = true;
}

void LVMovieView::commonInit()
{
    // Must come before the subscriptions below, which are stored in it; setMovie and the window
    // callbacks use it without a check.
    _observations = std::make_unique<Observations>();
    auto& center = ZKNotificationCenter::defaultCenter();
    auto relayout = [this](const ZKNotification&) { updateFrame(); };
    _observations->ownGeometry = subscriptions(center.addObserver(ZKViewBoundsDidChangeNotification, this, relayout),
        center.addObserver(ZKViewFrameDidChangeNotification, this, relayout));
    registerForDraggedTypes({std::string(LVMoviePasteboardType), std::string(ZKFilenamesPboardType),
        std::string(ZKURLPboardType), std::string(LVClipweaveMovieFlavor)});
    _viewFlags |= ScrollsX | ScrollsY;
    setImagingModeAllowsPenCanvas(true);
    setFocusRingType(ZKFocusRingType::None);
}

LVMovieView::~LVMovieView()
{
    // Destructors are noexcept by default, so an exception that escaped this teardown would end
    // the program.
    runCatching([&] {
        // Nothing that runs from here may take a reference to the view, so the movie is let go by hand.
        _observations.reset();
        if (_movie) {
            // The counterpart and the renderer are parted from the movie before the view's own
            // pointer goes, the order that setMovie keeps too.
            detachFromMovie();
            _movie.reset();
        }
        setDragHighlight(false);
        releaseServerView();
        // The timer is shared, so letting go of the view's pointer alone need not stop it.
        if (_barHiding)
            _barHiding->invalidate();
    });
}

std::shared_ptr<LVMovieView> LVMovieView::initWithCoder(ZKDecoder& coder) { return decodeNew<LVMovieView>(coder); }

// The view's own renderer and bar are made afresh for its movie, and an archive keeps none of its subviews.
bool LVMovieView::archivesSubview(const ZKView&) const { return false; }

void LVMovieView::encodeWithCoder(ZKCoder& coder) const
{
    ZKView::encodeWithCoder(coder);
    coder.setVersionForClassName("LVMovieView", classVersion);
    // A missing colour or movie is written as an empty Value, not skipped, so that the values
    // after it keep their places in an archive without keys.
    const Value fill = _fillColor ? Value(*_fillColor) : Value();
    const Value movie = _movie ? Value(std::static_pointer_cast<ZKObject>(_movie)) : Value();
    if (coder.allowsKeyedCoding()) {
        coder.encode(fill, fillColorKey);
        coder.encode(_controllerVisible, controllerVisibleKey);
        coder.encode(_preservesAspectRatio, preservesAspectRatioKey);
        coder.encode(movie, movieKey);
        coder.encode(isEditable(), editableKey);
    } else {
        // Without keys the order is the format: decodeWithCoder reads these five back in the same
        // sequence, so a change here needs the same change there.
        for (const Value& each :
            {fill, Value(_controllerVisible), Value(_preservesAspectRatio), movie, Value(isEditable())})
            coder.encode(each);
    }
}

bool LVMovieView::decodeWithCoder(ZKDecoder& coder)
{
    if (!ZKView::decodeWithCoder(coder))
        return false;
    // Bars and content views of older archives are made afresh, never decoded.
    for (const auto& subview : std::vector(subviews())) {
        // Removal changes the view's list of subviews, which is why the loop walks a copy.
        if (std::dynamic_pointer_cast<LVMovieControllerView>(subview) || subview->className() == "LVMovieContentView")
            subview->removeFromSuperview();
    }
    // Checked before any value of this class is read, so an archive of another version leaves the
    // movie and its settings alone, though the base view's part has been decoded by then.
    if (coder.versionForClassName("LVMovieView") != classVersion)
        return false;
    const ZKDecoder::Classes movies {ArchivedClass::of<LVMovie>("LVMovie")};
    const bool isKeyed = coder.allowsKeyedCoding();
    // Without keys each decode takes the next value in the archive, so all five are read in the
    // order of writing before the setters run in an order of their own.
    const Value fill = isKeyed ? coder.decode(fillColorKey) : coder.decode();
    const Value controllerVisible = isKeyed ? coder.decode(controllerVisibleKey) : coder.decode();
    const Value preserves = isKeyed ? coder.decode(preservesAspectRatioKey) : coder.decode();
    const Value movie = isKeyed ? coder.decode(movieKey, movies) : coder.decode({}, movies);
    const Value editable = isKeyed ? coder.decode(editableKey) : coder.decode();
    setFillColor(fill.as<ZKColor>());
    setControllerVisible(controllerVisible.boolValue());
    setPreservesAspectRatio(preserves.boolValue());
    setMovie(movie.object<LVMovie>());
    // Has to follow setMovie: editability is kept in the movie, and before there is one the value
    // would be dropped.
    setEditable(editable.boolValue());
    return true;
}

const KeyTable& LVMovieView::keyTable() const
{
    using View = LVMovieView;
    // Built on the first call and shared by all movie views, so each accessor takes its view as an
    // argument and must not capture this.
    static const KeyTable table(&ZKView::keyTable(),
        {
            {"movie",
                [](ZKObject& view) {
                    const auto& movie = static_cast<View&>(view).movie();
                    return movie ? Value(std::static_pointer_cast<ZKObject>(movie)) : Value();
                },
                [](ZKObject& view, const Value& value) { static_cast<View&>(view).setMovie(value.object<LVMovie>()); }},
            {"fillColor",
                [](ZKObject& view) {
                    const auto& color = static_cast<View&>(view).fillColor();
                    return color ? Value(*color) : Value();
                },
                [](ZKObject& view, const Value& value) { static_cast<View&>(view).setFillColor(value.as<ZKColor>()); }},
            key("controllerVisible", &View::isControllerVisible, &View::setControllerVisible),
            key("preservesAspectRatio", &View::preservesAspectRatio, &View::setPreservesAspectRatio),
            key("editable", &View::isEditable, &View::setEditable),
        },
        {
            action("play:", &View::play),
            action("playBackward:", &View::playBackward),
            action("pause:", &View::pause),
            action("gotoBeginning:", &View::gotoBeginning),
            action("gotoEnd:", &View::gotoEnd),
            action("gotoNextSelectionPoint:", &View::gotoNextSelectionPoint),
            action("gotoPreviousSelectionPoint:", &View::gotoPreviousSelectionPoint),
            action("gotoPosterFrame:", &View::gotoPosterFrame),
            action("stepForward:", &View::stepForward),
            action("stepBackward:", &View::stepBackward),
            action("toggleLoops:", &View::toggleLoops),
            action("zoomIn:", &View::zoomIn),
            action("zoomOut:", &View::zoomOut),
            action("showAll:", &View::showAll),
            action("selectAll:", &View::selectAll),
            action("selectNone:", &View::selectNone),
            action("cut:", &View::cut),
            action("copy:", &View::copy),
            action("paste:", &View::paste),
            action("delete:", &View::delete_),
            action("add:", &View::add),
            action("addScaled:", &View::addScaled),
            action("replace:", &View::replace),
            action("trim:", &View::trim),
            action("drop:", &View::drop),
            action("showCustomButton:", &View::showCustomButton),
        });
    return table;
}

std::vector<std::string> LVMovieView::exposedBindings() const
{
    auto bindings = ZKView::exposedBindings();
    // "editable" is left out although the key table has it: the value lives in the movie, and
    // setEditable announces no change of the key.
    for (std::string_view name : {"movie", "controllerVisible", "preservesAspectRatio", "fillColor"})
        bindings.emplace_back(name);
    return bindings;
}

// Changes one bit and leaves the rest: clearing ScrollsX (0x80) in 0x180 leaves 0x100, with
// ScrollsY still set. It neither redraws nor chooses a renderer, which is left to the caller.
void LVMovieView::setFlag(Flag flag, bool isSet)
{
    _viewFlags = isSet ? _viewFlags | flag : _viewFlags & ~std::uint64_t(flag);
}

void LVMovieView::setMovie(const std::shared_ptr<LVMovie>& movie)
{
    if (movie == _movie)
        return;
    // Made after the test above, so that setting the same movie again announces nothing, and kept
    // until the method returns, so that it spans the whole swap.
    const ChangingKey change(*this, "movie");
    // The undo records of this view were made for the movie that is leaving and must not be
    // applied to the next one.
    if (const auto undoManager = this->undoManager())
        undoManager->removeAllActionsWithTarget(this);
    if (_movie) {
        // Subscriptions end before the detaching and the stop, so that notifications these set off
        // can't call back into a view that is half swapped.
        _observations->movie.clear();
        _observations->rendererTriggers.clear();
        detachFromMovie();
        if (movie && _movie->isPlaying())
            _movie->stop();
        // Window tracking depends on having a movie, not on which one: going from one movie to
        // another keeps it, and only a change from or to null switches it.
        if (!movie)
            registerWindowNotifications(false);
    } else if (movie) {
        registerWindowNotifications(true);
    }
    // Everything from here on works with the new movie. The steps outside the tests for one run
    // for null too, so that renderer, layout and opacity follow its removal.
    _movie = movie;
    _syncViewProxyWithMovieProxy();
    if (_movie) {
        observeMovie();
        _attachToMediaHelper();
        _attachToMovieController();
    }
    _updateRenderer();
    updateFrame();
    if (_bar)
        _bar->setMovie(_movie);
    if (_movie && _bar)
        _applyControllerButtonVisibilitySettings();
    _updateMovieIsOpaque();
}

void LVMovieView::observeMovie()
{
    auto& center = ZKNotificationCenter::defaultCenter();
    // Listens to this movie alone and files the subscription under _observations->movie, so that
    // setMovie can end all of them with one clear.
    const auto on = [&](std::string_view name, std::function<void()> handler) {
        _observations->movie.push_back(
            center.addObserver(name, _movie, [handler = std::move(handler)](const ZKNotification&) { handler(); }));
    };
    on(LVMovieEditedNotification, [this] { updateFrame(); });
    on(LVMovieBoxIsOpaqueDidChangeNotification, [this] { _updateMovieIsOpaque(); });
    on(LVMovieControllerDidChangeNotification, [this] {
        _attachToMovieController();
        updateFrame();
    });
    // Proxies are synchronized before the helper is attached, as in setMovie.
    on(LVMovieMediaHelperDidChangeNotification, [this] {
        _syncViewProxyWithMovieProxy();
        _attachToMediaHelper();
    });
    on(LVMovieNaturalSizeDidChangeNotification, [this] { updateFrame(); });
}

// Cuts the links from the view's helpers to the movie but leaves _movie itself in place; setMovie
// and the destructor replace or clear it afterwards.
void LVMovieView::detachFromMovie()
{
    if (_counterpart)
        _counterpart->showMovie(nullptr);
    // The cast gives null for a missing renderer as well as for one of another kind, so one test
    // covers both.
    if (auto* penCanvas = dynamic_cast<LVMoviePenCanvasRendererView*>(_renderer.get()))
        penCanvas->setMovie(nullptr);
    _removeLVPalcastManagerImageConsumerIfRequired();
    removeRendererConsumer(true);
}

void LVMovieView::setDelegate(const std::shared_ptr<LVMovieViewDelegate>& delegate)
{
    _delegate = delegate;
    // Frames reach the delegate through a helper on the renderer, so a change of delegate has to
    // be passed on there too.
    _applyDelegateHelperToRenderer();
}

void LVMovieView::setFillColor(const std::optional<ZKColor>& color)
{
    if (color == _fillColor)
        return;
    const ChangingKey change(*this, "fillColor");
    _fillColor = color;
    // Of the renderers, only this one is handed the colour here; drawRect reads _fillColor itself,
    // hence the redraw below.
    if (auto* penCanvas = dynamic_cast<LVMoviePenCanvasRendererView*>(_renderer.get()))
        penCanvas->setMovieBackgroundColor(_fillColor);
    setNeedsDisplay();
}

void LVMovieView::setPreservesAspectRatio(bool preserves)
{
    if (preserves == _preservesAspectRatio)
        return;
    const ChangingKey change(*this, "preservesAspectRatio");
    _preservesAspectRatio = preserves;
    updateFrame();
}

void LVMovieView::setControllerVisible(bool isVisible)
{
    if (isVisible == _controllerVisible)
        return;
    const ChangingKey change(*this, "controllerVisible");
    _controllerVisible = isVisible;
    if (_counterpart)
        _counterpart->setControllerVisible(isVisible);
    updateFrame();
}

bool LVMovieView::isEditable() const { return _movie && _movie->editable(); }

void LVMovieView::setEditable(bool isEditable)
{
    // Without a movie the request is dropped, not remembered for the next one.
    if (_movie)
        _movie->setEditable(isEditable);
}

std::string LVMovieView::description() const
{
    return formatString("<%@: %p frame = %@, movie = %@>", className(), this, ZKStringFromRect(frame()),
        _movie ? _movie->description() : std::string("(null)"));
}

bool LVMovieView::isOpaque() const
{
    if (layer())
        return ZKView::isOpaque();
    // drawRect paints with this colour, so a missing or translucent one lets what lies behind show
    // through and has to answer false.
    return _fillColor && _fillColor->isOpaque();
}

// Keeps a copy of the movie's attribute in the MovieIsOpaque bit, where _movieIsOpaque() reads it.
// No movie counts as not opaque, and only a real change costs a redraw.
void LVMovieView::_updateMovieIsOpaque()
{
    const bool isOpaque = _movie && _movie->attributeForKey(LVMovieVisualMovieBoxIsOpaqueAttribute).boolValue();
    if (isOpaque != _movieIsOpaque()) {
        setFlag(MovieIsOpaque, isOpaque);
        setNeedsDisplay();
    }
}

void LVMovieView::viewDidHide()
{
    if (_movie)
        _movie->setActiveAndVisible(false);
    ZKCursor::arrowCursor().set();
}

void LVMovieView::viewDidUnhide()
{
    if (_movie)
        _movie->setActiveAndVisible(true);
}

// Lets go of the window being left. viewDidMoveToWindow then registers with the new one, or with
// none if the view was only taken out.
void LVMovieView::viewWillMoveToWindow(ZKWindow*)
{
    setDragHighlight(false);
    _observations->windowGeometry.clear();
    if (_movie)
        registerWindowNotifications(false);
}

void LVMovieView::viewDidMoveToWindow()
{
    if (!window())
        return;
    // Catches up for a movie that was set before the view had a window, when
    // registerWindowNotifications could do nothing.
    if (_movie)
        registerWindowNotifications(true);
    auto& center = ZKNotificationCenter::defaultCenter();
    auto push = [this](const ZKNotification&) { _updateServerGeometry(); };
    _observations->windowGeometry = subscriptions(center.addObserver(ZKWindowDidMoveNotification, window(), push),
        center.addObserver(ZKWindowDidResizeNotification, window(), push));
    // A bar over the picture shows as the pointer moves.
    if (isControllerOverPicture())
        window()->setAcceptsMouseMovedEvents(true);
}

void LVMovieView::registerWindowNotifications(bool registers)
{
    // Clearing first means that a repeated call replaces the subscriptions, so each window event
    // is handled once.
    _observations->windowKeyAndMain.clear();
    if (!registers || !window())
        return;
    auto& center = ZKNotificationCenter::defaultCenter();
    auto changed = [this](const ZKNotification&) { windowDidChangeMainOrKey(); };
    for (std::string_view name : {ZKWindowDidBecomeKeyNotification, ZKWindowDidResignKeyNotification,
             ZKWindowDidBecomeMainNotification, ZKWindowDidResignMainNotification})
        _observations->windowKeyAndMain.push_back(center.addObserver(name, window(), changed));
}

void LVMovieView::windowDidChangeMainOrKey()
{
    if (!_movie || !window())
        return;
    // Only the legacy engine's own controllers are told; the standard bar needs no telling.
    const auto type = _movie->controllerType();
    if (auto* engine = engineOf(*_movie); engine && type && *type != LVMovieVantrelControllerType)
        engine->_setControllerActive(window()->isKeyWindow() || window()->isMainWindow());
    setNeedsDisplay();
    if (_bar)
        _bar->setNeedsDisplay();
}

// The enabling bit is asked again here because enableFocusRing(false) leaves DrawsFocusRing as it
// was.
bool LVMovieView::shouldDrawFocusRing() const { return focusRingEnabled() && (_viewFlags & DrawsFocusRing); }

void LVMovieView::_setDrawFocusRing(bool draws)
{
    // A ring asked for while rings are disabled isn't remembered; once they are enabled, this has
    // to be called again.
    const bool isDrawn = draws && focusRingEnabled();
    setFlag(DrawsFocusRing, isDrawn);
    setFocusRingType(isDrawn ? ZKFocusRingType::Exterior : ZKFocusRingType::None);
}

void LVMovieView::drawRect(const DWRect& dirtyRect)
{
    // The Printing bit stays set for the whole document, and the screen may be redrawn meanwhile,
    // so the target is checked as well.
    if (isPrinting() && !currentGraphicsContext().isDrawingToScreen())
        return drawForPrinting(dirtyRect);
    DWContext& port = currentGraphicsPort();
    if (_fillColor && _fillColor->alpha > 0) {
        port.setFillColor(*_fillColor);
        if (rendererKind() == RendererKind::PenCanvas) {
            // The engine draws the picture into the window itself, so only the strips around it are painted:
            // above, right, left and below it, each cut from what the ones before left, so that no corner is
            // painted twice, which a colour that isn't opaque would show.
            DWRect rest = bounds();
            const DWRect picture = _renderer->frame();
            const auto paint = [&](const DWRect& strip) {
                // Phrased so that a NaN size is refused along with zero and negative ones, since
                // NaN > 0 is false.
                if (!(strip.width() > 0 && strip.height() > 0))
                    return;
                // Cut to the dirty area after the rounding, so that the fill stays within what was
                // asked for.
                const DWRect painted = strip.integral().intersection(dirtyRect);
                if (!painted.isEmpty())
                    port.fillRect(painted);
            };
            // For bounds of 400 by 300 and a picture from (50, 40) to (350, 260), the strips as x,
            // y, width, height are 0, 260, 400, 40 above; 350, 0, 50, 260 right; 0, 0, 50, 260
            // left; and 50, 0, 300, 40 below.
            paint({rest.minX(), picture.maxY(), rest.width(), rest.maxY() - picture.maxY()});
            // The clamps matter when the picture reaches past the bounds: with its top at 350 in a
            // view 300 high, the strip above is -50 high and skipped, and rest keeps its 300.
            rest.size.height = std::clamp(picture.maxY() - rest.minY(), 0.0, rest.height());
            paint({picture.maxX(), rest.minY(), rest.maxX() - picture.maxX(), rest.height()});
            rest.size.width = std::clamp(picture.maxX() - rest.minX(), 0.0, rest.width());
            paint({rest.minX(), rest.minY(), picture.minX() - rest.minX(), rest.height()});
            const double left = std::clamp(picture.minX() - rest.minX(), 0.0, rest.width());
            rest.origin.x += left;
            rest.size.width -= left;
            paint({rest.minX(), rest.minY(), rest.width(), picture.minY() - rest.minY()});
        } else {
            port.setBlendMode(DWBlendMode::Normal);
            // With another renderer, or none, the picture's place is filled too.
            port.fillRect(dirtyRect);
        }
    }
    if (shouldDrawFocusRing() && !inLiveResize()) {
        // Puts the port's state back at the end of the block, so that the focus ring mode doesn't
        // affect later drawing.
        const DWContext::SavedState saved(port);
        port.setDrawsFocusRings(true);
        port.fillRect(movieBounds());
    }
}

std::uint32_t LVMovieView::surfaceID() const
{
    // Static, so the warning is logged once for the whole process and names the class of the first
    // view that was asked.
    static std::once_flag warned;
    std::call_once(warned, [&] { warnObsolete("surfaceID", className()); });
    return 0;
}

std::uint32_t LVMovieView::windowID() const
{
    static std::once_flag warned;
    std::call_once(warned, [&] { warnObsolete("windowID", className()); });
    return 0;
}

void LVMovieView::showCustomButton(const std::shared_ptr<ZKObject>&)
{
    static std::once_flag warned;
    std::call_once(warned, [&] { warnObsolete("showCustomButton:", className()); });
    // Outside the call_once, so the button is shown on every call, not just the first.
    setCustomButtonVisible(true);
}

Value LVMovieView::accessibilityAttributeValue(std::string_view attribute) const
{
    if (attribute == ZKAccessibilityTitleAttribute)
        return LVLocalizedStringFromKey("lvMovieViewAccessibilityMovie");
    if (attribute == ZKAccessibilityRoleAttribute)
        return std::string(ZKAccessibilityImageRole);
    if (attribute == ZKAccessibilityFocusedAttribute)
        return false;
    // Any other attribute gets an empty Value, without asking the base class.
    return {};
}

} // namespace lumavex
