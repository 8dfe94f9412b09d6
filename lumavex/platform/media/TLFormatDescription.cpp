#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

DWSize TLFormatDescription::displaySize(bool usesCleanAperture) const
{
    const auto& aperture = video.traits.cleanAperture;
    return video.traits.pixelAspectRatio.squared(usesCleanAperture && aperture ? aperture->size : encodedSize());
}

} // namespace lumavex
