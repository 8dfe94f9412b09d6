#pragma once

#include <lumavex/platform/media/AudioFormat.h>
#include <lumavex/platform/media/PictureTraits.h>

namespace lumavex {

inline constexpr Tetrakind kTLMediaType_Video = fourCC("vide");
inline constexpr Tetrakind kTLMediaType_Audio = fourCC("soun");
inline constexpr Tetrakind kTLMediaType_Muxed = fourCC("muxx");
inline constexpr Tetrakind kTLMediaType_Text = fourCC("text");
inline constexpr Tetrakind kTLMediaType_Subtitle = fourCC("sbtl");
inline constexpr Tetrakind kTLMediaType_ClosedCaption = fourCC("clcp");
inline constexpr Tetrakind kTLMediaType_TimeCode = fourCC("tmcd");
inline constexpr Tetrakind kTLMediaType_Metadata = fourCC("meta");

/// What a run of samples is, and all that a decoder needs to know of it. It is filled in once and
/// then shared as a TLFormatDescriptionRef.
struct TLFormatDescription {
    struct Video {
        std::int32_t width = 0;
        std::int32_t height = 0;
        /// Bits per pixel as movie files state it; 33 to 40 are greys.
        int depth = 24;
        PictureTraits traits;
        /// For indexed colour: 0xAARRGGBB entries.
        std::vector<std::uint32_t> palette;

        bool operator==(const Video&) const = default;
    };
    struct Audio {
        AudioStreamBasicDescription stream;
        std::optional<AudioChannelLayout> layout;
        /// Bits per second, which a few old codecs need; 0 when unknown.
        std::int64_t bitRate = 0;

        bool operator==(const Audio&) const = default;
    };

    Tetrakind mediaType = 0;
    /// The codec's tag in a movie file, such as "avc1" or "mp4a".
    Tetrakind mediaSubType = 0;
    /// The codec's short name, such as "h264" or "mp3", where the tag doesn't settle it: for the
    /// several codecs of "mp4a" and "mp4v", and for codecs that have no tag. Else it may be empty.
    std::string codec;
    /// What the file calls the format, if anything.
    std::string formatName;
    /// The codec's own set-up bytes in the form that its decoder takes, such as an "avcC" box's contents.
    Data configuration;
    /// The whole entry of a movie file's sample table, byte for byte; empty for other sources.
    Data sampleDescription;
    Video video;
    Audio audio;

    [[nodiscard]] DWSize encodedSize() const { return {double(video.width), double(video.height)}; }
    /// The size with square pixels, of the clean aperture or of the whole picture.
    [[nodiscard]] DWSize displaySize(bool usesCleanAperture = true) const;
    /// Whether the samples are encrypted, so that only a holder of the key can decode them.
    [[nodiscard]] bool isProtected() const;

    bool operator==(const TLFormatDescription&) const = default;
};

using TLFormatDescriptionRef = std::shared_ptr<const TLFormatDescription>;

} // namespace lumavex
