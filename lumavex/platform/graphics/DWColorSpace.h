#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/graphics/DWColor.h>
#include <lumavex/platform/media/PictureTraits.h>

#include <array>

namespace lumavex {

class DWColorSpace;
using DWColorSpaceRef = std::shared_ptr<const DWColorSpace>;

/// What the components of a colour mean. Immutable, so any thread may use it.
///
/// Drawing happens in sRGB. The device and display RGB spaces are both that one space.
class DWColorSpace final : public ZKObject {
public:
    [[nodiscard]] static const DWColorSpaceRef& deviceRGB();
    [[nodiscard]] static const DWColorSpaceRef& displayRGB() { return deviceRGB(); }
    [[nodiscard]] static const DWColorSpaceRef& genericGray();
    [[nodiscard]] static const DWColorSpaceRef& deviceCMYK();
    /// Null unless the data is a usable gray, RGB or CMYK profile.
    [[nodiscard]] static DWColorSpaceRef createWithICCProfile(const Data& profile);
    /// `matrix` holds X, Y and Z of the red primary, then of the green, then of the blue.
    [[nodiscard]] static DWColorSpaceRef createCalibratedRGB(
        const std::array<double, 3>& whitePoint, double gamma, const std::array<double, 9>& matrix);
    /// The space of a video's primaries and transfer function; null when those aren't known.
    [[nodiscard]] static DWColorSpaceRef createWithColorDescription(const ColorDescription& description);
    ~DWColorSpace() override;

    [[nodiscard]] int numberOfComponents() const { return _componentCount; }
    /// Empty for the built-in spaces.
    [[nodiscard]] const Data& ICCProfile() const { return _profile; }

    /// Missing components count as 0.
    [[nodiscard]] DWColor color(std::span<const double> components, double alpha = 1) const;
    /// Converts pixels of one byte for each component into three bytes each of device RGB.
    void convertToDeviceRGB(const std::uint8_t* components, std::uint8_t* rgb, std::size_t pixelCount) const;
    /// Converts BGRA pixels in place from device RGB to this space, if it is an RGB space.
    void convertFromDeviceRGB(std::uint8_t* bgra, std::size_t pixelCount) const;

    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;

private:
    explicit DWColorSpace(int componentCount, Data profile = {});

    struct Transforms;
    const int _componentCount;
    const Data _profile;
    std::unique_ptr<Transforms> _transforms;
};

} // namespace lumavex
