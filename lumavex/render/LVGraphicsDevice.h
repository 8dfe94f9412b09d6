#pragma once

#include <lumavex/platform/graphics/PXOpenGLTexture.h>
#include <lumavex/platform/graphics/ROXDevice.h>
#include <lumavex/platform/window/DWDisplay.h>

namespace lumavex {

class LVGraphicsDevice;
using LVGraphicsDeviceRef = std::shared_ptr<LVGraphicsDevice>;

/// A graphics accelerator. EGL gives a process one for all its displays, or none, and there is one object for
/// it, which lives as long as the process. Any thread may use it.
class LVGraphicsDevice final : public ZKObject {
public:
    [[nodiscard]] static std::vector<LVGraphicsDeviceRef> graphicsDevices();
    [[nodiscard]] static std::vector<LVGraphicsDeviceRef> graphicsDevicesForDisplayMask(std::uint32_t mask);
    /// Null for a display that isn't accelerated.
    [[nodiscard]] static LVGraphicsDeviceRef graphicsDeviceForDisplayID(DWDirectDisplayID display);

    /// The displays that it drives.
    [[nodiscard]] std::uint32_t displayMask() const;
    [[nodiscard]] const ROXDevice& openGLCapabilities() const { return _device; }
    /// Its textures can be drawn by every context on the device.
    [[nodiscard]] PXOpenGLTextureCache& openGLTextureCache() { return _textureCache; }

    [[nodiscard]] std::string description() const override;
    void encodeWithCoder(ZKCoder& coder) const override;
    /// This process's own object, or null when it has no such device.
    [[nodiscard]] static LVGraphicsDeviceRef initWithCoder(ZKDecoder& coder);

private:
    explicit LVGraphicsDevice(const ROXDevice& device)
        : _device(device)
    {
    }

    const ROXDevice& _device;
    PXOpenGLTextureCache _textureCache;
};

} // namespace lumavex
