#pragma once

#include <lumavex/Export/ModernizerPolicy.h>

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKProgress.h>
#include <lumavex/platform/base/ZKURL.h>
#include <lumavex/platform/container/Track.h>

#include <functional>
#include <mutex>

namespace lumavex {

class LVMovieModernizerTrack;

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
inline constexpr std::string_view LVMovieModernizerErrorSettingOutputFormat
    = "LVMovieModernizerErrorSettingOutputFormat";
inline constexpr std::string_view LVMovieModernizerErrorInvalidOutputFormat
    = "LVMovieModernizerErrorInvalidOutputFormat";
inline constexpr std::string_view LVMovieModernizerErrorDestinationMustNotBeNIL
    = "LVMovieModernizerErrorDestinationMustNotBeNIL";
inline constexpr std::string_view LVMovieModernizerErrorHandlerMustNotBeNIL
    = "LVMovieModernizerErrorHandlerMustNotBeNIL";

/// An error of the modernizer's domain with the text of `key`.
[[nodiscard]] std::shared_ptr<ZKError> LVMovieModernizerLocalizedError(std::string_view key);

/// Turns a movie that only the legacy engine plays (old codecs, references to other files, kinds
/// of track of its own) into a movie file that the modern engine plays. Tracks that it can play are
/// copied sample for sample, with their edits, languages, groups and references; the others are
/// re-encoded, keeping their place in the movie. Any thread may call it.
class LVMovieModernizer : public ZKObject {
public:
    /// Whether a file needs it. False, with an error, when the file can't be looked at.
    [[nodiscard]] static bool requiresModernization(const ZKURL& url, std::shared_ptr<ZKError>* error = nullptr);

    /// Raises ZKInvalidArgumentException for an empty URL.
    [[nodiscard]] static std::shared_ptr<LVMovieModernizer> initWithSourceURL(
        const ZKURL& sourceURL, const ZKURL& destinationURL);
    ~LVMovieModernizer() override;

    [[nodiscard]] const ZKURL& sourceURL() const { return _sourceURL; }
    [[nodiscard]] const ZKURL& destinationURL() const { return _destinationURL; }
    /// Nothing until set; the video is then H.264.
    [[nodiscard]] std::optional<std::string> outputFormat() const;
    /// Raises ZKInvalidArgumentException once the run has started, or for an unknown format.
    void setOutputFormat(std::string_view format);
    [[nodiscard]] std::shared_ptr<ZKError> error() const;
    [[nodiscard]] std::int64_t status() const;
    void setStatus(std::int64_t status);
    /// Null before the run; cancelling it cancels the run.
    [[nodiscard]] std::shared_ptr<ZKProgress> modernizerProgress() const;

    /// Starts the run on a queue of its own. `handler` is called once, on that queue, when the status
    /// and error are final. Raises ZKInvalidArgumentException without a handler.
    void modernizeWithCompletionHandler(std::function<void()> handler);
    /// The run ends with LVMovieModernizerStatusCancelled. Nothing before the run.
    void cancel();

    /// What the run decided for each kept track of the source, once it has looked at them.
    [[nodiscard]] std::vector<ModernizerProcessRecord> trackProcessList() const;

    /// A path in `folder` that nothing has.
    [[nodiscard]] static std::string newUniqueLegacyFilePath(
        std::string_view name, std::string_view extension, const std::string& folder);

private:
    struct Run;
    LVMovieModernizer();
    void setError(std::shared_ptr<ZKError> error);
    /// False with the status and error set.
    bool runModernizer();
    bool fail(std::shared_ptr<ZKError> error);
    [[nodiscard]] LVMovieModernizerTrack* modernizerTrackForSourceTrackID(TrackID id) const;

    ZKURL _sourceURL;
    ZKURL _destinationURL;
    mutable std::mutex _mutex;
    std::optional<std::string> _outputFormat;
    std::string _internalOutputFormat = std::string(LVMovieModernizerOutputFormat_H264);
    std::shared_ptr<ZKError> _error;
    std::int64_t _status = LVMovieModernizerStatusUnknown;
    std::shared_ptr<ZKProgress> _modernizerProgress;
    std::shared_ptr<ZKProgress> _setupProgress;
    std::shared_ptr<ZKProgress> _transcodeProgress;
    std::shared_ptr<ZKProgress> _writeOutAssetProgress;
    std::vector<ModernizerProcessRecord> _trackProcessArray;
    std::vector<std::unique_ptr<LVMovieModernizerTrack>> _trackList;
    /// For the usage report.
    std::string _sourceVideoCodecType = "NONE";
    std::int64_t _durationInSeconds = 0;
    /// Private, removed with the modernizer: interim files, and a flattened copy of the source.
    std::string _temporaryFolder;
};

} // namespace lumavex
