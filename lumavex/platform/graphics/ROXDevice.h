#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace lumavex {

/// The library default, a boolean, that lets a software renderer count as accelerated.
/// LUMAVEX_SOFTWARE_OPENGL=1 in the environment does the same.
inline constexpr std::string_view ROXSoftwareCountsAsAcceleratedKey = "softwareOpenGLCountsAsAccelerated";

/// The renderer that EGL gives this process. It serves every display, and all its contexts share their textures.
struct ROXDevice {
    std::string name;
    bool isSoftware = false;
    /// In bytes; 0 when the driver doesn't say.
    std::uint64_t videoMemory = 0;
    std::array<std::int32_t, 2> maximumViewportSize {};
    std::int32_t maximumTextureSize = 0;
    std::int32_t maximumRectangleTextureSize = 0;
    std::int32_t maximumTextureUnits = 0;
    bool hasRectangleTextures = false;
    bool hasFragmentPrograms = false;

    /// Null without OpenGL. The first call loads the driver, which costs time and memory.
    [[nodiscard]] static const ROXDevice* shared();
    /// The same, but null for a software renderer that doesn't count. On a machine without a
    /// graphics processor it answers without loading a driver.
    [[nodiscard]] static const ROXDevice* accelerated();
};

} // namespace lumavex
