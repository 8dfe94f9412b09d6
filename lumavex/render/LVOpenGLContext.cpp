/*
 * Builds an OpenGL context from a dictionary of options and turns frames into textures through the
 * device's cache. The factory is the only way to get an object, and it refuses a missing device or
 * context, so the other methods use both without checking.
 */
#include <lumavex/render/LVOpenGLContext.h>

namespace lumavex {

LVOpenGLContext::LVOpenGLContext(LVGraphicsDeviceRef device, ROXContextObj context)
    : _device(std::move(device))
    , _context(std::move(context))
{
}

std::shared_ptr<LVOpenGLContext> LVOpenGLContext::openGLContextWithGraphicsDevice(
    LVGraphicsDeviceRef device, const Dictionary& options)
{
    ROXPixelFormat format;
    // A size that is absent or can't be read as a number keeps the pixel format's own default.
    format.colorSize = options[LVOpenGLContextColorSizeKey].as<unsigned>().value_or(format.colorSize);
    format.alphaSize = options[LVOpenGLContextAlphaSizeKey].as<unsigned>().value_or(format.alphaSize);
    format.isFloatingPoint = options[LVOpenGLContextFloatingPointKey].boolValue();
    format.isDoubleBuffered = options[LVOpenGLContextDoubleBufferKey].boolValue();
    ROXContextObj context = device ? ROXContext::create(format) : nullptr;
    if (!context)
        return nullptr;
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<LVOpenGLContext>(new LVOpenGLContext(std::move(device), std::move(context)));
}

std::optional<LVOpenGLTexture> LVOpenGLContext::openGLTextureWithImageBuffer(const PXImageBufferRef& frame) const
{
    PXOpenGLTextureRef texture = _device->openGLTextureCache().createTextureFromImage(frame);
    return texture ? std::optional(LVOpenGLTexture(std::move(texture))) : std::nullopt;
}

} // namespace lumavex
