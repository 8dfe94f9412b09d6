#pragma once

#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/media/AudioEncoderProperties.h>
#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

/// The rate nearest `target` that the platform's AAC encoder takes: the target itself when a range
/// holds it or takes any rate, else the nearest end of a range (the first of two equally near).
/// 0 when the encoder lists no rate; the target when it can't be asked.
[[nodiscard]] double validSampleRateForFormatAndTargetRate(double target);
/// The same, over the ranges that an encoder answered.
[[nodiscard]] double validSampleRateForFormatAndTargetRate(
    double target, const std::optional<std::vector<AudioValueRange>>& ranges);

/// 1 when the AAC encoder takes the layout, else 0. An encoder that can't be asked takes any.
[[nodiscard]] int audioChannelLayoutIsValidForFormat(const AudioChannelLayout& layout);
/// The same, over the tags that an encoder answered.
[[nodiscard]] int audioChannelLayoutIsValidForFormat(
    const AudioChannelLayout& layout, const std::optional<std::vector<std::uint32_t>>& acceptedTags);

/// The layout made for sound that has no usable one: by its channel count, stereo past eight.
[[nodiscard]] AudioChannelLayout tagOnlyChannelLayout(std::uint32_t channelsPerFrame);

/// A layout as the settings carry it: the record with room for one description, all zero after its
/// fields.
[[nodiscard]] Data channelLayoutRecord(const AudioChannelLayout& layout);

/// The writer settings with which sound of `format` (the first format of a track, or none) is
/// encoded as AAC: rate capped at 48 kHz, the source's channel count, and its layout where the
/// encoder takes it.
[[nodiscard]] Dictionary genericAudioSettings(const TLFormatDescription* format);

/// Picture formats whose pixels are RGB, which carry no colour tags of their own.
[[nodiscard]] int isRGBCodec(Tetrakind subType);

} // namespace lumavex
