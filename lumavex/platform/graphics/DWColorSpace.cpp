/*
 * Converts colours and pixels between a colour space and the sRGB that drawing uses. A space
 * without a profile is converted by plain arithmetic, chosen by its number of components; one with
 * a profile holds Little CMS transforms, made once when the space is created. Calibrated and video
 * spaces are first written out as ICC profiles and then go through createWithICCProfile() like any
 * other, so equality comes down to comparing bytes.
 */
#include <lumavex/platform/graphics/DWColorSpace.h>

#include <algorithm>
#include <cmath>
#include <lcms2.h>

namespace lumavex {
namespace {

using Profile = std::unique_ptr<void, decltype([](void* profile) { cmsCloseProfile(profile); })>;
using Transform = std::unique_ptr<void, decltype([](void* transform) { cmsDeleteTransform(transform); })>;
using Curve = std::unique_ptr<cmsToneCurve, decltype([](cmsToneCurve* curve) { cmsFreeToneCurve(curve); })>;

constexpr cmsCIExyY d65 {0.3127, 0.3290, 1};

/// By their code points in ISO/IEC 23091-2.
const std::map<int, cmsCIExyYTRIPLE>& videoPrimaries()
{
    static const std::map<int, cmsCIExyYTRIPLE> table {
        {1, {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}},
        {5, {{0.640, 0.330, 1}, {0.290, 0.600, 1}, {0.150, 0.060, 1}}},
        {6, {{0.630, 0.340, 1}, {0.310, 0.595, 1}, {0.155, 0.070, 1}}},
        {7, {{0.630, 0.340, 1}, {0.310, 0.595, 1}, {0.155, 0.070, 1}}},
        {9, {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}},
        {12, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}},
    };
    return table;
}

/// Broadcast video is shown with the display's own curve, as every other player shows it.
Curve videoCurve(int transfer)
{
    constexpr int gamma22 = 4, gamma28 = 5, linear = 8;
    if (transfer == gamma22 || transfer == gamma28 || transfer == linear)
        return Curve(cmsBuildGamma(nullptr, transfer == gamma22 ? 2.2 : transfer == gamma28 ? 2.8 : 1));
    constexpr int piecewiseCurve = 4;
    // In order: exponent, scale, offset, slope of the straight part, and where that part ends. An
    // input of 0.5 gives ((0.5 + 0.055) / 1.055) ^ 2.4, about 0.214, and one below 0.04045 is just
    // divided by 12.92.
    constexpr double sRGB[] {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return Curve(cmsBuildParametricToneCurve(nullptr, piecewiseCurve, sRGB));
}

cmsCIExyY chromaticity(const double* xyz)
{
    const double sum = xyz[0] + xyz[1] + xyz[2];
    return {xyz[0] / sum, xyz[1] / sum, 1};
}

DWColorSpaceRef spaceWithPrimaries(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, const Curve& curve)
{
    cmsToneCurve* curves[] {curve.get(), curve.get(), curve.get()};
    const Profile profile(curve ? cmsCreateRGBProfile(&white, &primaries, curves) : nullptr);
    cmsUInt32Number size = 0;
    // Without a buffer the first call only reports the size, and the second one writes the bytes.
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size))
        return nullptr;
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile.get(), bytes.data(), &size);

    // Without its date of creation, a profile equals any other that was made from the same numbers.
    constexpr int dateOffset = 24, dateSize = 12;
    std::fill_n(bytes.begin() + dateOffset, dateSize, 0);
    return DWColorSpace::createWithICCProfile(std::move(bytes));
}

} // namespace

// toDevice is there for each space with a profile, fromDevice only for RGB ones. The type is
// complete only in this file, which is why the destructor is defined here too.
struct DWColorSpace::Transforms {
    Transform toDevice;
    Transform fromDevice;
};

DWColorSpace::DWColorSpace(int componentCount, Data profile)
    : _componentCount(componentCount)
    , _profile(std::move(profile))
{
}

DWColorSpace::~DWColorSpace() = default;

const DWColorSpaceRef& DWColorSpace::deviceRGB()
{
    // The object is never deleted, so it can still be used while other statics are destroyed at
    // exit.
    static const auto& space = *new DWColorSpaceRef(new DWColorSpace(3));
    return space;
}

const DWColorSpaceRef& DWColorSpace::genericGray()
{
    static const auto& space = *new DWColorSpaceRef(new DWColorSpace(1));
    return space;
}

const DWColorSpaceRef& DWColorSpace::deviceCMYK()
{
    static const auto& space = *new DWColorSpaceRef(new DWColorSpace(4));
    return space;
}

DWColorSpaceRef DWColorSpace::createWithICCProfile(const Data& profile)
{
    const Profile source(profile.empty() ? nullptr : cmsOpenProfileFromMem(profile.data(), profile.size()));
    if (!source)
        return nullptr;
    // A damaged profile can name any four bytes, which the enumeration has no value for, so they
    // are looked at as a number first.
    const auto signature = std::uint32_t(cmsGetColorSpace(source.get()));
    if (signature != cmsSigGrayData && signature != cmsSigRgbData && signature != cmsSigCmykData)
        return nullptr;
    const auto model = cmsColorSpaceSignature(signature);

    // Transforms without a cache can be shared between threads.
    const Profile device(cmsCreate_sRGBProfile());
    auto transforms = std::make_unique<Transforms>();
    // The formatter follows the profile's own channels at one byte each, which is the layout that
    // convertToDeviceRGB() takes.
    transforms->toDevice.reset(
        cmsCreateTransform(source.get(), cmsFormatterForColorspaceOfProfile(source.get(), 1, false), device.get(),
            TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    if (!transforms->toDevice)
        return nullptr;
    if (model == cmsSigRgbData) {
        // Source and destination have the same layout, so pixels can be converted in place. If
        // this transform can't be made the space is still returned, and convertFromDeviceRGB()
        // then leaves pixels as they are.
        transforms->fromDevice.reset(cmsCreateTransform(
            device.get(), TYPE_BGRA_8, source.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    }
    // The space isn't const yet, so the transforms can be added before anyone else sees it.
    std::shared_ptr<DWColorSpace> space(new DWColorSpace(int(cmsChannelsOf(model)), profile));
    space->_transforms = std::move(transforms);
    return space;
}

DWColorSpaceRef DWColorSpace::createCalibratedRGB(
    const std::array<double, 3>& whitePoint, double gamma, const std::array<double, 9>& matrix)
{
    return spaceWithPrimaries(chromaticity(whitePoint.data()),
        {chromaticity(&matrix[0]), chromaticity(&matrix[3]), chromaticity(&matrix[6])},
        Curve(cmsBuildGamma(nullptr, gamma)));
}

DWColorSpaceRef DWColorSpace::createWithColorDescription(const ColorDescription& description)
{
    const auto primaries = videoPrimaries().find(description.primaries);
    // Unknown primaries give null, whereas a transfer that videoCurve() doesn't name gets the sRGB
    // curve.
    if (primaries == videoPrimaries().end())
        return nullptr;
    return spaceWithPrimaries(d65, primaries->second, videoCurve(description.transfer));
}

DWColor DWColorSpace::color(std::span<const double> components, double alpha) const
{
    std::array<double, 4> given {};
    std::copy_n(components.begin(), std::min<std::size_t>(components.size(), _componentCount), given.begin());
    // The built-in gray and RGB spaces skip the detour through bytes below, so they keep full
    // precision and don't round 0.5 to 128 / 255.
    if (!_transforms && _componentCount == 1)
        return DWColor::gray(given[0], alpha);
    if (!_transforms && _componentCount == 3)
        return {given[0], given[1], given[2], alpha};

    std::array<std::uint8_t, 4> bytes {};
    std::ranges::transform(
        given, bytes.begin(), [](double value) { return saturatingCast<std::uint8_t>(value * 255 + 0.5); });
    std::uint8_t rgb[3];
    convertToDeviceRGB(bytes.data(), rgb, 1);
    return {rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, alpha};
}

void DWColorSpace::convertToDeviceRGB(const std::uint8_t* components, std::uint8_t* rgb, std::size_t pixelCount) const
{
    if (_transforms)
        return cmsDoTransform(_transforms->toDevice.get(), components, rgb, pixelCount);
    if (_componentCount == 3) {
        std::copy_n(components, 3 * pixelCount, rgb);
        return;
    }
    for (; pixelCount > 0; --pixelCount, components += _componentCount) {
        // Gray repeats its byte three times. For CMYK, ink and black each take away their share:
        // 100 of cyan with 55 of black gives 155 * 200 / 255 = 121 of red.
        for (int channel = 0; channel < 3; ++channel)
            *rgb++ = _componentCount == 1 ? components[0] : (255 - components[channel]) * (255 - components[3]) / 255;
    }
}

void DWColorSpace::convertFromDeviceRGB(std::uint8_t* bgra, std::size_t pixelCount) const
{
    if (_transforms && _transforms->fromDevice)
        cmsDoTransform(_transforms->fromDevice.get(), bgra, bgra, pixelCount);
}

bool DWColorSpace::isEqual(const ZKObject& other) const
{
    const auto* space = dynamic_cast<const DWColorSpace*>(&other);
    return space && space->_componentCount == _componentCount && space->_profile == _profile;
}

// Equal spaces have equal sizes and counts, so they hash alike. Two different RGB profiles of the
// same length collide, and isEqual() then tells them apart.
std::size_t DWColorSpace::hash() const { return _profile.size() + _componentCount; }

} // namespace lumavex
