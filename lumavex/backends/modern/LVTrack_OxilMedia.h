#pragma once

#include <lumavex/movie/LVTrackHelper.h>
#include <lumavex/platform/container/Track.h>

namespace lumavex {

class LVMovie_OxilMedia;
class MetadataItems;
class OxilPlaybackItem;

/// One track of a movie on the Oxil engine. It keeps nothing, but asks the movie's playback item each
/// time. The only change that it can make is to choose its track among that track's alternates.
class LVTrack_OxilMedia final : public LVTrackHelper {
public:
    using Text = std::optional<std::string>;
    using Items = std::vector<std::shared_ptr<LVMetadataItem>>;

    /// While a track's helper lives, asking again gives the same one. Null, without an error, for an
    /// identifier that the movie doesn't have.
    [[nodiscard]] static std::shared_ptr<LVTrack_OxilMedia> initWithTrackID(
        std::int32_t trackID, const std::shared_ptr<LVMovie>& movie, std::shared_ptr<ZKError>* error = nullptr);

    std::shared_ptr<LVMovie> movie() override { return _lvMovie; }
    std::int32_t trackID() override { return std::int32_t(_trackID); }
    bool usesOxilMedia() override { return true; }
    bool isDRMAuthorized() override { return true; }
    bool canDRMInteractWithUser() override { return true; }

    // What it holds

    Text mediaType() override;
    Text mediaTypeInMedia() override { return mediaType(); }
    Text mediaSubType() override;
    bool isVisual() override;
    bool hasAudio() override;
    bool isTimeCode() override { return oxilMediaType() == kTLMediaType_TimeCode; }
    Text codecName() override;
    Text format() override { return codecName(); }
    Text formatSummary() override;
    int dataRate() override { return saturatingCast<int>(bytesPerSecond()); }
    std::int64_t streamingBitsPerSecond() override;

    // Time

    std::int64_t timeScale() override;
    LVTime frameStartTime(LVTime) override;
    LVTime frameEndTime(LVTime time) override { return frameStartTime(time); }
    LVTime keyframeStartTime(LVTime time) override { return frameStartTime(time); }

    // Pictures

    DWSize dimensions() override;
    DWSize naturalSize() override;
    MatrixRecord matrix() override;
    float floatFrameRate() override;
    std::int64_t frameRate() override { return saturatingCast<std::int64_t>(floatFrameRate()); }
    int depth() override;
    Text depthString() override;
    bool singleFieldVideo() override;
    Text videoFormatString() override;

    // Sound

    float volume() override;
    std::optional<AudioStreamBasicDescription> audioStreamBasicDescription() override;
    std::optional<AudioChannelLayout> audioChannelLayout() override;
    int audioChannelCount() override;
    /// In kilohertz.
    float audioSampleRate() override;
    int audioSampleSize() override;
    Text channels() override;
    Text sampleSizeString() override;
    Text sampleRateString() override;
    Text audioFormatString() override;

    // Alternates

    bool isEnabled() override;
    void setEnabled(bool isEnabled) override;
    std::shared_ptr<LVTrack> alternate() override;
    std::shared_ptr<LVTrack> chapterlist() override;
    std::shared_ptr<LVTrack> referenceByType(Tetrakind type, std::int64_t) override;
    bool isExcludedFromAutoSelection() override;
    Text isoLanguageCodeAsString() override;
    std::int64_t isoLanguageCode() override;
    Text extendedLanguageTagString() override;

    // Names and metadata

    Text displayName() override { return displayNameShort(); }
    Text fullName() override { return displayNameShort(); }
    Text displayNameShort() override;
    Items commonMetadata() override;
    std::vector<std::string> availableMetadataFormats() override;
    Items metadataForFormat(std::string_view format) override;

private:
    using TrackRef = std::shared_ptr<const Track>;

    LVTrack_OxilMedia(TrackID trackID, std::shared_ptr<LVMovie> movie, std::shared_ptr<LVMovie_OxilMedia> movieHelper);

    // All are null once the movie has been invalidated.
    [[nodiscard]] std::shared_ptr<OxilPlaybackItem> item() const;
    [[nodiscard]] TrackRef track() const;
    /// Null in a stream, whose tracks have no headers or metadata.
    [[nodiscard]] TrackRef storedTrack() const;
    /// Null unless the track is in an alternate group.
    [[nodiscard]] TrackRef alternateTrack() const;
    [[nodiscard]] TLFormatDescriptionRef oxilFormatDescription() const;
    /// Null for a track of another type.
    [[nodiscard]] TLFormatDescriptionRef formatOfType(Tetrakind mediaType) const;

    [[nodiscard]] Tetrakind oxilMediaType() const;
    [[nodiscard]] Text formatName();
    [[nodiscard]] double bytesPerSecond() const;
    [[nodiscard]] MetadataItems metadata() const;

    const TrackID _trackID;
    const std::shared_ptr<LVMovie> _lvMovie;
    const std::shared_ptr<LVMovie_OxilMedia> _movieHelper;
};

} // namespace lumavex
