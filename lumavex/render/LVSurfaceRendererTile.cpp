/*
 * Chooses the kind of tile for a device, and keeps a tile's surface and pixels in step with its
 * configuration. Configuring drops, moves or rebinds an existing surface but draws nothing;
 * displaying makes a missing surface, composes a picture and has the subclass render it. The last
 * picture drawn is kept for comparison, so whatever replaces or resizes the surface must also
 * reset it, or the new surface could stay blank.
 */
#include <lumavex/render/LVSurfaceRendererTile.h>

#include <lumavex/platform/window/WindowServer.h>
#include <lumavex/render/LVImageConsumer.h>
#include <lumavex/render/LVSurfaceRendererAcceleratedTile.h>
#include <lumavex/render/LVSurfaceRendererSoftwareTile.h>

namespace lumavex {

std::unique_ptr<LVSurfaceRendererTile> LVSurfaceRendererTile::tileForGraphicsDevice(const LVGraphicsDeviceRef& device)
{
    if (auto context
        = LVOpenGLContext::openGLContextWithGraphicsDevice(device, {{LVOpenGLContextDoubleBufferKey, true}}))
        return std::make_unique<LVSurfaceRendererAcceleratedTile>(std::move(context));
    return std::make_unique<LVSurfaceRendererSoftwareTile>();
}

Dictionary LVSurfaceRendererTile::preferredAttributes() const
{
    Dictionary attributes {{LVImageConsumerOutputColorSpaceKey, _description.colorSpace},
        {LVImageConsumerPixelBufferAttributesKey, pixelBufferAttributes()}};
    if (const auto device = graphicsDevice())
        attributes.set(LVImageConsumerOpenGLDisplayMaskKey, device->displayMask());
    return attributes;
}

void LVSurfaceRendererTile::configure(
    const LVSurfaceRendererConfig& config, const LVSurfaceRendererTileDescription& description)
{
    if (config.connectionID != _config.connectionID || config.windowID != _config.windowID
        || description.surfaceRect.isEmpty()) {
        bindSurface(nullptr);
        _surface.reset();
    }
    // Must be compared before the new description is stored, since surfaceRect() reads the stored
    // one.
    const bool isResized = description.surfaceRect.size != surfaceRect().size;
    _config = config;
    _description = description;
    if (!_surface)
        return;
    _surface->setBounds(surfaceRect());
    if (isResized) {
        bindSurface(_surface);
        _drawn.reset();
    }
}

void LVSurfaceRendererTile::ensureSurface()
{
    const auto window
        = _surface || surfaceRect().isEmpty() ? nullptr : DWSFindWindow(_config.connectionID, _config.windowID);
    if (!window)
        return;
    _surface = window->addSurface();
    _surface->setBounds(surfaceRect());
    _surface->setOrderedIn(true);
    bindSurface(_surface);
    _drawn.reset();
}

void LVSurfaceRendererTile::display(const PXImageBufferRef& frame)
{
    ensureSurface();
    // Turns the vertical axis round: a surface from y 100 to 300 with content from 150 to 260 puts
    // the content 300 - 260 = 40 points above the surface's bottom edge.
    const DWRect content(
        {contentRect().minX() - surfaceRect().minX(), surfaceRect().maxY() - contentRect().maxY()}, contentRect().size);
    Picture picture {frame, _config.backgroundColor, _description.colorSpace, _config.forcedContentColorSpace(),
        surfaceRect().size, content};
    // An empty _drawn equals no picture, so a new or resized surface gets past this check.
    if (!_surface || picture == _drawn)
        return;
    _surface->setOpaque(
        contentRect().contains(surfaceRect()) && picture.backgroundColor && picture.backgroundColor->isOpaque());
    render(picture, *_surface);
    _drawn = std::move(picture);
}

} // namespace lumavex
