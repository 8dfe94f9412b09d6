#pragma once

#include <string_view>

// The attributes with which `addImage` on a movie or a track of the legacy engine encodes its image
// into a sample of its own. It changes no sample that is already there.

namespace lumavex {

/// The codec, as the four characters of its tag in a movie file, such as "avc1" (the default),
/// "jpeg", "png " or "hvc1".
inline constexpr std::string_view LVAddImageCodecType = "LVAddImageCodecType";
/// From 0 to 1, for codecs that trade quality for size; 0.75 unless given.
inline constexpr std::string_view LVAddImageQuality = "LVAddImageQuality";
/// Of the new media; 600 unless given. The image's duration is rounded to it.
inline constexpr std::string_view LVAddImageTimeScale = "LVAddImageTimeScale";

} // namespace lumavex
