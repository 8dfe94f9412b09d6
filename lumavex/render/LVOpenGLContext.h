#pragma once

#include <lumavex/platform/graphics/ROXContext.h>
#include <lumavex/render/LVGraphicsDevice.h>
#include <lumavex/render/LVOpenGLTexture.h>

namespace lumavex {

/// Bits of colour, usually 24, and of alpha, usually 8.
inline constexpr std::string_view LVOpenGLContextColorSizeKey = "LVOpenGLContextColorSizeKey";
inline constexpr std::string_view LVOpenGLContextAlphaSizeKey = "LVOpenGLContextAlphaSizeKey";
/// Booleans, usually false.
inline constexpr std::string_view LVOpenGLContextFloatingPointKey = "LVOpenGLContextFloatingPointKey";
inline constexpr std::string_view LVOpenGLContextDoubleBufferKey = "LVOpenGLContextDoubleBufferKey";

/// An OpenGL context that shares its textures with all others on its device. One thread at a time may use it.
class LVOpenGLContext {
public:
    /// Null without a device, or when that can't meet the options.
    [[nodiscard]] static std::shared_ptr<LVOpenGLContext> openGLContextWithGraphicsDevice(
        LVGraphicsDeviceRef device, const Dictionary& options = {});

    [[nodiscard]] const LVGraphicsDeviceRef& graphicsDevice() const { return _device; }
    [[nodiscard]] const ROXDevice& openGLCapabilities() const { return _device->openGLCapabilities(); }
    [[nodiscard]] ROXContext& context() const { return *_context; }

    /// Nothing for null, or a frame that the device can't hold.
    [[nodiscard]] std::optional<LVOpenGLTexture> openGLTextureWithImageBuffer(const PXImageBufferRef& frame) const;

private:
    LVOpenGLContext(LVGraphicsDeviceRef device, ROXContextObj context);

    const LVGraphicsDeviceRef _device;
    const ROXContextObj _context;
};

} // namespace lumavex
