/*
 * Asks the driver once what the renderer can do, and keeps the answer for the whole process.
 * shared() makes the resource context current for the queries, and accelerated() filters its
 * result.
 */
#include <lumavex/platform/graphics/ROXDevice.h>

#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/graphics/OpenGL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace lumavex {
namespace {

ROXDevice describeCurrentRenderer()
{
    // A context must be current: without one glGetString() gives null, which can't initialise the
    // name.
    ROXDevice device;
    device.name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The words are searched for inside the name, so "llvmpipe (LLVM)" counts as software.
    device.isSoftware = std::ranges::any_of(std::array {"llvmpipe", "softpipe", "swrast", "Software"},
        [&](const char* word) { return device.name.find(word) != std::string::npos; });
    device.hasRectangleTextures = epoxy_has_gl_extension("GL_ARB_texture_rectangle");
    device.hasFragmentPrograms = epoxy_has_gl_extension("GL_ARB_fragment_program");
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, device.maximumViewportSize.data());
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &device.maximumTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &device.maximumTextureUnits);
    if (device.hasRectangleTextures)
        glGetIntegerv(GL_MAX_RECTANGLE_TEXTURE_SIZE, &device.maximumRectangleTextureSize);
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        glGetIntegerv(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, &kilobytes);
        // The driver answers in kilobytes. The value is widened before the multiplication: 8388608
        // * 1024 is 8589934592, too much for 32 bits.
        device.videoMemory = std::uint64_t(std::max(0, kilobytes)) * 1024;
    }
    return device;
}

bool softwareCounts()
{
    const char* setting = std::getenv("LUMAVEX_SOFTWARE_OPENGL");
    return Value(setting ? setting : "").boolValue()
        || ZKUserDefaults::libraryDefaults().objectForKey(ROXSoftwareCountsAsAcceleratedKey).boolValue();
}

} // namespace

const ROXDevice* ROXDevice::shared()
{
    // A null result is kept too, so a failure isn't tried again. The device is never deleted, so
    // the pointer holds until the process ends.
    static const ROXDevice* const device = []() -> ROXDevice* {
        if (!NativeGLContext::resources())
            return nullptr;
        const NativeGLContext::Current current(*NativeGLContext::resources());
        return new ROXDevice(describeCurrentRenderer());
    }();
    return device;
}

const ROXDevice* ROXDevice::accelerated()
{
    if (softwareCounts())
        return shared();
    std::error_code ignored;
    // An error counts as absence and doesn't throw. Without the directory shared() isn't called,
    // so no driver is loaded from here.
    const ROXDevice* device = std::filesystem::exists("/dev/dri", ignored) ? shared() : nullptr;
    return device && !device->isSoftware ? device : nullptr;
}

} // namespace lumavex
