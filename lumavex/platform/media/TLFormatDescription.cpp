#include <lumavex/platform/media/TLFormatDescription.h>

#include <algorithm>

namespace lumavex {

DWSize TLFormatDescription::displaySize(bool usesCleanAperture) const
{
    const auto& aperture = video.traits.cleanAperture;
    return video.traits.pixelAspectRatio.squared(usesCleanAperture && aperture ? aperture->size : encodedSize());
}

bool TLFormatDescription::isProtected() const
{
    // A protected entry is named for its kind of media; the codec's own tag is kept inside it.
    constexpr Tetrakind protectedTags[] = {fourCC("encv"), fourCC("enca"), fourCC("enct"), fourCC("encs"),
        fourCC("drms"), fourCC("drmi"), fourCC("drmt"), fourCC("paac"), fourCC("pac3")};
    return std::ranges::count(protectedTags, mediaSubType) > 0;
}

} // namespace lumavex
