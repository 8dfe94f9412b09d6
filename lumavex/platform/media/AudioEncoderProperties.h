#pragma once

#include <lumavex/platform/media/AudioFormat.h>

#include <vector>

namespace lumavex {

/// A span of sample rates. Both ends 0 means any rate.
struct AudioValueRange {
    double mMinimum = 0;
    double mMaximum = 0;
};

/// The sample rates that the platform's encoder of `format` takes, or nothing when there is no such
/// encoder. An encoder that takes any rate answers one range of zeros.
[[nodiscard]] std::optional<std::vector<AudioValueRange>> AudioFormatAvailableEncodeSampleRates(Tetrakind format);

/// The layout tags that the platform's encoder takes for sound of that format and channel count, or
/// nothing when there is no such encoder.
[[nodiscard]] std::optional<std::vector<std::uint32_t>> AudioFormatAvailableEncodeChannelLayoutTags(
    const AudioStreamBasicDescription& stream);

/// The published tag of the layout's channel count for a layout given by bitmap or by descriptions;
/// a layout given by tag answers its tag.
[[nodiscard]] std::uint32_t AudioFormatTagForChannelLayout(const AudioChannelLayout& layout);

/// The published layout tags, by the channel count that each stands for: the usual arrangement of
/// that many speakers.
[[nodiscard]] std::uint32_t AudioChannelLayoutTagForChannelCount(std::uint32_t channelCount);

} // namespace lumavex
