#pragma once

#include <lumavex/RenderingViews/RendererViewHost.h>
#include <lumavex/backends/legacy/LVMovieControllerView.h>
#include <lumavex/movie/LVMovieViewCounterpart.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/graphics/SBImage.h>
#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/platform/ui/ZKPasteboard.h>
#include <lumavex/platform/ui/ZKUserInterfaceValidations.h>
#include <lumavex/protocol/WireTypes.h>
#include <lumavex/render/LVImageConsumer.h>
#include <lumavex/render/LVPalcastManagerImageConsumer.h>

#include <mutex>

namespace lumavex {

class LVMovie;
class LVMovieUndoOperation;
class ZKMenu;
class ZKTimer;
class ZKWindow;

inline constexpr std::string_view LumavexErrorException = "LumavexErrorException";
inline constexpr std::string_view LumavexErrorValue = "LumavexErrorValue";

/// A failed edit command, with the engine's status.
class LVMovieEditException final : public ZKException {
public:
    explicit LVMovieEditException(Errstat status);
    [[nodiscard]] Errstat status() const { return _status; }

private:
    Errstat _status;
};

class LVMovieView;

/// Whoever wants a say in what a movie view does. Each member that is set is asked first; a handler that answers
/// true has handled the event, and the view does nothing more with it. Held weakly.
struct LVMovieViewDelegate {
    using EventHandler = std::function<bool(LVMovieView&, const ZKEvent&)>;

    /// Called on the renderers' threads, with the frame about to be shown: the image to show instead, or null.
    std::function<SBImageRef(LVMovieView&, const SBImageRef&)> viewWillDisplayImage;
    EventHandler handleEventDelegate;
    EventHandler mouseDownDelegate;
    EventHandler mouseDraggedDelegate;
    EventHandler mouseUpDelegate;
    EventHandler mouseMovedDelegate;
    EventHandler mouseEnteredDelegate;
    EventHandler mouseExitedDelegate;
    EventHandler otherMouseDownDelegate;
    EventHandler otherMouseDraggedDelegate;
    EventHandler otherMouseUpDelegate;
    EventHandler scrollWheelDelegate;
    EventHandler keyDownDelegate;
    EventHandler keyUpDelegate;
    std::function<bool(LVMovieView&)> becomeFirstResponderDelegate;
    std::function<bool(LVMovieView&)> resignFirstResponderDelegate;
    std::function<std::shared_ptr<ZKMenu>(LVMovieView&, const ZKEvent&)> menuForEventDelegate;
};

/// Hands each frame of a movie view's renderer to the view's delegate. The renderers hold it on their own
/// threads, so it keeps the view and the delegate only weakly, and lets the main thread drop what it holds.
class LVMovieViewFrameAlteration final : public LVImageConsumerDelegateHelper {
public:
    void setParties(std::weak_ptr<LVMovieView> view, std::weak_ptr<LVMovieViewDelegate> delegate);
    void forgetLastImage();
    [[nodiscard]] SBImageRef lastImage() const;

    [[nodiscard]] std::shared_ptr<const SBImage> _alteredImageForImage(
        const std::shared_ptr<const SBImage>& image) override;

private:
    mutable std::mutex _mutex;
    std::weak_ptr<LVMovieView> _view;
    std::weak_ptr<LVMovieViewDelegate> _delegate;
    SBImageRef _lastImage;
};

/// The view that shows one movie in a window, with a controller bar under the picture, and turns the user's
/// mouse, keys, menus, drags and edits into movie operations. It chooses one renderer view for the movie and
/// swaps it when the movie or the view's own settings call for another. For the main thread only.
///
/// It has the observable keys "movie", "fillColor", "controllerVisible" and "preservesAspectRatio", and archives
/// those with the movie's editability, but never its renderer or its bar.
class LVMovieView : public ZKView,
                    public RendererViewHost,
                    public LVControllerBarHost,
                    public ZKUserInterfaceValidations {
public:
    /// The bits of `viewFlags`.
    enum Flag : std::uint64_t {
        AllowsPenCanvas = 0x1,
        ForcedToPenCanvas = 0x2,
        DrawsSynchronously = 0x4,
        EdgecraftCompatibleColors = 0x8,
        Printing = 0x10,
        FocusRingEnabled = 0x20,
        DrawsFocusRing = 0x40,
        ScrollsX = 0x80,
        ScrollsY = 0x100,
        ScrollsZ = 0x200,
        MovieIsOpaque = 0x400,
    };
    /// The renderer views that it can host.
    enum class RendererKind { None, Layer, Drawing, Surface, PenCanvas };
    /// Where the last mouse-down fell.
    enum class MouseDownTarget : std::uint32_t { Nowhere = 0, ControllerBar = 1, Movie = 2 };

    /// Black, with the controller showing.
    explicit LVMovieView(const DWRect& frame = {});
    ~LVMovieView() override;

    [[nodiscard]] static std::shared_ptr<LVMovieView> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;
    [[nodiscard]] bool archivesSubview(const ZKView& view) const override;

    // The movie and how it is shown

    [[nodiscard]] const std::shared_ptr<LVMovie>& movie() const { return _movie; }
    /// Stops the movie that it replaces if that is playing, unless the new one is null.
    void setMovie(const std::shared_ptr<LVMovie>& movie);
    [[nodiscard]] std::shared_ptr<LVMovieViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<LVMovieViewDelegate>& delegate);
    /// Painted where the picture isn't; nothing paints nothing.
    [[nodiscard]] const std::optional<ZKColor>& fillColor() const { return _fillColor; }
    void setFillColor(const std::optional<ZKColor>& color);
    [[nodiscard]] bool preservesAspectRatio() const { return _preservesAspectRatio; }
    void setPreservesAspectRatio(bool preserves);
    [[nodiscard]] bool isControllerVisible() const { return _controllerVisible; }
    void setControllerVisible(bool isVisible);
    /// The movie's; false without one.
    [[nodiscard]] bool isEditable() const;
    void setEditable(bool isEditable);

    [[nodiscard]] std::uint64_t viewFlags() const { return _viewFlags; }
    [[nodiscard]] std::string description() const override;
    [[nodiscard]] bool isOpaque() const override;
    [[nodiscard]] bool _movieIsOpaque() const override { return _viewFlags & MovieIsOpaque; }
    [[nodiscard]] bool isPrinting() const override { return _viewFlags & Printing; }
    [[nodiscard]] bool mouseDownCanMoveWindow() const override { return false; }

    // Focus ring, which is off until it is enabled

    [[nodiscard]] ZKFocusRingType defaultFocusRingType() const override { return ZKFocusRingType::None; }
    [[nodiscard]] bool focusRingEnabled() const { return _viewFlags & FocusRingEnabled; }
    void enableFocusRing(bool isEnabled) { setFlag(FocusRingEnabled, isEnabled); }
    [[nodiscard]] bool shouldDrawFocusRing() const override;
    void _setDrawFocusRing(bool draws);

    // The renderer

    [[nodiscard]] const std::shared_ptr<ZKView>& _rendererView() const { return _renderer; }
    [[nodiscard]] bool imagingModeAllowsPenCanvas() const { return _viewFlags & AllowsPenCanvas; }
    void setImagingModeAllowsPenCanvas(bool allows) { setRendererFlag(AllowsPenCanvas, allows); }
    [[nodiscard]] bool imagingModeForcedToPenCanvas() const { return _viewFlags & ForcedToPenCanvas; }
    void setImagingModeForcedToPenCanvas(bool forced) { setRendererFlag(ForcedToPenCanvas, forced); }
    [[nodiscard]] bool drawSynchronously() const { return _viewFlags & DrawsSynchronously; }
    void setDrawSynchronously(bool draws) { setRendererFlag(DrawsSynchronously, draws); }
    [[nodiscard]] bool drawWithDWImage() const { return drawSynchronously(); }
    void setDrawWithDWImage(bool draws) { setDrawSynchronously(draws); }
    void setImagingModeAllowsVisualContext(bool allows) { setImagingModeForcedToPenCanvas(!allows); }
    void setImagingModeForcedToVisualContext(bool forced) { setImagingModeAllowsPenCanvas(!forced); }
    [[nodiscard]] bool drawsWithEdgecraftCompatibleColors() const { return _viewFlags & EdgecraftCompatibleColors; }
    void setDrawsWithEdgecraftCompatibleColors(bool draws);
    void setLayer(std::shared_ptr<RZLayer> layer) override;
    /// Chooses the renderer again, and swaps it if another suits now.
    void _updateRenderer();
    /// Where a video call shares the movie's frames; null for none.
    void _setPalcastSharing(const std::shared_ptr<LVPalcastManagerImageConsumer::Delegate>& sharing);
    /// The renderers' link to the delegate's `viewWillDisplayImage`.
    [[nodiscard]] const std::shared_ptr<LVMovieViewFrameAlteration>& frameAlteration() const
    {
        return _frameAlteration;
    }

    // The controller bar and the layout

    [[nodiscard]] const std::shared_ptr<LVMovieControllerView>& movieControllerView() const { return _bar; }
    [[nodiscard]] float controllerBarHeight() const;
    /// In the view's own coordinates.
    [[nodiscard]] DWRect movieBounds() const;
    [[nodiscard]] DWRect movieControllerBounds() const;
    /// The size at which the view would show its movie whole, with the bar, within `room`. The picture
    /// keeps its own size, or half of it, where it can, since those are shown without general scaling:
    /// with the bar under it where both fit, else with the bar over its foot. Otherwise it is fitted to
    /// the room above the bar.
    [[nodiscard]] DWSize sizeFittingMovie(DWSize room) const;
    /// Whether the bar lies over the picture, where it shows while the pointer moves and for a moment after.
    [[nodiscard]] bool isControllerOverPicture() const { return pictureScaleUnderBar().has_value(); }
    void updateFrame();
    void viewDidEndLiveResize() override;

    [[nodiscard]] bool showsResizeIndicator() const { return isButtonVisible(LVControllerButtonResizeIndicator); }
    void setShowsResizeIndicator(bool shows) { setButtonVisible(LVControllerButtonResizeIndicator, shows); }
    [[nodiscard]] bool isBackButtonVisible() const { return isButtonVisible(LVControllerButtonBack); }
    void setBackButtonVisible(bool isVisible) { setButtonVisible(LVControllerButtonBack, isVisible); }
    [[nodiscard]] bool isCustomButtonVisible() const { return isButtonVisible(LVControllerButtonCustom); }
    void setCustomButtonVisible(bool isVisible) { setButtonVisible(LVControllerButtonCustom, isVisible); }
    [[nodiscard]] bool isHotSpotButtonVisible() const { return isButtonVisible(LVControllerButtonHotSpot); }
    void setHotSpotButtonVisible(bool isVisible) { setButtonVisible(LVControllerButtonHotSpot, isVisible); }
    [[nodiscard]] bool areStepButtonsVisible() const { return isButtonVisible(LVControllerButtonStep); }
    void setStepButtonsVisible(bool isVisible) { setButtonVisible(LVControllerButtonStep, isVisible); }
    [[nodiscard]] bool isTranslateButtonVisible() const { return isButtonVisible(LVControllerButtonTranslate); }
    void setTranslateButtonVisible(bool isVisible) { setButtonVisible(LVControllerButtonTranslate, isVisible); }
    [[nodiscard]] bool isVolumeButtonVisible() const { return isButtonVisible(LVControllerButtonVolume); }
    void setVolumeButtonVisible(bool isVisible) { setButtonVisible(LVControllerButtonVolume, isVisible); }
    [[nodiscard]] bool areZoomButtonsVisible() const { return isButtonVisible(LVControllerButtonZoom); }
    void setZoomButtonsVisible(bool isVisible) { setButtonVisible(LVControllerButtonZoom, isVisible); }
    /// With a bar, the bar's answer; without one, whether it was asked to be shown and never to be hidden.
    [[nodiscard]] bool isButtonVisible(std::int64_t button) const;
    /// Tells the bar if there is one, and remembers the request for bars to come.
    void setButtonVisible(std::int64_t button, bool isVisible);
    void hideButton(std::int64_t button) { setButtonVisible(button, false); }
    void showButton(std::int64_t button) { setButtonVisible(button, true); }
    void toggleButton(std::int64_t button) { setButtonVisible(button, !isButtonVisible(button)); }
    /// Obsolete.
    void showCustomButton(const std::shared_ptr<ZKObject>& sender = nullptr);

    // The view of a legacy movie in LumavexServer

    /// 0 unless the movie is the legacy engine's.
    [[nodiscard]] wire::Proxy serverViewProxy() const { return _counterpart ? _counterpart->proxy() : 0; }

    // Events

    bool handleEvent(const ZKEvent& event);
    bool handleKeyDown(const ZKEvent& event) { return handleEvent(event); }
    bool handleKeyUp(const ZKEvent& event) { return handleEvent(event); }
    void mouseDownSetup(const ZKEvent& event);
    [[nodiscard]] MouseDownTarget mouseDownTarget() const { return _mouseDownViewID; }
    void mouseDown(const ZKEvent& event) override;
    void mouseDragged(const ZKEvent& event) override;
    void mouseUp(const ZKEvent& event) override;
    void mouseMoved(const ZKEvent& event) override;
    void mouseEntered(const ZKEvent& event) override;
    void mouseExited(const ZKEvent& event) override;
    void otherMouseDown(const ZKEvent& event) override;
    void otherMouseDragged(const ZKEvent& event) override;
    void otherMouseUp(const ZKEvent& event) override;
    void scrollWheel(const ZKEvent& event) override;
    void keyDown(const ZKEvent& event) override;
    void keyUp(const ZKEvent& event) override;
    void flagsChanged(const ZKEvent& event) override { handleEvent(event); }
    void helpRequested(const ZKEvent& event) override { handleEvent(event); }
    bool performKeyEquivalent(const ZKEvent& event) override;
    void insertText(const std::string& text) override;
    void doCommandBySelector(std::string_view) override { }
    [[nodiscard]] bool scrollXEnabled() const { return _viewFlags & ScrollsX; }
    void setScrollXEnabled(bool isEnabled) { setFlag(ScrollsX, isEnabled); }
    [[nodiscard]] bool scrollYEnabled() const { return _viewFlags & ScrollsY; }
    void setScrollYEnabled(bool isEnabled) { setFlag(ScrollsY, isEnabled); }
    [[nodiscard]] bool scrollZEnabled() const { return _viewFlags & ScrollsZ; }
    void setScrollZEnabled(bool isEnabled) { setFlag(ScrollsZ, isEnabled); }
    [[nodiscard]] bool acceptsFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    [[nodiscard]] ZKView* hitTest(DWPoint point) override;
    void resetCursorRects() override;

    // Playback and editing commands, which take a sender that they don't look at

    void play(const std::shared_ptr<ZKObject>& = nullptr);
    void playBackward(const std::shared_ptr<ZKObject>& = nullptr);
    void pause(const std::shared_ptr<ZKObject>& = nullptr);
    void gotoBeginning(const std::shared_ptr<ZKObject>& = nullptr);
    void gotoEnd(const std::shared_ptr<ZKObject>& = nullptr);
    void gotoNextSelectionPoint(const std::shared_ptr<ZKObject>& = nullptr);
    void gotoPreviousSelectionPoint(const std::shared_ptr<ZKObject>& = nullptr);
    void gotoPosterFrame(const std::shared_ptr<ZKObject>& = nullptr);
    void stepForward(const std::shared_ptr<ZKObject>& = nullptr);
    void stepBackward(const std::shared_ptr<ZKObject>& = nullptr);
    void toggleLoops(const std::shared_ptr<ZKObject>& = nullptr);
    void zoomIn(const std::shared_ptr<ZKObject>& = nullptr);
    void zoomOut(const std::shared_ptr<ZKObject>& = nullptr);
    void showAll(const std::shared_ptr<ZKObject>& = nullptr);
    void selectAll(const std::shared_ptr<ZKObject>& = nullptr);
    void selectNone(const std::shared_ptr<ZKObject>& = nullptr);
    void cut(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("cut_")); }
    void copy(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("copy")); }
    void paste(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("pste")); }
    void delete_(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("delt")); }
    void add(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("add_")); }
    void addScaled(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("adsc")); }
    void replace(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("rplc")); }
    void trim(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("trim")); }
    void drop(const std::shared_ptr<ZKObject>& = nullptr) { doEditOperation(fourCC("drop")); }
    /// Raises LVMovieUneditableException on a view that isn't editable, and LumavexErrorException when the
    /// engine refuses; "undo" does nothing.
    void doEditOperation(Tetrakind command);
    /// What every undo record of the view calls to undo or redo.
    void restoreMovieEditState(const std::shared_ptr<LVMovieUndoOperation>& record);
    [[nodiscard]] bool validateUserInterfaceItem(const ZKValidatedUserInterfaceItem& item) override;
    [[nodiscard]] bool validateMenuItem(ZKMenuItem& item) override;

    // The picture on screen, printing and accessibility

    [[nodiscard]] std::shared_ptr<ZKImage> _currentFrameImage();
    void beginDocument() override { setFlag(Printing, true); }
    void endDocument() override { setFlag(Printing, false); }
    [[nodiscard]] bool accessibilityIsIgnored() const override { return false; }
    [[nodiscard]] Value accessibilityAttributeValue(std::string_view attribute) const override;
    /// Obsolete; 0.
    [[nodiscard]] std::uint32_t surfaceID() const;
    [[nodiscard]] std::uint32_t windowID() const;

    // Drag and drop, the pasteboard and the context menu

    ZKDragOperation draggingEntered(const ZKDraggingInfo& info) override;
    void draggingExited(const ZKDraggingInfo& info) override;
    bool performDragOperation(const ZKDraggingInfo& info) override;
    void dropMovie(const std::shared_ptr<LVMovie>& movie);
    void setDragHighlight(bool isHighlighted);
    [[nodiscard]] DWRect _dragHighlightOverlayPanelContentRect() const;
    [[nodiscard]] ZKDragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;
    [[nodiscard]] bool ignoreModifierKeysWhileDragging() const { return true; }
    void dragImageAt(const std::shared_ptr<ZKImage>& image, DWPoint origin, const ZKEvent& event,
        const std::shared_ptr<ZKPasteboard>& pasteboard, bool slidesBack) override;
    [[nodiscard]] std::shared_ptr<ZKImage> dragImage();
    /// The clip that a drag hands out: the selection, or the whole movie.
    [[nodiscard]] std::shared_ptr<LVMovie> dragMovie() const;
    [[nodiscard]] Value pasteboardProvideDataForType(std::string_view type);
    std::vector<std::string> namesOfPromisedFilesDroppedAtDestination(const ZKURL& directory) override;
    void draggedImageEndedAt(DWPoint screenPoint, ZKDragOperation operation) override;
    [[nodiscard]] std::shared_ptr<ZKMenu> menuForEvent(const ZKEvent& event) override;

    // Window tracking

    void viewWillMoveToWindow(ZKWindow* newWindow) override;
    void viewDidMoveToWindow() override;
    void viewDidHide() override;
    void viewDidUnhide() override;
    void renewGState() override;
    void drawRect(const DWRect& dirtyRect) override;

    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;

private:
    struct Observations;

    void commonInit();
    void setFlag(Flag flag, bool isSet);
    void setRendererFlag(Flag flag, bool isSet);
    void observeMovie();
    void observeRendererTriggers(bool observes);
    void registerWindowNotifications(bool registers);
    void windowDidChangeMainOrKey();
    void _updateMovieIsOpaque();
    void detachFromMovie();

    [[nodiscard]] RendererKind chosenRenderer() const;
    [[nodiscard]] RendererKind rendererKind() const;
    [[nodiscard]] LVImageConsumerVendor* rendererVendor() const;
    void _updateRendererToPreferredRendererViewClass();
    void _applyEdgecraftCompatibleColorsToRenderer();
    void _applyDelegateHelperToRenderer();
    /// Whether the renderer hands its frames to the delegate before it shows them.
    [[nodiscard]] bool _rendererAltersFrames() const;
    /// The frame as the renderer would show it, after the delegate's alterations.
    [[nodiscard]] std::shared_ptr<ZKImage> _imageAsShown(std::shared_ptr<ZKImage> image);
    void removeRendererConsumer(bool flush);
    void _addLVPalcastManagerImageConsumerIfRequired();
    void _removeLVPalcastManagerImageConsumerIfRequired();

    void _applyControllerButtonVisibilitySettings();
    [[nodiscard]] bool _controllerButtonVisibility(std::int64_t button) const;
    void setMovieSizeFromLayout(const DWRect& movieRect);
    /// The scale of the picture where the bar lies over it: a whole fraction of its own size that the
    /// view holds, but not with the bar beside it. Nothing where the bar has room of its own.
    [[nodiscard]] std::optional<double> pictureScaleUnderBar() const;
    /// Shows a bar that lies over the picture, and hides it again once the pointer has been still a while.
    void revealBarOverPicture();

    void _syncViewProxyWithMovieProxy();
    void _attachToMediaHelper();
    void _attachToMovieController();
    void _updateServerGeometry();
    void releaseServerView();

    void drawForPrinting(const DWRect& dirtyRect);
    /// Nothing without a movie.
    void withMovie(void (LVMovie::*operation)());
    /// Answers a pasteboard's requests for as long as the view lives.
    [[nodiscard]] static ZKPasteboard::Provider weaklyAnswering(LVMovieView* view);
    bool offerToDelegate(LVMovieViewDelegate::EventHandler LVMovieViewDelegate::* handler, const ZKEvent& event);

    std::shared_ptr<LVMovie> _movie;
    std::optional<ZKColor> _fillColor = ZKColor::black();
    bool _controllerVisible = false;
    bool _preservesAspectRatio = false;
    std::uint64_t _viewFlags = 0;
    std::weak_ptr<LVMovieViewDelegate> _delegate;
    /// The view's side in the engine of its movie, for an engine that draws in a process of its own.
    std::unique_ptr<LVMovieViewCounterpart> _counterpart;
    std::shared_ptr<ZKView> _renderer;
    std::shared_ptr<LVMovieControllerView> _bar;

    std::int64_t _buttonsForcedShown = 0;
    std::int64_t _buttonsForcedHidden = 0;
    MouseDownTarget _mouseDownViewID = MouseDownTarget::Nowhere;
    std::vector<ZKEvent> _eventList;
    /// The dead key and the key after it, while the text input composes them.
    std::vector<ZKEvent> _composing;
    std::weak_ptr<ZKPasteboard> _draggingPasteboard;
    std::shared_ptr<ZKMenu> _contextualMenu;
    std::shared_ptr<ZKWindow> _dragHighlightOverlayPanel;
    bool _needToSetMovieSizeWhenDoneLiveResizing = false;
    /// Hides a bar that lies over the picture; on the main thread, as all of the view's work.
    std::shared_ptr<ZKTimer> _barHiding;
    std::shared_ptr<LVPalcastManagerImageConsumer> _palcastConsumer;
    std::shared_ptr<LVPalcastManagerImageConsumer::Delegate> _palcastSharing;
    const std::shared_ptr<LVMovieViewFrameAlteration> _frameAlteration = std::make_shared<LVMovieViewFrameAlteration>();
    std::unique_ptr<Observations> _observations;
};

} // namespace lumavex
