#pragma once

#include <lumavex/platform/media/Decoder.h>

namespace lumavex {

// Measures of a short stretch of sound, for meters. Full scale is 1.

/// The root mean square of each channel.
[[nodiscard]] std::vector<float> powerLevels(const AudioFrames& sound);
[[nodiscard]] std::vector<float> peakLevels(const AudioFrames& sound);
/// For each channel in turn, the amplitude in each of `bandCount` bands, which divide the range from
/// 40 Hz to 16 kHz into equal musical intervals.
[[nodiscard]] std::vector<float> bandLevels(const AudioFrames& sound, std::size_t bandCount);

} // namespace lumavex
