#pragma once

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/platform/authoring/WPExportTypes.h>
#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

class LVMetadataItem;
class LVMovie;
class LVTrack;
class LVMutableExportOptions;
class ZKError;

// The presets, by identifier. Each names a template and a preset of the authoring service.
inline constexpr std::string_view LVExportOptionsOrvaneM4VCellular = "LVExportOptionsOrvaneM4VCellular";
inline constexpr std::string_view LVExportOptionsOrvaneM4V480pSD = "LVExportOptionsOrvaneM4V480pSD";
inline constexpr std::string_view LVExportOptionsOrvaneM4VPelliton = "LVExportOptionsOrvaneM4VPelliton";
inline constexpr std::string_view LVExportOptionsOrvaneM4VLoungebox = "LVExportOptionsOrvaneM4VLoungebox";
inline constexpr std::string_view LVExportOptionsOrvaneM4VWiFi = "LVExportOptionsOrvaneM4VWiFi";
inline constexpr std::string_view LVExportOptionsOrvaneM4V720pHD = "LVExportOptionsOrvaneM4V720pHD";
inline constexpr std::string_view LVExportOptionsOrvaneM4V1080pHD = "LVExportOptionsOrvaneM4V1080pHD";
inline constexpr std::string_view LVExportOptionsOrvaneM4A = "LVExportOptionsOrvaneM4A";
inline constexpr std::string_view LVExportOptionsKestraneMovie480p = "LVExportOptionsKestraneMovie480p";
inline constexpr std::string_view LVExportOptionsKestraneMovie720p = "LVExportOptionsKestraneMovie720p";
inline constexpr std::string_view LVExportOptionsKestraneMovie1080p = "LVExportOptionsKestraneMovie1080p";
inline constexpr std::string_view LVExportOptionsQuilleryMasterEncoding = "LVExportOptionsQuilleryMasterEncoding";

/// An option of a track source: an LVTimeRange. A start of zero and an indefinite duration change nothing.
inline constexpr std::string_view LVExportSourceOptionSourceTimeRange = "sourceTimeRange";

/// What a movie's helper answers for `movieFormatRepresentationAndAnchor`: the movie as it stands, as a
/// movie file in memory, and the place that the references in it are relative to.
inline constexpr std::string_view LVExportMovieDataKey = "LVExportMovieDataKey";
inline constexpr std::string_view LVExportMovieAnchorURLKey = "LVExportMovieAnchorURLKey";

/// Names a preset, and owns the authoring export that it makes once sources or metadata are given.
/// Immutable; the mutable subclass adds the sources. One thread at a time may use an object.
class LVExportOptions : public ZKObject {
public:
    /// The ten public presets, in the order of a menu.
    [[nodiscard]] static const std::vector<std::string>& allExportOptionsIdentifiers();
    [[nodiscard]] static std::optional<std::string> templateNameForIdentifier(std::string_view identifier);
    [[nodiscard]] static std::optional<std::string> presetNameForIdentifier(std::string_view identifier);
    /// All of them for a movie with sound, those with a picture for one with only video, else none.
    [[nodiscard]] static std::vector<std::string> exportOptionsIdentifiersCompatibleWithMovie(const LVMovie& movie);
    /// Raises ZKInternalInconsistencyException for an identifier that isn't public.
    [[nodiscard]] static std::string localizedNameForExportOptionsIdentifier(std::string_view identifier);
    [[nodiscard]] static std::shared_ptr<LVExportOptions> exportOptionsWithIdentifier(std::string_view identifier);

    /// Keeps a copy of `exportRef`, if given.
    [[nodiscard]] static std::shared_ptr<LVExportOptions> initWithIdentifier(
        std::optional<std::string> identifier, const WPExport* exportRef = nullptr);

    /// Itself, for immutable options.
    [[nodiscard]] virtual std::shared_ptr<LVExportOptions> copy();
    [[nodiscard]] std::shared_ptr<LVMutableExportOptions> mutableCopy() const;

    [[nodiscard]] const std::optional<std::string>& exportOptionsIdentifier() const { return _identifier; }
    /// Doesn't remake an export that is already made.
    void setExportOptionsIdentifier(std::optional<std::string> identifier) { _identifier = std::move(identifier); }
    /// Null until sources or metadata are given.
    [[nodiscard]] const WPExportRef& exportRef() const { return _exportRef; }
    /// Raises ZKInternalInconsistencyException for an identifier that isn't public.
    [[nodiscard]] std::string localizedExportOptionsSummary() const;
    /// Type identifiers, the most suitable first; nothing for an identifier without a template.
    [[nodiscard]] std::optional<std::vector<std::string>> recommendedFileTypesForExportedFile() const;
    /// False, with error 1502, for a sound preset given sources without sound.
    [[nodiscard]] bool validateSourceForExportIdentifier(std::shared_ptr<ZKError>* error = nullptr) const;

    /// The first source that couldn't be attached, which makes the export fail; null while all went well.
    [[nodiscard]] const std::shared_ptr<ZKError>& sourceFailure() const { return _sourceFailure; }

protected:
    friend class LVMutableExportOptions;
    LVExportOptions() = default;
    void takeSourceFlags(const LVExportOptions& other);

    std::optional<std::string> _identifier;
    bool _sourceSpecified = false;
    bool _hasVideo = false;
    bool _hasAudio = false;
    std::vector<std::shared_ptr<LVMetadataItem>> _metadata;
    WPExportRef _exportRef;
    std::shared_ptr<ZKError> _sourceFailure;
};

/// Options to which sources are attached: a whole movie, a track, or a track of a movie file.
class LVMutableExportOptions final : public LVExportOptions {
public:
    [[nodiscard]] static std::shared_ptr<LVMutableExportOptions> initWithIdentifier(
        std::optional<std::string> identifier, const WPExport* exportRef = nullptr);

    /// Immutable options with a copy of the export.
    [[nodiscard]] std::shared_ptr<LVExportOptions> copy() override;

    /// Its picture, sound, captions, subtitles, chapters and metadata, as the movie stands, edits and
    /// all. A kind of track that the movie lacks is no failure; any other failure is kept in
    /// `sourceFailure`, and answered.
    bool setMovieSource(const LVMovie& movie, std::shared_ptr<ZKError>* error = nullptr);
    /// Raises ZKInvalidArgumentException for a track that isn't among its movie's tracks. False,
    /// without an error, for a movie without a file.
    bool setTrackSourceWithTrack(const LVTrack& track, std::string_view portName, const Dictionary& options,
        std::shared_ptr<ZKError>* error = nullptr);
    /// `trackIndex` counts the tracks of the type in the file; -1 takes all of them.
    bool setTrackSourceWithURL(const ZKURL& url, std::string_view mediaType, std::int32_t trackIndex,
        std::string_view portName, const Dictionary& options, std::shared_ptr<ZKError>* error = nullptr);
    void setExportMetadata(const std::vector<std::shared_ptr<LVMetadataItem>>& items, std::string_view metadataFormat,
        bool replaceExisting);
    [[nodiscard]] std::vector<std::shared_ptr<LVMetadataItem>> exportMetadata() const { return _metadata; }
    [[nodiscard]] static std::vector<std::string> portNamesForMediaType(std::string_view mediaType);

    [[nodiscard]] static Tetrakind _lvdunmossTrackTypeFromLVTrackType(std::string_view mediaType);
    [[nodiscard]] static std::optional<std::string> _lvdunmossPortNameFromLVTrackType(std::string_view mediaType);
    /// Nothing when the type has no alternate group; else the index, among the tracks of the type, of
    /// the first enabled alternate, or none when no alternate is enabled.
    [[nodiscard]] static std::optional<std::vector<int>> _lvdunmossMediaIndexesForMediaType(
        std::string_view mediaType, const LVMovie& movie);

private:
    friend class LVExportOptions;
    LVMutableExportOptions() = default;

    WPStatus _createExportRefIfNeeded();
    void _addMetadataItem(const std::shared_ptr<LVMetadataItem>& item, std::string_view format);
    WPStatus _lvcreateWPExportFromMovie(const LVMovie& movie);
    WPStatus addSource(WPStatus made, const WPExportSourceRef& source, std::string_view port);
};

} // namespace lumavex
