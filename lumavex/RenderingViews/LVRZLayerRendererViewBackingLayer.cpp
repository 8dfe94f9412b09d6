/*
 * Builds a text that identifies the layer by class, address and position, and by its superlayer's
 * address, which is null when it has none.
 */
#include <lumavex/RenderingViews/LVRZLayerRendererViewBackingLayer.h>

#include <lumavex/platform/base/Format.h>

namespace lumavex {

std::string LVRZLayerRendererViewBackingLayer::description() const
{
    return formatString(
        "%@(%p) p=%@ superlayer=%p", className(), this, ZKStringFromPoint(position()), superlayer().get());
}

} // namespace lumavex
