#pragma once

#include <lumavex/platform/compositor/Autoresizing.h>
#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/platform/graphics/ZKGraphicsContext.h>
#include <lumavex/platform/ui/Decoding.h>
#include <lumavex/platform/ui/ZKAccessibility.h>
#include <lumavex/platform/ui/ZKCursor.h>
#include <lumavex/platform/ui/ZKDraggingInfo.h>
#include <lumavex/platform/ui/ZKResponder.h>
#include <lumavex/platform/ui/ZKTrackingArea.h>

namespace lumavex {

class RZLayer;
class ZKImage;
class ZKMenu;
struct RZBasicAnimation;
struct RZLayerDelegate;

inline constexpr std::string_view ZKViewFrameDidChangeNotification = "ZKViewFrameDidChangeNotification";
/// Not posted when the bounds only follow the frame.
inline constexpr std::string_view ZKViewBoundsDidChangeNotification = "ZKViewBoundsDidChangeNotification";

enum class ZKFocusRingType { Default, None, Exterior };

/// Whether the pointer is in a rectangle. Of the top and bottom edges, the one that is seen on top belongs to it.
[[nodiscard]] bool ZKMouseInRect(DWPoint point, const DWRect& rect, bool isFlipped);

/// What views and cells draw into. These raise ZKInternalInconsistencyException when nothing is being drawn.
[[nodiscard]] const ZKGraphicsContext& currentGraphicsContext();
[[nodiscard]] DWContext& currentGraphicsPort();

/// A rectangle of a window that draws itself and answers events. A view owns its subviews.
///
/// Views draw into their window's buffer, unless they have a layer. Layers lie over everything that has
/// none, so a view that should cover a layer needs a layer too. Window coordinates, also called base
/// coordinates, are points from the window's bottom left corner.
class ZKView : public ZKResponder, public ZKAccessibility {
public:
    explicit ZKView(const DWRect& frame = {});
    ~ZKView() override;

    // The hierarchy. Subviews are listed from back to front, and leave any other superview when they are added.

    [[nodiscard]] ZKWindow* window() const { return _window; }
    [[nodiscard]] ZKView* superview() const { return _superview; }
    [[nodiscard]] const std::vector<std::shared_ptr<ZKView>>& subviews() const { return _subviews; }
    /// True of the view itself too.
    [[nodiscard]] bool isDescendantOf(const ZKView* view) const;
    void addSubview(std::shared_ptr<ZKView> view) { insertSubview(std::move(view), SIZE_MAX); }
    /// An index past the end adds in front. Raises ZKInvalidArgumentException for this view or one that holds it.
    void insertSubview(std::shared_ptr<ZKView> view, std::size_t index);
    virtual void replaceSubview(const std::shared_ptr<ZKView>& oldView, const std::shared_ptr<ZKView>& newView);
    void removeFromSuperview();
    void removeFromSuperviewWithoutNeedingDisplay();
    /// Visits this view and all below it, each before its subviews.
    void forEachView(const std::function<void(ZKView&)>& visit);

    [[nodiscard]] bool isHidden() const { return _isHidden; }
    [[nodiscard]] bool isHiddenOrHasHiddenAncestor() const;
    void setHidden(bool isHidden);

    // What subclasses are told.

    virtual void viewWillMoveToSuperview(ZKView* /*newSuperview*/) { }
    virtual void viewDidMoveToSuperview() { }
    virtual void viewWillMoveToWindow(ZKWindow* /*newWindow*/) { }
    virtual void viewDidMoveToWindow() { }
    virtual void viewDidHide() { }
    virtual void viewDidUnhide() { }
    virtual void windowWillOrderOnScreen() { }
    virtual void windowDidOrderOffScreen() { }
    virtual void viewDidEndLiveResize() { }
    /// The view's place in its window has changed, through its own geometry or an ancestor's.
    virtual void renewGState() { }

    // Geometry. The frame is in the superview's coordinates, and the bounds are in the view's own.

    [[nodiscard]] const DWRect& frame() const { return _frame; }
    void setFrame(const DWRect& frame);
    virtual void setFrameOrigin(DWPoint origin);
    virtual void setFrameSize(DWSize size);
    /// In degrees, anticlockwise about the frame's origin.
    void setFrameRotation(double degrees);
    [[nodiscard]] DWRect bounds() const;
    virtual void setBoundsOrigin(DWPoint origin);
    /// Scales the contents, from then on. An empty size is ignored.
    virtual void setBoundsSize(DWSize size);
    /// Whether y grows downwards.
    [[nodiscard]] virtual bool isFlipped() const { return false; }
    [[nodiscard]] bool isRotatedFromBase() const;
    [[nodiscard]] bool isRotatedOrScaledFromBase() const;
    /// The part of the bounds that no ancestor cuts off.
    [[nodiscard]] DWRect visibleRect() const;
    /// The rectangle with its origin and size rounded to device pixels.
    [[nodiscard]] DWRect centerScanRect(const DWRect& rect) const;
    [[nodiscard]] bool inLiveResize() const;

    /// For a point, a size or a rectangle. A null view stands for window coordinates.
    template <class Geometry>
    [[nodiscard]] Geometry convertToView(const Geometry& geometry, const ZKView* view) const
    {
        return converted(geometry, transformBetween(this, view));
    }
    template <class Geometry>
    [[nodiscard]] Geometry convertFromView(const Geometry& geometry, const ZKView* view) const
    {
        return converted(geometry, transformBetween(view, this));
    }
    [[nodiscard]] DWPoint locationOfEvent(const ZKEvent& event) const;

    /// Bits of AutoresizingMask.
    void setAutoresizingMask(unsigned mask) { _autoresizingMask = mask; }
    virtual void resizeSubviewsWithOldSize(DWSize oldSize);
    virtual void resizeWithOldSuperviewSize(DWSize oldSize);

    // Drawing, which happens on a later pass of the main run loop.

    /// Draws into the current graphics context, which is clipped to `dirtyRect`.
    virtual void drawRect(const DWRect& /*dirtyRect*/) { }
    /// The last chance for layout. An override calls this one, which tells the subviews.
    virtual void viewWillDraw();
    /// Whether `drawRect` covers all of the bounds with opaque colour.
    [[nodiscard]] virtual bool isOpaque() const { return false; }
    [[nodiscard]] virtual bool wantsDefaultClipping() const { return true; }
    [[nodiscard]] bool needsDisplay() const { return _needsDisplay; }
    void setNeedsDisplay() { setNeedsDisplayInRect(bounds()); }
    void setNeedsDisplayInRect(const DWRect& rect);
    /// A part of the view as the screen would show it, with its subviews and layers. It needs no window.
    [[nodiscard]] DWImageRef imageOfRect(const DWRect& rect, double scale = 1);

    /// A first responder whose type isn't None may draw a ring a little outside its bounds.
    [[nodiscard]] ZKFocusRingType focusRingType() const { return _focusRingType; }
    void setFocusRingType(ZKFocusRingType type) { _focusRingType = type; }
    [[nodiscard]] virtual ZKFocusRingType defaultFocusRingType() const { return ZKFocusRingType::Exterior; }
    void setKeyboardFocusRingNeedsDisplayInRect(const DWRect& rect);
    /// Whether this is the first responder of the key window.
    [[nodiscard]] bool hasKeyboardFocus() const;

    /// Prints a part of the view on one page of its size, between `beginDocument` and `endDocument`.
    [[nodiscard]] Data dataWithPDFInsideRect(const DWRect& rect);
    virtual void beginDocument() { }
    virtual void endDocument() { }

    // Layers. A view has one when it wants one, or its superview has one.

    [[nodiscard]] const std::shared_ptr<RZLayer>& layer() const { return _layer; }
    [[nodiscard]] bool wantsLayer() const { return _wantsLayer; }
    void setWantsLayer(bool wantsLayer);
    /// Called with the result of `makeBackingLayer`, which the view draws into and lays out. Any other layer
    /// is hosted: the view only keeps it in place.
    virtual void setLayer(std::shared_ptr<RZLayer> layer);
    [[nodiscard]] virtual std::shared_ptr<RZLayer> makeBackingLayer();
    virtual void layoutSublayersOfLayer(RZLayer& /*backingLayer*/) { }

    /// Takes a key to a value gradually if `defaultAnimationForKey` says how, and else at once.
    void animateValue(const Value& value, std::string_view key);
    [[nodiscard]] virtual std::optional<RZBasicAnimation> defaultAnimationForKey(std::string_view key) const;

    // Events.

    [[nodiscard]] ZKResponder* nextResponder() const override;
    /// The deepest view at a point in the superview's coordinates, or null.
    [[nodiscard]] virtual ZKView* hitTest(DWPoint point);
    [[nodiscard]] virtual bool takesFocusWhenClicked() const { return acceptsFirstResponder(); }
    [[nodiscard]] virtual bool mouseDownCanMoveWindow() const { return !isOpaque(); }
    /// The window offers each view that is in sight the keys that are pressed with Command, and those that
    /// the first responder passes up. An override need not ask the subviews.
    virtual bool performKeyEquivalent(const ZKEvent&) { return false; }

    /// Shows the context menu, if there is one.
    void rightMouseDown(const ZKEvent& event) override;
    [[nodiscard]] virtual std::shared_ptr<ZKMenu> menuForEvent(const ZKEvent&) { return _menu; }
    void setMenu(std::shared_ptr<ZKMenu> menu) { _menu = std::move(menu); }

    [[nodiscard]] const std::vector<std::shared_ptr<const ZKTrackingArea>>& trackingAreas() const
    {
        return _trackingAreas;
    }
    void addTrackingArea(std::shared_ptr<const ZKTrackingArea> area) { _trackingAreas.push_back(std::move(area)); }
    void removeTrackingArea(const std::shared_ptr<const ZKTrackingArea>& area) { std::erase(_trackingAreas, area); }
    /// Called when the view has come into a window, and after its geometry has changed there.
    virtual void updateTrackingAreas() { }

    /// The place to call `addCursorRect`; those added before are gone.
    virtual void resetCursorRects() { }
    void addCursorRect(const DWRect& rect, ZKCursor cursor) { _cursorRects.emplace_back(rect, cursor); }
    /// That of the nearest view from here up with a cursor rectangle at a point in window coordinates.
    [[nodiscard]] std::optional<ZKCursor> cursorAt(DWPoint location);

    // As the destination of a drag. One that has entered ends with an exit or, if it was wanted, a drop.

    [[nodiscard]] const std::vector<std::string>& registeredDraggedTypes() const { return _draggedTypes; }
    void registerForDraggedTypes(std::vector<std::string> types) { _draggedTypes = std::move(types); }
    virtual ZKDragOperation draggingEntered(const ZKDraggingInfo&) { return ZKDragOperation::None; }
    virtual void draggingExited(const ZKDraggingInfo&) { }
    virtual bool performDragOperation(const ZKDraggingInfo&) { return false; }

    // As the source of a drag.

    /// Drags what is on the pasteboard until the button goes up. The image, which may be null, starts with
    /// its bottom left corner at `origin`.
    virtual void dragImageAt(const std::shared_ptr<ZKImage>& image, DWPoint origin, const ZKEvent& event,
        const std::shared_ptr<ZKPasteboard>& pasteboard, bool slidesBack);
    /// Calls `dragImageAt` with a pasteboard that promises a file, which `namesOfPromisedFilesDroppedAtDestination`
    /// writes.
    void dragPromisedFilesOfTypes(
        const std::vector<std::string>& types, const DWRect& rect, bool slidesBack, const ZKEvent& event);
    /// Asked as the drag begins, for our own windows and for other programs'.
    [[nodiscard]] virtual ZKDragOperation draggingSourceOperationMaskForLocal(bool /*isLocal*/)
    {
        return ZKDragOperation::Copy;
    }
    virtual std::vector<std::string> namesOfPromisedFilesDroppedAtDestination(const ZKURL& /*directory*/) { return {}; }
    virtual void draggedImageEndedAt(DWPoint /*screenPoint*/, ZKDragOperation) { }

    // Archiving and keys.

    [[nodiscard]] static std::shared_ptr<ZKView> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    /// False for an archive that doesn't describe a sound view.
    [[nodiscard]] virtual bool decodeWithCoder(ZKDecoder& coder);
    /// Whether a subview goes into this view's archive. Those that a view makes for itself shouldn't.
    [[nodiscard]] virtual bool archivesSubview(const ZKView&) const { return true; }

    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override { return {std::string(ZKHiddenBinding)}; }

private:
    friend class WindowDisplay;
    friend class ZKWindow;

    /// What becomes of the views that have layers when a tree is drawn.
    enum class Rendering { SkipsLayers, IncludesLayers, Print };

    template <class Geometry>
    [[nodiscard]] static Geometry converted(const Geometry& geometry, const DWAffineTransform& transform)
    {
        if constexpr (std::same_as<Geometry, DWSize>)
            return transform.apply(DWRect({}, geometry)).size;
        else
            return transform.apply(geometry);
    }
    [[nodiscard]] static DWAffineTransform transformBetween(const ZKView* from, const ZKView* to);
    [[nodiscard]] DWAffineTransform transformToSuperview() const;
    [[nodiscard]] DWAffineTransform transformToWindow() const;

    void moveTo(ZKView* superview, ZKWindow* window, std::size_t index);
    void tellOfHiding(bool isHidden);
    void changeGeometry(std::string_view notification, const std::function<void()>& change);

    [[nodiscard]] DWRect drawingArea() const;
    void invalidate(const DWRect& rect);
    void invalidatePlaceInSuperview();
    void drawSelf(DWContext& context, ZKGraphicsContext::Destination destination);
    void drawTree(DWContext& context, Rendering rendering);
    void drawInSuperview(DWContext& context, Rendering rendering);
    void drawOffScreen(DWContext& context, const DWRect& rect, Rendering rendering);

    [[nodiscard]] ZKView* nearestViewWithLayer();
    void updateLayerBacking();
    void stackLayers();
    void addTopLayersTo(RZLayer& superlayer);
    void placeLayer();

    ZKWindow* _window = nullptr;
    ZKView* _superview = nullptr;
    std::vector<std::shared_ptr<ZKView>> _subviews;

    DWRect _frame;
    double _frameRotation = 0;
    DWPoint _boundsOrigin;
    /// The view's units to one of its superview's.
    DWSize _boundsScale {1, 1};
    unsigned _autoresizingMask = NotSizable;
    ZKFocusRingType _focusRingType = ZKFocusRingType::Default;
    bool _isHidden = false;
    bool _needsDisplay = true;

    bool _wantsLayer = false;
    bool _isAdoptingBackingLayer = false;
    std::shared_ptr<RZLayer> _layer;
    /// Null unless the layer is a backing layer.
    std::shared_ptr<RZLayerDelegate> _layerDelegate;
    std::map<std::string, Subscription, std::less<>> _animations;

    std::shared_ptr<ZKMenu> _menu;
    std::vector<std::shared_ptr<const ZKTrackingArea>> _trackingAreas;
    std::vector<std::pair<DWRect, ZKCursor>> _cursorRects;
    std::vector<std::string> _draggedTypes;
};

} // namespace lumavex
