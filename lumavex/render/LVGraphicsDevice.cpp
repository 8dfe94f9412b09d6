/*
 * Wraps the process's accelerator in one shared object, and finds it by display mask, by display
 * ID or by a coded name. The lookups all start from the same list, so without an accelerator they
 * end in an empty list or null.
 */
#include <lumavex/render/LVGraphicsDevice.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {

std::vector<LVGraphicsDeviceRef> LVGraphicsDevice::graphicsDevices()
{
    const ROXDevice* accelerator = ROXDevice::accelerated();
    if (!accelerator)
        return {};
    // Made at the first call that finds an accelerator and never destroyed. A failed search isn't
    // remembered, so a later call looks again.
    static const auto& device = *new LVGraphicsDeviceRef(new LVGraphicsDevice(*accelerator));
    return {device};
}

std::vector<LVGraphicsDeviceRef> LVGraphicsDevice::graphicsDevicesForDisplayMask(std::uint32_t mask)
{
    auto devices = graphicsDevices();
    // One shared bit is enough: a mask of 2 keeps a device with mask 3, while 0 keeps none.
    std::erase_if(devices, [mask](const auto& device) { return !(device->displayMask() & mask); });
    return devices;
}

LVGraphicsDeviceRef LVGraphicsDevice::graphicsDeviceForDisplayID(DWDirectDisplayID display)
{
    const auto devices = graphicsDevicesForDisplayMask(DWDisplayIDToOpenGLDisplayMask(display));
    return devices.empty() ? nullptr : devices.front();
}

std::uint32_t LVGraphicsDevice::displayMask() const
{
    // Worked out at each call, so it follows display changes. Mirroring displays count here too.
    std::uint32_t mask = 0;
    for (const DWDisplay& display : DWGetActiveDisplayList())
        mask |= DWDisplayIDToOpenGLDisplayMask(display.id);
    return mask;
}

std::string LVGraphicsDevice::description() const
{
    return formatString("<%@: %p> { %@ }", className(), this, _device.name);
}

void LVGraphicsDevice::encodeWithCoder(ZKCoder& coder) const { coder.encode(_device.name, "path"); }

LVGraphicsDeviceRef LVGraphicsDevice::initWithCoder(ZKDecoder& coder)
{
    const Value path = coder.decode("path");
    for (const auto& device : graphicsDevices()) {
        if (path == Value(device->_device.name))
            return device;
    }
    return nullptr;
}

} // namespace lumavex
