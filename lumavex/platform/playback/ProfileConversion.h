#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <functional>

namespace lumavex {

/// Gives BGRA pixels whose colours are those of one profile the device RGB colours that they stand for.
using ProfileConversion = std::function<void(PXPixelBuffer& bgra)>;
/// The conversion for an ICC profile, or nothing for a profile that it can't use.
using ProfileConversionMaker = std::function<ProfileConversion(const Data& profile)>;

/// Colour profiles are known above this layer, which installs the maker that the compositor of
/// tracks asks. Until one is, a track's own profile is not followed. Any thread may call these.
void installProfileConversionMaker(ProfileConversionMaker maker);
[[nodiscard]] ProfileConversion profileConversionFor(const Data& profile);

} // namespace lumavex
