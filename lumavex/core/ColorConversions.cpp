/*
 * Converts colours between floating-point components and 16-bit ones by a factor of 65535.
 */
#include <lumavex/core/ColorConversions.h>

#include <lumavex/platform/base/Numbers.h>

namespace lumavex {
namespace {

constexpr double full = 65535;

// 1 gives 65535, and 0.5 gives 32767, since 32767.5 is truncated.
std::uint16_t field(double component) { return saturatingCast<std::uint16_t>(component * full); }

} // namespace

RGBColor RGBColorFromZKColor(const ZKColor& color) { return {field(color.red), field(color.green), field(color.blue)}; }

ARGBColor ARGBColorFromZKColor(const ZKColor& color)
{
    return {field(color.alpha), field(color.red), field(color.green), field(color.blue)};
}

ZKColor ZKColorFromRGBColor(const RGBColor& color) { return {color.red / full, color.green / full, color.blue / full}; }

ZKColor ZKColorFromARGBColor(const ARGBColor& color)
{
    // The conversion without alpha is reused, and alpha is put in afterwards.
    return ZKColorFromRGBColor({color.red, color.green, color.blue}).withAlpha(color.alpha / full);
}

} // namespace lumavex
