/*
 * Gives views their layers, keeps the layer tree in the order of the view tree, and animates
 * values. A view is backed when it asks for a layer or its superview has one, so a change made in
 * setLayer spreads downwards as each subview checks its own need. Afterwards stackLayers settles
 * the order, and placeLayer positions each layer against the nearest ancestor that has one.
 */
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/compositor/RZTransaction.h>
#include <lumavex/platform/ui/WindowDisplay.h>
#include <lumavex/platform/ui/ZKView.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {

std::shared_ptr<RZLayer> ZKView::makeBackingLayer() { return RZLayer::layer(); }

void ZKView::setWantsLayer(bool wantsLayer)
{
    if (std::exchange(_wantsLayer, wantsLayer) != wantsLayer)
        updateLayerBacking();
}

void ZKView::setLayer(std::shared_ptr<RZLayer> layer)
{
    // Set by updateLayerBacking for the one call that follows; cleared at once, even on an early
    // return, so that a layer set later isn't taken for a backing.
    const bool isBacking = std::exchange(_isAdoptingBackingLayer, false);
    if (layer == _layer)
        return;
    // Must precede the new layer: once there is one this call does nothing, and the picture drawn
    // in the window would remain.
    invalidatePlaceInSuperview();
    if (_layer)
        _layer->removeFromSuperlayer();
    _layer = std::move(layer);
    _layerDelegate = nullptr;
    if (_layer && isBacking) {
        // Having a delegate also marks the layer as the view's own backing, the only kind that
        // updateLayerBacking takes away again.
        _layerDelegate = std::make_shared<RZLayerDelegate>(RZLayerDelegate {
            .drawLayer
            = [this](RZLayer&, DWContext& context) { drawSelf(context, ZKGraphicsContext::Destination::Screen); },
            .layoutSublayersOfLayer = [this](RZLayer& backing) { layoutSublayersOfLayer(backing); },
            .actionForKey = [](RZLayer&, std::string_view) { return std::nullopt; },
        });
        _layer->setDelegate(_layerDelegate);
    }
    setNeedsDisplay();
    for (const auto& subview : std::vector(_subviews))
        subview->updateLayerBacking();
    stackLayers();
}

void ZKView::updateLayerBacking()
{
    const bool needsLayer = _wantsLayer || (_superview && _superview->_layer);
    if (needsLayer && !_layer) {
        auto backing = makeBackingLayer();
        _isAdoptingBackingLayer = true;
        setLayer(std::move(backing));
    } else if (!needsLayer && _layerDelegate) {
        setLayer(nullptr);
    } else {
        // The layer stays as it is, but the view may have a new place among its neighbours.
        stackLayers();
    }
}

ZKView* ZKView::nearestViewWithLayer()
{
    return _layer ? this : _superview ? _superview->nearestViewWithLayer() : nullptr;
}

/// Puts this view's layers, and those beside them, in their superlayer in the order of their views.
void ZKView::stackLayers()
{
    const RZTransaction transaction(RZTransaction::withoutActions);
    auto stackSubviews = [](ZKView& view) {
        if (!view._layer)
            return;
        // Adding the layers in the order of the views leaves the last view's on top.
        for (const auto& subview : view._subviews)
            subview->addTopLayersTo(*view._layer);
        if (view._layerDelegate)
            view._layer->setMasksToBounds(!view._subviews.empty());
    };
    forEachView(stackSubviews);
    // Layers of views beside this one may share its superlayer, so the whole host is stacked
    // again, or the whole window if no ancestor has a layer.
    if (ZKView* host = _superview ? _superview->nearestViewWithLayer() : nullptr)
        stackSubviews(*host);
    else if (_window && _window->contentView())
        _window->contentView()->addTopLayersTo(_window->_display->rootLayer());
    forEachView(&ZKView::placeLayer);
}

void ZKView::addTopLayersTo(RZLayer& superlayer)
{
    // Stops at the first layer on the way down, since deeper ones belong inside it.
    if (_layer)
        return superlayer.addSublayer(_layer);
    for (const auto& subview : _subviews)
        subview->addTopLayersTo(superlayer);
}

void ZKView::placeLayer()
{
    if (!_layer)
        return;
    const RZTransaction transaction(RZTransaction::withoutActions);
    const ZKView* host = _superview ? _superview->nearestViewWithLayer() : nullptr;
    const DWRect area = bounds();
    // A layer flips itself and moves its bounds' origin to zero; the rest is its transform and position.
    const bool flips = isFlipped() != (host && host->isFlipped());
    // For bounds starting at y = 10 and 20 high, the flipped form takes the layer's y = 0 to 30,
    // the far edge.
    const DWAffineTransform fromCorner = flips ? DWAffineTransform {1, 0, 0, -1, area.minX(), area.maxY()}
                                               : DWAffineTransform::translation(area.minX(), area.minY());
    // Where views without layers lie between this one and its host, their transforms have to be
    // included.
    const DWAffineTransform rest
        = fromCorner.then(host == _superview ? transformToSuperview() : transformBetween(this, host));
    _layer->setAnchorPoint({});
    _layer->setGeometryFlipped(flips);
    _layer->setBounds(area);
    // The translation is left out here because the position carries it; otherwise it would count
    // twice.
    _layer->setAffineTransform({rest.a, rest.b, rest.c, rest.d, 0, 0});
    _layer->setPosition({rest.tx, rest.ty});
    // Ancestors count because one without a layer can't hide this layer itself.
    _layer->setHidden(isHiddenOrHasHiddenAncestor());
}

std::optional<RZBasicAnimation> ZKView::defaultAnimationForKey(std::string_view) const { return std::nullopt; }

void ZKView::animateValue(const Value& value, std::string_view key)
{
    const std::string name(key);
    // Stops an animation already running for the key, so that two timers don't set the same value.
    _animations.erase(name);
    auto animation = defaultAnimationForKey(key);
    if (!animation)
        return setValue(value, key);
    animation->fromValue = valueForKey(key);
    animation->toValue = value;
    constexpr double frameInterval = 1.0 / 60;
    auto step = [name, animation = *animation, start = currentHostTime()](ZKView& view) {
        const double elapsed = secondsFromHostTicks(currentHostTime() - start);
        // Erased before the last value is set, so that an animation which setValue starts for the
        // same key survives.
        if (!(elapsed < animation.duration))
            view._animations.erase(name);
        view.setValue(animation.valueAfter(elapsed), name);
    };
    // Bound weakly, so the timer doesn't keep the view alive.
    auto timer = ZKTimer::timerWithTimeInterval(frameInterval, true, weakly(this, step));
    ZKRunLoop::mainRunLoop()->add(timer, ZKRunLoopCommonModes);
    _animations[name] = Subscription([timer] { timer->invalidate(); });
}

} // namespace lumavex
