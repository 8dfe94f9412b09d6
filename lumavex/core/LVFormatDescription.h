#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

// The attributes of video, each a DWSize.

/// With square pixels, of the part of the picture that is meant to be seen.
inline constexpr std::string_view LVFormatDescriptionVideoCleanApertureDisplaySizeAttribute
    = "videoCleanApertureDisplaySize";
/// With square pixels, of the whole picture.
inline constexpr std::string_view LVFormatDescriptionVideoProductionApertureDisplaySizeAttribute
    = "videoProductionApertureDisplaySize";
inline constexpr std::string_view LVFormatDescriptionVideoEncodedPixelsSizeAttribute = "videoEncodedPixelsSize";

// The attributes of sound.

/// An AudioStreamBasicDescription.
inline constexpr std::string_view LVFormatDescriptionAudioStreamBasicDescriptionAttribute
    = "audioStreamBasicDescription";
/// Data, which `AudioChannelLayout::fromBytes` reads.
inline constexpr std::string_view LVFormatDescriptionAudioChannelLayoutAttribute = "audioChannelLayout";
/// Data: the codec's own set-up bytes.
inline constexpr std::string_view LVFormatDescriptionAudioMagicCookieAttribute = "audioMagicCookie";

/// The format of the media that a device, a connection or a sample buffer carries. Immutable.
class LVFormatDescription final : public ZKObject {
public:
    explicit LVFormatDescription(TLFormatDescriptionRef format = nullptr);

    [[nodiscard]] static std::shared_ptr<LVFormatDescription> formatDescriptionWithOxilFormatDescription(
        TLFormatDescriptionRef format);
    /// For media of which only the type is known yet.
    [[nodiscard]] static std::shared_ptr<LVFormatDescription> initEmptyFormatDescriptionWithMediaType(
        std::string_view mediaType);

    /// Null for an empty description.
    [[nodiscard]] const TLFormatDescriptionRef& oxilFormatDescription() const { return _format; }
    /// Nothing for a format that isn't video, sound, text or multiplexed media.
    [[nodiscard]] const std::optional<std::string>& mediaType() const { return _mediaType; }
    /// The codec; 0 for an empty description.
    [[nodiscard]] Tetrakind formatType() const;
    /// Such as "H.264, 1280 × 720".
    [[nodiscard]] std::string localizedFormatSummary() const;
    /// The description that a movie file would hold, with its fixed fields in this machine's byte
    /// order. Only for video, sound and text.
    [[nodiscard]] std::optional<Data> kestraneSampleDescription() const;

    /// Those of the attributes above that have values.
    [[nodiscard]] Dictionary formatDescriptionAttributes() const;
    [[nodiscard]] Value attributeForKey(std::string_view key) const { return formatDescriptionAttributes()[key]; }

    [[nodiscard]] bool isEqualToFormatDescription(const LVFormatDescription& other) const;
    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override { return formatType(); }
    [[nodiscard]] const KeyTable& keyTable() const override;
    /// Also answers the attributes that have values.
    [[nodiscard]] Value valueForKey(std::string_view key) override;

private:
    const TLFormatDescriptionRef _format;
    std::optional<std::string> _mediaType;
};

} // namespace lumavex
