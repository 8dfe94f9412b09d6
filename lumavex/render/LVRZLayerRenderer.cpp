/*
 * Passes frames to a state object, whose queue becomes the layer's contents and whose sources are
 * given to the worker thread. The renderer itself keeps just the layer pointer and the preferred
 * attributes. A change of display reaches producers through those attributes, which they can
 * observe, so the setters announce a change as well as storing it.
 */
#include <lumavex/render/LVRZLayerRenderer.h>

#include <lumavex/platform/compositor/RZContext.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/window/DWDisplay.h>
#include <lumavex/render/LVRZLayerRendererState.h>

namespace lumavex {

// Members are built in the order of their declaration, so `_state` exists before `_thread` is
// given its sources, and is released only after `_thread` has been destroyed.
LVRZLayerRenderer::LVRZLayerRenderer()
    : _preferredAttributes {{LVImageConsumerOutputColorSpaceKey, DWColorSpace::displayRGB()}}
    , _state(LVRZLayerRendererState::create())
    , _thread("LVRZLayerRendererPendingQWorkLoop", _state->sources())
{
}

void LVRZLayerRenderer::setLayer(RZLayer* layer)
{
    // Without this return, setting the same layer again would end by clearing its contents through
    // `old`.
    if (layer == _layer)
        return;
    if (layer)
        layer->setContents(_state->rzImageQueueBoss().tavolinImageQueue());
    if (RZLayer* old = std::exchange(_layer, layer))
        old->setContents(nullptr);
}

void LVRZLayerRenderer::setHasRZRenderingContext(bool hasContext)
{
    // With a context but no layer, the display mask stays as it was.
    if (!hasContext)
        setPreferredAttribute(nullptr, LVImageConsumerOpenGLDisplayMaskKey);
    else if (const RZContext* context = _layer ? _layer->context() : nullptr)
        setDisplay(context->displayNumber());
    _state->setHasRenderingContext(hasContext);
    setImageBuffer(nullptr, currentHostTime());
}

void LVRZLayerRenderer::setDisplay(std::uint32_t displayID)
{
    setPreferredAttribute(DWDisplayIDToOpenGLDisplayMask(displayID), LVImageConsumerOpenGLDisplayMaskKey);
}

void LVRZLayerRenderer::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    _state->setImageBuffer(buffer, hostTime);
}

void LVRZLayerRenderer::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    _state->flushImageBuffersAfterHostTime(hostTime);
}

void LVRZLayerRenderer::clear() { _state->clear(); }

std::optional<Dictionary> LVRZLayerRenderer::preferredAttributes() const
{
    const std::scoped_lock lock(_preferredAttributesLock);
    return _preferredAttributes;
}

void LVRZLayerRenderer::setPreferredAttributes(Dictionary attributes)
{
    // Declared before the lock, and so destroyed after the lock is released. An observer that is
    // told at that point can call preferredAttributes, which takes the same mutex.
    const ChangingKey changing(*this, preferredAttributesKey);
    const std::scoped_lock lock(_preferredAttributesLock);
    _preferredAttributes = std::move(attributes);
}

void LVRZLayerRenderer::setPreferredAttribute(const Value& value, std::string_view key)
{
    if ((*preferredAttributes())[key] == value)
        return;
    const ChangingKey changing(*this, preferredAttributesKey);
    const std::scoped_lock lock(_preferredAttributesLock);
    _preferredAttributes.set(key, value);
}

std::shared_ptr<LVImageConsumerDelegateHelper> LVRZLayerRenderer::_imageConsumerDelegateHelper() const
{
    return _state->rzImageQueueBoss().alteration().helper();
}

void LVRZLayerRenderer::_setImageConsumerDelegateHelper(std::weak_ptr<LVImageConsumerDelegateHelper> helper)
{
    // The queue boss asks this alteration for a changed image as it prepares a frame, so a new
    // helper affects frames prepared from then on, not those already queued.
    _state->rzImageQueueBoss().alteration().setHelper(std::move(helper));
}

} // namespace lumavex
