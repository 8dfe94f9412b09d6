#pragma once

#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

/// Our own box in a sample description, for a codec that movie files have no tag for: the bit rate,
/// the bytes in a packet, the bits in a sample, and the codec's name.
inline constexpr std::string_view untaggedCodecBox = "lvcd";
/// The size of the fields that every sample description starts with; the last is its data reference.
inline constexpr std::size_t commonDescriptionFields = 8;

/// Reads one entry of a sample table. Fields that it lacks read as zero. Sound that doesn't state
/// its rate has the media's time scale.
[[nodiscard]] TLFormatDescription parseSampleDescription(const Box& entry, Tetrakind mediaType, std::int32_t timescale);

/// Whether a picture's or a sound's description that came from a file holds all the fields of its kind, and
/// whether there is one at all. One that a damaged box cut short reads as zeros, and one whose own boxes claim
/// sizes that can't be, such as a codec's set-up that runs past the end: a copy of either would be a description
/// that no reader can use. One of another kind has nothing to lack.
[[nodiscard]] bool holdsItsFields(const TLFormatDescription& format);

/// Sound whose packets all have one size and duration. A movie file indexes it frame by frame, in
/// chunks, instead of packet by packet.
struct SoundPacking {
    std::uint32_t frames = 0;
    std::uint32_t bytes = 0;

    [[nodiscard]] static std::optional<SoundPacking> of(const TLFormatDescription& format);

    bool operator==(const SoundPacking&) const = default;
};

} // namespace lumavex
