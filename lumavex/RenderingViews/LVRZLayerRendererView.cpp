/*
 * Turns on layer backing for the view and holds it to the one backing layer that it owns.
 */
#include <lumavex/RenderingViews/LVRZLayerRendererView.h>

#include <lumavex/platform/base/ZKException.h>

namespace lumavex {

LVRZLayerRendererView::LVRZLayerRendererView(const DWRect& frame)
    : ZKView(frame)
{
    setWantsLayer(true);
}

void LVRZLayerRendererView::setLayer(std::shared_ptr<RZLayer> layer)
{
    // Null passes, so the layer can be taken away. The consumer draws to _backingLayer, so another
    // layer wouldn't get its frames.
    if (layer && layer != _backingLayer)
        throw ZKException(ZKInternalInconsistencyException,
            "LVRZLayerRenderer was messaged to use a layer other than it's own backing layer instance");
    ZKView::setLayer(std::move(layer));
}

} // namespace lumavex
