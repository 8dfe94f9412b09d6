/*
 * Keeps the tree of layers, and turns changes to their properties into animations and requests for
 * a commit. A setter goes through `change` to applyChange, which notes what is seen, assigns, and
 * adds or removes the animation of that key. Layout is only marked as needed, and done later by
 * layoutIfNeeded from the top down. Superlayers own their sublayers and mask, while the pointer
 * back up is a plain one that detach and the destructor have to reset.
 */
#include <lumavex/platform/compositor/RZLayer.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/compositor/RZContext.h>

#include <algorithm>

namespace lumavex {
namespace {

std::uint64_t nextLayerID()
{
    // Atomic, because trees on different threads make layers at the same time. The first ID is 1.
    static std::atomic<std::uint64_t> count = 0;
    return ++count;
}

using WeakLayer = Boxed<std::weak_ptr<RZLayer>>;

} // namespace

RZLayer::RZLayer()
    : _id(nextLayerID())
{
}

RZLayer::~RZLayer()
{
    // A child that someone else holds outlives this layer, and would be left with a dangling
    // `_superlayer`. The null context is fine, since updatePresence reads it only for a visible
    // layer.
    for (const RZLayerRef& child : children()) {
        child->_superlayer = nullptr;
        if (child->_isVisible)
            child->updatePresence(false, nullptr);
    }
}

void RZLayer::applyChange(std::string_view key, void (*assign)(void* context), void* context)
{
    std::optional<ChangingKey> announcement;
    if (!key.empty())
        announcement.emplace(*this, key);
    // Read before `assign`, which overwrites the value that the animation has to start from. It
    // stays nil for a layer that isn't visible, and so the change is made at once.
    const Value seen = _isVisible ? presentationValueForKey(key) : Value();
    auto action = !seen.isNil() && RZTransaction::animationDuration() > 0 ? actionForKey(key) : std::nullopt;
    assign(context);
    if (action) {
        action->keyPath = key;
        // A change in the middle of an animation goes on from what is seen: opacity on its way
        // from 0 to 1, seen at 0.4 and set to 0, runs from 0.4 and doesn't jump.
        if (action->fromValue.isNil())
            action->fromValue = seen;
        addAnimation(std::move(*action));
    } else {
        // An animation still running for the key would go on covering the new value.
        removeAnimationOf(key);
    }
    setNeedsCommit();
}

void RZLayer::setNeedsCommit() const
{
    if (RZContext* shownBy = context())
        shownBy->setNeedsCommit();
}

// Geometry.

void RZLayer::setBounds(const DWRect& newBounds)
{
    // Taken before the change, because autoresizing needs both the old and the new size.
    const DWSize oldSize = bounds().size;
    if (!change(_properties.bounds, newBounds, "bounds"))
        return;
    if (_needsDisplayOnBoundsChange)
        setNeedsDisplay();
    setNeedsLayout();
    setSuperlayerNeedsConstraintLayout();
    // The mask is resized too. Each setFrame comes back to setBounds for the child, so the
    // resizing goes on down the tree.
    for (const RZLayerRef& child : children()) {
        if (child->_autoresizingMask != NotSizable)
            child->setFrame(autoresizedFrame(child->frame(), child->_autoresizingMask, oldSize, bounds().size));
    }
}

void RZLayer::setPosition(DWPoint position)
{
    if (change(_properties.position, position, "position"))
        setSuperlayerNeedsConstraintLayout();
}

// Works `frame` backwards: the inverse transform gives the size of the bounds, and placing them at
// position zero shows how far the box's origin lies from the position. With the anchor in the
// middle and no transform, a frame at (10, 20) of 100 by 50 has its box at (-50, -25), so the
// position becomes (60, 45). A transform without an inverse counts as none for the size.
void RZLayer::setFrame(const DWRect& newFrame)
{
    LayerProperties wanted = _properties;
    wanted.position = {};
    wanted.bounds.size
        = affineTransform().inverted().value_or(DWAffineTransform {}).apply(DWRect({}, newFrame.size)).size;
    setPosition(newFrame.origin - wanted.placement().apply(wanted.bounds).origin);
    setBounds(wanted.bounds);
}

void RZLayer::setGeometryFlipped(bool isFlipped)
{
    if (change(_properties.isGeometryFlipped, isFlipped))
        setNeedsLayout();
}

bool RZLayer::contentsAreFlipped() const
{
    // Two flips cancel out: a flipped layer in a flipped superlayer has y growing upwards again.
    return isGeometryFlipped() != (_superlayer && _superlayer->contentsAreFlipped());
}

// Goes by way of the space outside the root, which is also what a null layer stands for, since its
// loop never runs. If `to` can't be inverted, the result stays in that outside space.
DWAffineTransform RZLayer::transformBetween(const RZLayer* from, const RZLayer* to)
{
    auto toOutside = [](const RZLayer* layer) {
        DWAffineTransform transform;
        for (; layer; layer = layer->_superlayer)
            transform = transform.then(layer->_properties.placement());
        return transform;
    };
    return toOutside(from).then(toOutside(to).inverted().value_or(DWAffineTransform {}));
}

// The tree.

void RZLayer::adopt(const RZLayerRef& layer)
{
    // Checked before anything is touched, so a throw leaves both trees as they were. The walk
    // starts at this layer, which rules out adding it to itself.
    for (const RZLayer* holder = this; holder; holder = holder->_superlayer) {
        if (holder == layer.get())
            throw ZKException(ZKInvalidArgumentException, "A layer can't be put inside itself");
    }
    // The layer leaves its old place first, even in this same superlayer. Callers must look up
    // where to insert only after this, and put the layer in the list or the mask themselves.
    layer->detach();
    layer->_superlayer = this;
    setNeedsLayout();
    setNeedsCommit();
}

void RZLayer::insertSublayer(RZLayerRef layer, std::size_t index)
{
    if (!layer)
        return;
    adopt(layer);
    // The index counts without the layer: moving A in A, B, C to index 2 gives B, C, A.
    _sublayers.insert(_sublayers.begin() + std::ptrdiff_t(std::min(index, _sublayers.size())), std::move(layer));
}

void RZLayer::insertSublayerAbove(RZLayerRef layer, const RZLayer* sibling)
{
    if (!layer)
        return;
    adopt(layer);
    // Not found, and so on top, also when `sibling` is the layer itself, which adopt has just
    // taken out.
    const auto below = std::ranges::find(_sublayers, sibling, &RZLayerRef::get);
    _sublayers.insert(below == _sublayers.end() ? below : below + 1, std::move(layer));
}

void RZLayer::setMask(RZLayerRef mask)
{
    if (mask == _mask)
        return;
    // Adopting comes first, so that if it throws the old mask is still in place.
    if (mask)
        adopt(mask);
    if (_mask)
        _mask->removeFromSuperlayer();
    _mask = std::move(mask);
}

// The caller must hold a reference, because erasing the layer from its superlayer may drop the
// last one that the tree had.
void RZLayer::detach()
{
    if (_context)
        _context->setLayer(nullptr);
    RZLayer* parent = std::exchange(_superlayer, nullptr);
    if (!parent)
        return;
    std::erase_if(parent->_sublayers, [this](const RZLayerRef& layer) { return layer.get() == this; });
    if (parent->_mask.get() == this)
        parent->_mask = nullptr;
    parent->setNeedsLayout();
    parent->setNeedsCommit();
    if (parent->context())
        parent->context()->layerDidLeave(shared(this));
}

void RZLayer::removeFromSuperlayer()
{
    // The superlayer's reference may be the last. A root layer isn't detached here, and stays in
    // its context.
    const RZLayerRef keptAlive = shared(this);
    if (_superlayer)
        detach();
}

RZContext* RZLayer::context() const { return _superlayer ? _superlayer->context() : _context; }

std::vector<RZLayerRef> RZLayer::children() const
{
    std::vector<RZLayerRef> all = _sublayers;
    if (_mask)
        all.push_back(_mask);
    return all;
}

void RZLayer::updatePresence(bool isVisible, const RZContext* shownBy)
{
    isVisible = isVisible && !isHidden();
    if (std::exchange(_isVisible, isVisible) != isVisible)
        layerDidBecomeVisible(isVisible);
    // `shownBy` may be null when `isVisible` is false. The display is remembered while the layer
    // is hidden, so coming back on the same one isn't reported.
    if (isVisible && std::exchange(_displayID, shownBy->displayNumber()) != _displayID)
        layerDidChangeDisplay(_displayID);
    for (const RZLayerRef& child : children())
        child->updatePresence(isVisible, shownBy);
}

// Layout.

void RZLayer::setNeedsLayout()
{
    // Requests during the layer's own layout are ignored: placing its sublayers calls back here
    // through setSuperlayerNeedsConstraintLayout, and would ask for another pass each time.
    if (!_isLayingOut && !std::exchange(_needsLayout, true))
        setNeedsCommit();
}

void RZLayer::setSuperlayerNeedsConstraintLayout()
{
    if (_superlayer && _superlayer->_layoutManager)
        _superlayer->setNeedsLayout();
}

void RZLayer::layoutIfNeeded()
{
    // Laying one layer out may upset another, but two mustn't keep each other busy for ever.
    constexpr int mostPasses = 8;
    // Stops after the first pass that finds nothing to lay out.
    for (int pass = 0; pass < mostPasses && layoutTree(); ++pass) { }
}

bool RZLayer::layoutTree()
{
    // Lowered before the work, and the layer goes before its children, so that what its layout
    // asks of them is done in the same pass.
    bool didWork = std::exchange(_needsLayout, false);
    if (didWork) {
        _isLayingOut = true;
        const Subscription whenDone([this] { _isLayingOut = false; });
        layoutSublayers();
    }
    for (const RZLayerRef& child : children())
        didWork |= child->layoutTree();
    return didWork;
}

void RZLayer::layoutSublayers()
{
    if (const auto helper = delegate(); helper && helper->layoutSublayersOfLayer)
        helper->layoutSublayersOfLayer(*this);
    else if (_layoutManager)
        _layoutManager->layoutSublayersOfLayer(*this);
}

void RZLayer::setLayoutManager(std::shared_ptr<const RZConstraintLayoutManager> manager)
{
    _layoutManager = std::move(manager);
    setNeedsLayout();
}

void RZLayer::addConstraint(RZConstraint constraint)
{
    // The superlayer's layout manager places this layer, so it is the superlayer that needs
    // layout.
    _constraints.push_back(std::move(constraint));
    setSuperlayerNeedsConstraintLayout();
}

// Animation.

void RZLayer::removeAnimationOf(std::string_view key)
{
    std::erase_if(_animations, [key](const RunningAnimation& running) { return running.animation.keyPath == key; });
}

void RZLayer::addAnimation(RZBasicAnimation animation)
{
    // Keeps to one animation for each key. It has to come before the move, which empties
    // `keyPath`.
    removeAnimationOf(animation.keyPath);
    _animations.push_back({std::move(animation), currentHostTime()});
    setNeedsCommit();
}

std::optional<RZBasicAnimation> RZLayer::actionForKey(std::string_view key)
{
    // The delegate's answer is final: an empty one doesn't fall back to the usual animation.
    if (const auto helper = delegate(); helper && helper->actionForKey)
        return helper->actionForKey(*this, key);
    return RZBasicAnimation {.keyPath = std::string(key), .duration = RZTransaction::animationDuration()};
}

Value RZLayer::presentationValueForKey(std::string_view key) const
{
    return _properties.animatedBy(_animations, currentHostTime()).animatableValue(key);
}

// Keys.

const KeyTable& RZLayer::keyTable() const
{
    // Setting by key calls the same setters as code does, so it is animated and announced alike.
    // Keys missing here end up in `_customValues`.
    static const KeyTable table(&ZKObject::keyTable(),
        {
            key("bounds", &RZLayer::bounds, &RZLayer::setBounds),
            key("position", &RZLayer::position, &RZLayer::setPosition),
            key("anchorPoint", &RZLayer::anchorPoint, &RZLayer::setAnchorPoint),
            key("transform", &RZLayer::affineTransform, &RZLayer::setAffineTransform),
            key("hidden", &RZLayer::isHidden, &RZLayer::setHidden),
            key("opacity", &RZLayer::opacity, &RZLayer::setOpacity),
            key("cornerRadius", &RZLayer::cornerRadius, &RZLayer::setCornerRadius),
            key("backgroundColor", &RZLayer::backgroundColor, &RZLayer::setBackgroundColor),
            key("contents", &RZLayer::contents, &RZLayer::setContents),
        });
    return table;
}

Value RZLayer::valueForKey(std::string_view key)
{
    if (keyTable().findKey(key))
        return ZKObject::valueForKey(key);
    const auto layer = _customValues[key].object<WeakLayer>();
    // A stored layer that has gone since reads as a null one.
    return layer ? Value(layer->value.lock()) : _customValues[key];
}

void RZLayer::setValue(const Value& value, std::string_view key)
{
    if (keyTable().findKey(key))
        return ZKObject::setValue(value, key);
    const ChangingKey changing(*this, key);
    const auto layer = value.object<RZLayer>();
    // Kept weakly, so that two layers stored in each other don't keep each other alive.
    _customValues.set(key, layer ? Value(std::make_shared<WeakLayer>(layer)) : value);
}

} // namespace lumavex
