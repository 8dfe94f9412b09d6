#pragma once

#include <lumavex/platform/compositor/Autoresizing.h>
#include <lumavex/platform/compositor/LayerSnapshot.h>
#include <lumavex/platform/compositor/RZConstraintLayoutManager.h>
#include <lumavex/platform/compositor/RZTransaction.h>
#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

class RZContext;
class RZLayer;

using RZLayerRef = std::shared_ptr<RZLayer>;

struct RZLayerDelegate {
    std::function<void(RZLayer&, DWContext&)> drawLayer;
    /// Takes the place of the layout manager.
    std::function<void(RZLayer&)> layoutSublayersOfLayer;
    /// Takes the place of the usual animation of a change; nothing makes the change at once.
    std::function<std::optional<RZBasicAnimation>(RZLayer&, std::string_view key)> actionForKey;
};

/// A rectangle of picture in a tree of them, which an RZContext composites. Lengths are in points, and y grows upwards.
///
/// A tree belongs to one thread: that of its context, once it has one. Changes reach the screen on the
/// next pass of that thread's run loop. Those to a layer that is on the screen are animated, as far as
/// RZBasicAnimation can and unless an RZTransaction says otherwise.
///
/// The properties that can be animated, "anchorPoint", "hidden" and "contents" can be observed by key, and
/// any other key stores a value of the caller's. A layer that is stored in that way isn't kept alive.
class RZLayer : public ZKObject {
public:
    RZLayer();
    ~RZLayer() override;

    [[nodiscard]] static RZLayerRef layer() { return std::make_shared<RZLayer>(); }

    [[nodiscard]] const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    [[nodiscard]] std::shared_ptr<RZLayerDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<RZLayerDelegate>& delegate) { _delegate = delegate; }

    // Geometry.

    /// The layer's own coordinates, which its sublayers are placed in.
    [[nodiscard]] DWRect bounds() const { return _properties.bounds; }
    void setBounds(const DWRect& bounds);
    /// Where the anchor point is in the superlayer.
    [[nodiscard]] DWPoint position() const { return _properties.position; }
    void setPosition(DWPoint position);
    /// In fractions of the bounds; at first the middle.
    [[nodiscard]] DWPoint anchorPoint() const { return _properties.anchorPoint; }
    void setAnchorPoint(DWPoint anchorPoint) { change(_properties.anchorPoint, anchorPoint, "anchorPoint"); }
    /// About the anchor point.
    [[nodiscard]] DWAffineTransform affineTransform() const { return _properties.transform; }
    void setAffineTransform(const DWAffineTransform& transform)
    {
        change(_properties.transform, transform, "transform");
    }
    /// The box around the layer in its superlayer. Setting it sets the position and the size of the bounds.
    [[nodiscard]] DWRect frame() const { return _properties.placement().apply(bounds()); }
    void setFrame(const DWRect& frame);
    /// Turns the direction of y inside the layer. Images and video still stand upright.
    [[nodiscard]] bool isGeometryFlipped() const { return _properties.isGeometryFlipped; }
    void setGeometryFlipped(bool isFlipped);
    /// Whether y grows downwards in this layer, through its own flipping or its superlayers'.
    [[nodiscard]] bool contentsAreFlipped() const;

    /// For a point or a rectangle. A null layer stands for the space that the root layer is placed in.
    template <class Geometry>
    [[nodiscard]] Geometry convertToLayer(const Geometry& geometry, const RZLayer* layer) const
    {
        return transformBetween(this, layer).apply(geometry);
    }
    template <class Geometry>
    [[nodiscard]] Geometry convertFromLayer(const Geometry& geometry, const RZLayer* layer) const
    {
        return transformBetween(layer, this).apply(geometry);
    }

    // The tree. Sublayers are listed from the bottom up, and leave any other superlayer when they are added.

    [[nodiscard]] RZLayerRef superlayer() const { return shared(_superlayer); }
    [[nodiscard]] const std::vector<RZLayerRef>& sublayers() const { return _sublayers; }
    void addSublayer(RZLayerRef layer) { insertSublayer(std::move(layer), SIZE_MAX); }
    /// An index past the end adds on top. Raises ZKInvalidArgumentException for this layer or one that holds it.
    void insertSublayer(RZLayerRef layer, std::size_t index);
    /// On top when `sibling` isn't a sublayer.
    void insertSublayerAbove(RZLayerRef layer, const RZLayer* sibling);
    void removeFromSuperlayer();
    /// A layer, placed and resized like a sublayer, whose alpha scales this layer and its sublayers.
    [[nodiscard]] const RZLayerRef& mask() const { return _mask; }
    void setMask(RZLayerRef mask);
    /// What shows the tree, or null.
    [[nodiscard]] RZContext* context() const;

    // Appearance.

    [[nodiscard]] bool isHidden() const { return _properties.isHidden; }
    void setHidden(bool isHidden) { change(_properties.isHidden, isHidden, "hidden"); }
    /// Of the layer and its sublayers as one picture.
    [[nodiscard]] double opacity() const { return _properties.opacity; }
    void setOpacity(double opacity) { change(_properties.opacity, opacity, "opacity"); }
    [[nodiscard]] DWColor backgroundColor() const { return _properties.backgroundColor; }
    void setBackgroundColor(const DWColor& color) { change(_properties.backgroundColor, color, "backgroundColor"); }
    /// Rounds the background, and the contents and sublayers too when the layer masks to its bounds.
    [[nodiscard]] double cornerRadius() const { return _properties.cornerRadius; }
    void setCornerRadius(double radius) { change(_properties.cornerRadius, radius, "cornerRadius"); }
    [[nodiscard]] bool masksToBounds() const { return _properties.masksToBounds; }
    void setMasksToBounds(bool masks) { change(_properties.masksToBounds, masks); }

    /// The layer and its sublayers cast a shadow once this is above 0. At first it is black, 3 points down, with
    /// radius 3.
    void setShadowOpacity(double opacity) { change(_properties.shadowOpacity, opacity); }
    void setShadowColor(const DWColor& color) { change(_properties.shadowColor, color); }
    void setShadowOffset(DWSize offset) { change(_properties.shadowOffset, offset); }
    void setShadowRadius(double radius) { change(_properties.shadowRadius, radius); }

    // Contents.

    /// A DWImage, a ZKImage, an RZImageQueue, or null. Drawing replaces all but a queue.
    [[nodiscard]] const std::shared_ptr<const ZKObject>& contents() const { return _contents; }
    void setContents(const std::shared_ptr<const ZKObject>& contents);
    [[nodiscard]] RZContentsGravity contentsGravity() const { return _properties.contentsGravity; }
    void setContentsGravity(RZContentsGravity gravity) { change(_properties.contentsGravity, gravity); }
    /// The part of the contents that is used, in fractions from the bottom left.
    void setContentsRect(const DWRect& rect) { change(_properties.contentsRect, rect); }
    /// The part of that which stretches, in fractions of it; the corners around it keep their size.
    void setContentsCenter(const DWRect& center) { change(_properties.contentsCenter, center); }
    /// Pixels to the point of a DWImage or a queue. Drawing follows the context's scale instead.
    void setContentsScale(double scale) { change(_properties.contentsScale, scale); }

    void setNeedsDisplay() { setNeedsDisplayInRect(everywhere); }
    void setNeedsDisplayInRect(const DWRect& rect);
    [[nodiscard]] bool needsDisplay() const { return !_dirtyRect.isEmpty(); }
    void setNeedsDisplayOnBoundsChange(bool needsDisplay) { _needsDisplayOnBoundsChange = needsDisplay; }
    /// Makes new contents through `drawInContext`.
    virtual void display();
    /// Draws in the layer's coordinates, clipped to what needs it, onto transparency. By default the delegate does.
    virtual void drawInContext(DWContext& context);
    /// Lays the tree out and draws it, as it is seen now, in this layer's coordinates.
    void renderInContext(DWContext& context);

    // Layout.

    void setNeedsLayout();
    [[nodiscard]] bool needsLayout() const { return _needsLayout; }
    /// Of this layer and everything below it.
    void layoutIfNeeded();
    /// By default the delegate does it, or else the layout manager.
    virtual void layoutSublayers();
    [[nodiscard]] virtual DWSize preferredFrameSize() const { return frame().size; }
    void setLayoutManager(std::shared_ptr<const RZConstraintLayoutManager> manager);
    [[nodiscard]] const std::vector<RZConstraint>& constraints() const { return _constraints; }
    void addConstraint(RZConstraint constraint);
    /// Bits of AutoresizingMask.
    void setAutoresizingMask(unsigned mask) { _autoresizingMask = mask; }

    // Animation.

    /// Begins now. It ends early when the property is changed, or is given another animation.
    void addAnimation(RZBasicAnimation animation);
    /// How a change to that property is animated, if at all.
    [[nodiscard]] virtual std::optional<RZBasicAnimation> actionForKey(std::string_view key);
    /// What is seen now of a property that can be animated.
    [[nodiscard]] Value presentationValueForKey(std::string_view key) const;

    // What subclasses are told. A layer is visible while its context is, and neither it nor a superlayer is hidden.

    virtual void layerDidBecomeVisible(bool) { }
    virtual void layerDidChangeDisplay(std::uint32_t /*displayID*/) { }

    /// Lays the tree out, draws what needs it with `scale` pixels to the point, and copies it for a compositor.
    [[nodiscard]] LayerSnapshot createSnapshot(double scale);

    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] Value valueForKey(std::string_view key) override;
    void setValue(const Value& value, std::string_view key) override;

protected:
    /// Sets one of `_properties`, and answers whether that changed it. With a key it is announced and may be animated.
    template <class T>
    bool change(T& property, const T& value, std::string_view key = {})
    {
        if (property == value)
            return false;
        struct Assignment {
            T& property;
            const T& value;
        } assignment {property, value};
        applyChange(
            key,
            [](void* context) {
                auto& [target, given] = *static_cast<Assignment*>(context);
                target = given;
            },
            &assignment);
        return true;
    }
    /// For a subclass whose preferred size has changed.
    void setSuperlayerNeedsConstraintLayout();

    LayerProperties _properties;

private:
    friend class RZContext;
    static constexpr DWRect everywhere {-1e15, -1e15, 2e15, 2e15};

    [[nodiscard]] static DWAffineTransform transformBetween(const RZLayer* from, const RZLayer* to);
    /// Calls `assign(context)` between noting the value that is seen and animating from it. A plain
    /// function, so that each type that `change` sets costs its includers no closure of its own.
    void applyChange(std::string_view key, void (*assign)(void* context), void* context);
    void setNeedsCommit() const;
    void removeAnimationOf(std::string_view key);
    void adopt(const RZLayerRef& layer);
    void detach();
    /// The sublayers and the mask, in a list that lasts while they are called.
    [[nodiscard]] std::vector<RZLayerRef> children() const;
    bool layoutTree();
    void updateContents(double scale);
    [[nodiscard]] LayerSnapshot snapshot();
    void updatePresence(bool isVisible, const RZContext* context);

    const std::uint64_t _id;
    std::string _name;
    std::weak_ptr<RZLayerDelegate> _delegate;
    Dictionary _customValues;

    RZLayer* _superlayer = nullptr;
    /// Only of a root layer.
    RZContext* _context = nullptr;
    std::vector<RZLayerRef> _sublayers;
    RZLayerRef _mask;
    bool _isVisible = false;
    std::uint32_t _displayID = 0;

    std::shared_ptr<const ZKObject> _contents;
    LayerImage _picture;
    bool _contentsAreDrawn = false;
    double _drawingScale = 1;
    DWRect _dirtyRect;
    /// The bounds and direction that the drawn contents were made for.
    std::pair<DWRect, bool> _drawnGeometry;
    bool _needsDisplayOnBoundsChange = false;

    bool _needsLayout = false;
    bool _isLayingOut = false;
    std::shared_ptr<const RZConstraintLayoutManager> _layoutManager;
    std::vector<RZConstraint> _constraints;
    unsigned _autoresizingMask = NotSizable;
    std::vector<RunningAnimation> _animations;
};

} // namespace lumavex
