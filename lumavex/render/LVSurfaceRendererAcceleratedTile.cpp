/*
 * Keeps a texture of the latest frame and draws the part of it that falls on the tile's surface.
 * Each render clears the surface, draws if there is a texture, and flushes. Colours are matched
 * through a filter context only where they differ and the device can do it; otherwise the texture
 * is drawn directly.
 */
#include <lumavex/render/LVSurfaceRendererAcceleratedTile.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/graphics/SBContext.h>
#include <lumavex/render/AffineTransforms.h>

namespace lumavex {

std::string LVSurfaceRendererAcceleratedTile::diagnosticString() const
{
    return formatString("Accelerated Tile (%@)", canMatchColors() ? "Huesmith Enabled" : "Huesmith Disabled");
}

void LVSurfaceRendererAcceleratedTile::bindSurface(const std::shared_ptr<WindowSurface>& surface)
{
    if (surface)
        _glContext->context().setSurface(surface);
    else
        _glContext->context().clearDrawable();
}

void LVSurfaceRendererAcceleratedTile::render(const Picture& picture, WindowSurface& surface)
{
    // Drawing the same frame again, as after a change of configuration, uses the texture it
    // already has.
    if (std::exchange(_frameOfTexture, picture.frame) != picture.frame)
        _glTexture = _glContext->openGLTextureWithImageBuffer(picture.frame);
    _glContext->context().clear(DWColor::clear());
    if (_glTexture)
        drawTexture(picture, surface.scale());
    _glContext->context().flushDrawable();
}

void LVSurfaceRendererAcceleratedTile::drawTexture(const Picture& picture, double scale)
{
    const DWRect seen = picture.contentRect.intersection({{}, picture.surfaceSize});
    if (seen.isEmpty())
        return;
    // With content at x -100, 400 by 200, a surface of 200 by 200 and a texture of 800 by 400,
    // `seen` starts at 0 and `part` is 400 by 400 from x 200. At scale 2, `pixels` is 400 by 400
    // from 0.
    const DWRect part = LVDWAffineTransformMakeRectToRect(picture.contentRect, {{}, _glTexture->size()}).apply(seen);
    const DWRect pixels = DWAffineTransform::scaling(scale, scale).apply(seen);

    const DWColorSpaceRef source = _glTexture->colorSpace();
    const bool colorsDiffer = picture.forcedContentColorSpace || (source && Value(source) != Value(picture.colorSpace));
    if (colorsDiffer && canMatchColors()) {
        SBContext filterContext(_glContext->context());
        filterContext.setOutputColorSpace(picture.colorSpace);
        filterContext.drawImage(*_glTexture->image(picture.forcedContentColorSpace), pixels, part);
    } else {
        _glContext->context().drawTexture(_glTexture->texture(), pixels,
            {_glTexture->textureCoordinateForContentPoint(part.origin),
                _glTexture->textureCoordinateForContentPoint({part.maxX(), part.maxY()})});
    }
}

} // namespace lumavex
