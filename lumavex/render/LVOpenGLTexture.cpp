/*
 * Derives an image and texture coordinates from a frame's texture, and remembers the last image
 * made.
 */
#include <lumavex/render/LVOpenGLTexture.h>

#include <lumavex/render/FrameAlteration.h>

namespace lumavex {

SBImageRef LVOpenGLTexture::image(const DWColorSpaceRef& colorSpace) const
{
    auto& [askedIn, image] = _image;
    // Two null colour spaces match; distinct objects are compared by value.
    const bool isAskedAgain = askedIn == colorSpace || (askedIn && colorSpace && Value(askedIn) == Value(colorSpace));
    if (!image || !isAskedAgain)
        _image = {colorSpace, displayImageOfFrame(_texture->backing(), colorSpace)};
    // `image` is bound to the member, so it names the new image after the assignment above.
    return image;
}

DWPoint LVOpenGLTexture::textureCoordinateForContentPoint(DWPoint point) const
{
    // Halfway across the content gives the midpoint of the clean corners, whichever way up the
    // texture is.
    const auto [lowerLeft, upperRight] = _texture->cleanTexCoords();
    return {std::lerp(lowerLeft.x, upperRight.x, point.x / size().width),
        std::lerp(lowerLeft.y, upperRight.y, point.y / size().height)};
}

} // namespace lumavex
