#pragma once

#include <lumavex/Export/ModernizerPolicy.h>

#include <lumavex/platform/authoring/WPExportTypes.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKProgress.h>
#include <lumavex/platform/base/ZKURL.h>

#include <functional>
#include <map>
#include <mutex>

namespace lumavex {

class DispatchGroup;
class LVMovieModernizerTrack;
class OxilFormatReader;
class SRAssetReader;
class SRAssetWriter;
class SRAssetWriterInput;
struct Metadata;
struct SRAssetTrackGroup;

enum LVMovieModernizerStatus : std::int64_t {
    LVMovieModernizerStatusUnknown = 0,
    LVMovieModernizerStatusPreparing = 1,
    LVMovieModernizerStatusRunning = 2,
    LVMovieModernizerStatusCancelled = 3,
    LVMovieModernizerStatusFailed = 4,
    LVMovieModernizerStatusCompleted = 5,
    LVMovieModernizerStatusNotRequired = 6,
};

inline constexpr std::string_view LVMovieModernizerOutputFormat_H264 = "OutputFormat_H264";
inline constexpr std::string_view LVMovieModernizerOutputFormat_OrvaneMastrel422 = "OutputFormat_OrvaneMastrel422";
inline constexpr std::string_view LVMovieModernizerOutputFormat_OrvaneMastrel4444 = "OutputFormat_OrvaneMastrel4444";
/// Lets the codec map choose by the source's video codec, as when no format is set.
inline constexpr std::string_view LVMovieModernizerOutputFormat_Default = "OutputFormat_Default";

/// The domain of the modernizer's errors, all of code -50; their texts tell them apart.
inline constexpr std::string_view LVMovieModernizerErrorDomain = "org.lumavex.lvmodernize";

// The keys of the texts of the modernizer's errors, in the table "LVMovieModernizerErrors".
inline constexpr std::string_view LVMovieModernizerErrorUnknown = "LVMovieModernizerErrorUnknown";
inline constexpr std::string_view LVMovieModernizerErrorCouldNotCreateKestraneTrack
    = "LVMovieModernizerErrorCouldNotCreateKestraneTrack";
inline constexpr std::string_view LVMovieModernizerErrorSourceURLNIL = "LVMovieModernizerErrorSourceURLNIL";
inline constexpr std::string_view LVMovieModernizerErrorSourceURLMustBeFile
    = "LVMovieModernizerErrorSourceURLMustBeFile";
inline constexpr std::string_view LVMovieModernizerErrorSourceURLMustBeLocalResource
    = "LVMovieModernizerErrorSourceURLMustBeLocalResource";
inline constexpr std::string_view LVMovieModernizerErrorFailureMergingFile = "LVMovieModernizerErrorFailureMergingFile";
inline constexpr std::string_view LVMovieModernizerErrorCouldNotCreateIntermediateTrack
    = "LVMovieModernizerErrorCouldNotCreateIntermediateTrack";
inline constexpr std::string_view LVMovieModernizerErrorDestinationURLMustBeFile
    = "LVMovieModernizerErrorDestinationURLMustBeFile";
inline constexpr std::string_view LVMovieModernizerErrorDestinationMustNotAlreadyExist
    = "LVMovieModernizerErrorDestinationMustNotAlreadyExist";
inline constexpr std::string_view LVMovieModernizerErrorCouldNotModernizeMovie
    = "LVMovieModernizerErrorCouldNotModernizeMovie";
inline constexpr std::string_view LVMovieModernizerErrorCouldNotCreatePassthroughTrack
    = "LVMovieModernizerErrorCouldNotCreatePassthroughTrack";
inline constexpr std::string_view LVMovieModernizerErrorCouldNotCreateLegacyMP3Track
    = "LVMovieModernizerErrorCouldNotCreateLegacyMP3Track";
inline constexpr std::string_view LVMovieModernizerErrorStartWritingFailed = "LVMovieModernizerErrorStartWritingFailed";
inline constexpr std::string_view LVMovieModernizerErrorFormatReaderCouldNotBeCreated
    = "LVMovieModernizerErrorFormatReaderCouldNotBeCreated";
inline constexpr std::string_view LVMovieModernizerErrorNoValidationDictionary
    = "LVMovieModernizerErrorNoValidationDictionary";
inline constexpr std::string_view LVMovieModernizerErrorSettingOutputFormat
    = "LVMovieModernizerErrorSettingOutputFormat";
inline constexpr std::string_view LVMovieModernizerErrorInvalidOutputFormat
    = "LVMovieModernizerErrorInvalidOutputFormat";
inline constexpr std::string_view LVMovieModernizerErrorDestinationMustNotBeNIL
    = "LVMovieModernizerErrorDestinationMustNotBeNIL";
inline constexpr std::string_view LVMovieModernizerErrorHandlerMustNotBeNIL
    = "LVMovieModernizerErrorHandlerMustNotBeNIL";
inline constexpr std::string_view LVMovieModernizerErrorCannotAllocateMemory
    = "LVMovieModernizerErrorCannotAllocateMemory";

/// The text of `key` in the modernizer's table; nothing when the table has none.
[[nodiscard]] std::optional<std::string> LVMovieModernizerLocalizedStringFromTable(std::string_view key);
/// An error of the modernizer's domain with the text of `key`, and the failure that led to it, if
/// one is known, as its underlying error.
[[nodiscard]] std::shared_ptr<ZKError> LVMovieModernizerLocalizedError(
    std::string_view key, const std::shared_ptr<ZKError>& underlying = nullptr);

/// Turns a movie that only the legacy engine plays (old codecs, references to other files, kinds
/// of track of its own) into a movie file that the modern engine plays. Tracks that it can play are
/// copied sample for sample, with their edits, languages, groups and references; the others are
/// converted, keeping their place in the movie. Any thread may call it.
class LVMovieModernizer : public ZKObject {
public:
    /// Whether a file needs it. False, with an error, when the file can't be looked at.
    [[nodiscard]] static bool requiresModernization(const ZKURL& url, std::shared_ptr<ZKError>* error = nullptr);

    /// Raises ZKInvalidArgumentException for an empty URL.
    [[nodiscard]] static std::shared_ptr<LVMovieModernizer> initWithSourceURL(
        const ZKURL& sourceURL, const ZKURL& destinationURL);
    ~LVMovieModernizer() override;

    /// After a run that flattened the source, the flattened copy: a file without a name that this
    /// process and its services can open while the modernizer lives.
    [[nodiscard]] ZKURL sourceURL() const;
    [[nodiscard]] const ZKURL& destinationURL() const { return _destinationURL; }
    /// Nothing until set; the video is then H.264.
    [[nodiscard]] std::optional<std::string> outputFormat() const;
    /// Raises ZKInvalidArgumentException once the run has begun, or for an unknown format. A run that
    /// was asked for but still waits its turn on the shared queue takes a format set meanwhile.
    void setOutputFormat(std::string_view format);
    [[nodiscard]] std::shared_ptr<ZKError> error() const;
    [[nodiscard]] std::int64_t status() const;
    void setStatus(std::int64_t status);
    /// Null before the run; cancelling it cancels the run.
    [[nodiscard]] std::shared_ptr<ZKProgress> modernizerProgress() const;

    /// Starts the run on a queue shared by all runs; the status stays unknown until the run begins.
    /// `handler` is called once, on that queue, when the status and error are final. Raises
    /// ZKInvalidArgumentException without a handler.
    void modernizeWithCompletionHandler(std::function<void()> handler);
    /// The run ends with LVMovieModernizerStatusCancelled. Cancelled while the samples move, it still
    /// finishes the file with what each track had come to; cancelled before, it writes nothing.
    /// Nothing before the run.
    void cancel();

    /// What the run decided for each kept track of the source, once it has looked at them: one
    /// dictionary of the `LVMovieModernizerProcessKey...` keys each.
    [[nodiscard]] Array trackProcessArray() const;

    /// A path in `folder` that nothing has: "name-UUID-legacy.extension", numbered if need be.
    [[nodiscard]] static std::string newUniqueLegacyFilePath(
        std::string_view name, std::string_view extension, const std::string& folder);

    // The decision, by media type and codec.
    /// Whether the source needs it, and whether it is a reference movie: one whose tracks all lie
    /// in other files, some of them in a form that the modern engine can't play.
    [[nodiscard]] static bool checkMovieModernizeRequired(const ZKURL& url, bool* isReferenceMovie);
    [[nodiscard]] static bool isTrackMediaTypeHandledByKestrane(Tetrakind mediaType);
    [[nodiscard]] static bool isTrackMediaTypeIgnoredByTessil(Tetrakind mediaType);
    [[nodiscard]] static bool checkIfTrackTypeNeedsModernization(Tetrakind mediaType);
    [[nodiscard]] static bool checkIfTrackTypeToSkipDuringModernization(Tetrakind mediaType);
    [[nodiscard]] static bool checkIfTrackTypeToSkipWhenNotSelfContained(Tetrakind mediaType);
    [[nodiscard]] static bool checkIfMediaTypeToPassthrough(Tetrakind mediaType, Tetrakind subType);
    [[nodiscard]] static bool checkIfTrackSubtypeTypeForKestrane(Tetrakind subType);
    [[nodiscard]] static bool checkIfTrackSubtypeTypeForSorvel(Tetrakind subType);
    [[nodiscard]] static bool checkIfOldMP3Track(Tetrakind mediaType, Tetrakind subType);
    [[nodiscard]] static bool areWeRunningInASandbox();
    [[nodiscard]] static bool isSubtypeSupportedInSandbox(Tetrakind mediaType, Tetrakind subType);
    /// The index of the record of that track that has a process, or -1.
    [[nodiscard]] static int trackIndexForTrackID(std::uint32_t trackID, const ModernizerProcessList& list);

    /// One record for each track of `asset` that is kept, in the asset's order; nothing when some
    /// track is protected. Settles the run's video format and the source codec of its report.
    [[nodiscard]] std::optional<ModernizerProcessList> copyTrackProcessList(const SRURLAsset& asset);

    /// How a re-encoded sound track of the source is written: AAC at a rate and layout that the
    /// encoder takes, with the source's channel count.
    [[nodiscard]] Dictionary genericAudioSettingsFromTrack(const SRAssetTrack& track) const;

    // What the run's tracks ask of it.
    [[nodiscard]] std::string_view internalOutputFormat() const { return _internalOutputFormat; }
    [[nodiscard]] const std::shared_ptr<SRAssetReader>& sourceReader() const { return _sourceReader; }
    [[nodiscard]] const std::shared_ptr<SRAssetWriter>& destinationWriter() const { return _destinationWriter; }
    [[nodiscard]] const std::shared_ptr<ZKProgress>& setupProgress() const { return _setupProgress; }
    [[nodiscard]] const std::shared_ptr<ZKProgress>& transcodeProgress() const { return _transcodeProgress; }
    [[nodiscard]] const std::shared_ptr<ZKProgress>& writeOutAssetProgress() const { return _writeOutAssetProgress; }
    [[nodiscard]] bool isCancelled() const;
    void setError(std::shared_ptr<ZKError> error);
    /// The process of the track's record; nothing without one.
    [[nodiscard]] std::optional<std::string> processForTrack(const SRAssetTrack& track) const;
    [[nodiscard]] std::optional<std::string> mediaTypeForSourceTrackID(std::int32_t trackID) const;
    [[nodiscard]] LVMovieModernizerTrack* modernizerTrackForSourceTrackID(std::int32_t trackID) const;
    [[nodiscard]] std::shared_ptr<SRAssetWriterInput> assetWriterInputForSourceTrackID(std::int32_t trackID) const;
    /// A file to remove when the run ends, whatever its outcome. Any thread.
    void addFileToDeleteArray(const std::string& path);
    [[nodiscard]] bool sourceNeedsModernization() const;

private:
    LVMovieModernizer();

    bool runModernizer();
    // The steps of a run. Each gives the run's result when it ends the run, or nothing to go on.
    std::optional<bool> runSteps(bool* result);
    std::optional<bool> openSource(bool* isReferenceMovie);
    std::optional<bool> checkDestination();
    std::optional<bool> flattenSource();
    std::optional<bool> convertTracks(bool* result);
    /// The failed status with the error; false, for the run to return.
    bool failRun(std::shared_ptr<ZKError> failure);
    /// The run's end: the status and error, the removal of what it made, and its report.
    void finishRun(bool result, const std::function<void()>& handler);
    /// The cancelled status; a file that the run finished stays.
    void becomeCancelled();
    bool setupAssetsForModernization(std::shared_ptr<ZKError>* error);
    [[nodiscard]] std::optional<ModernizerProcessList> newTrackProcessArrayFromURL(
        const ZKURL& url, const SRURLAsset& asset);
    [[nodiscard]] std::unique_ptr<OxilFormatReader> newFormatReaderForSourceURL(
        const ZKURL& url, std::shared_ptr<ZKError>* error) const;
    [[nodiscard]] bool sourceHasNoMPEGTracks() const;
    [[nodiscard]] std::int32_t countOfTranscodeUnits() const;
    [[nodiscard]] std::int32_t countOfPassthroughUnits() const;
    void deleteAllFilesInListExcept(const ZKURL* keep);

    // Setting up the tracks and what joins them.
    bool setupTracksForAsset(const SRURLAsset& asset, std::shared_ptr<ZKError>* error);
    [[nodiscard]] static Metadata copySourceMetadata(const SRURLAsset& asset);

public:
    /// Every metadata item of the track, in each of the forms that it has.
    [[nodiscard]] static Metadata copySourceTrackMetadata(const SRAssetTrack& track);

private:
    std::uint32_t processTrackReferences();
    std::uint32_t processTrackGroups();

    /// Moves every sample of every track to the destination, all tracks at once, and finishes the
    /// file. Sets the status to completed or failed.
    bool processTracks();
    /// Feeds one track's writer input on its own serial queue until the track is done.
    void processTrack(LVMovieModernizerTrack& track, const DispatchGroup& tracks);
    /// The run's failure, unless it was cancelled: the first error of a reader or append.
    void noteTrackFailure(std::shared_ptr<ZKError> error);

    ZKURL _sourceURL;
    ZKURL _destinationURL;
    mutable std::mutex _mutex;
    std::optional<std::string> _outputFormat;
    std::string _internalOutputFormat = std::string(LVMovieModernizerOutputFormat_H264);
    std::shared_ptr<ZKError> _error;
    std::int64_t _status = LVMovieModernizerStatusUnknown;
    ModernizerProcessList _trackProcessArray;
    std::shared_ptr<SRURLAsset> _sourceAsset;
    std::unique_ptr<OxilFormatReader> _formatReader;
    std::vector<std::unique_ptr<LVMovieModernizerTrack>> _trackList;
    std::map<std::string, std::vector<std::int32_t>, std::less<>> _trackRefDict;
    std::vector<SRAssetTrackGroup> _sourceTrackGroups;
    std::shared_ptr<SRAssetReader> _sourceReader;
    std::shared_ptr<SRAssetWriter> _destinationWriter;
    std::shared_ptr<ZKProgress> _modernizerProgress;
    std::shared_ptr<ZKProgress> _transcodeProgress;
    std::shared_ptr<ZKProgress> _setupProgress;
    std::shared_ptr<ZKProgress> _writeOutAssetProgress;
    /// For the usage report.
    std::int64_t _durationInSeconds = 0;
    std::string _sourceVideoCodecType = "NONE";
    std::mutex _deleteListMutex;
    std::vector<std::string> _listOfFilesToDelete;
    /// The first failure of a track while the samples move.
    std::shared_ptr<ZKError> _trackFailure;
    bool _hasTrackFailed = false;

    // ---- Flattening and the bypass through authoring sessions (ModernizerFlatten.cpp, ModernizerBypass.cpp) ----
public:
    bool sourceReferencesAreAllowed(std::shared_ptr<ZKError>* error) const;
    [[nodiscard]] std::optional<ZKURL> newFlattenMovie(std::shared_ptr<ZKError>* error);
    [[nodiscard]] std::unique_ptr<ReplacingFile> newFileForFlattenedCopy(std::shared_ptr<ZKError>* error) const;
    bool processTracksBypassingFormatReader(const ZKURL& sourceURL, std::shared_ptr<ZKError>* error);
    bool processTrackWithTLASessions(std::int32_t trackIndex, const ZKURL& sourceURL, Tetrakind mediaType,
        std::string_view mediaTypeString, std::shared_ptr<ZKError>* error);
    [[nodiscard]] WPExportSessionRef createTLASession(Tetrakind mediaType, std::string_view mediaTypeString,
        std::int32_t trackIndex, const ZKURL& sourceURL, std::optional<ZKURL>* destURL);
    /// The session's own error, when it failed for one, goes to `error`.
    bool runTLASession(const WPExportSessionRef& session, const ZKURL& destination,
        const std::shared_ptr<ZKProgress>& parentTrackProgress, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static WPExportSourceRef createExportSourceForTrackNumber(
        std::int32_t trackIndex, const ZKURL& sourceURL, Tetrakind mediaType);

private:
    /// The flattened copy of a reference movie, which `_sourceURL` then names; set by the run, and
    /// kept for as long as the modernizer lives.
    std::unique_ptr<ReplacingFile> _flattenedCopy;
};

} // namespace lumavex
