#pragma once

#include <lumavex/platform/authoring/SRAssetWriterInput.h>
#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKURL.h>
#include <lumavex/platform/container/MovieFileType.h>

namespace lumavex {

// File types of `SRAssetWriter::assetWriterWithURL`.
/// The classic movie file, which needs no file-type box.
inline constexpr std::string_view SRFileTypeKestraneMovie = "com.lumavex.kestrane-movie";
inline constexpr std::string_view SRFileTypeMPEG4 = "public.mpeg-4";
inline constexpr std::string_view SRFileTypeM4V = "com.lumavex.m4v-video";
inline constexpr std::string_view SRFileTypeM4A = "com.lumavex.m4a-audio";
inline constexpr std::string_view SRFileType3GPP = "public.3gpp";

/// The movie-file type of a file type; nothing for one that isn't ours.
[[nodiscard]] std::optional<MovieFileType> SRMovieFileTypeForFileType(std::string_view fileType);

enum SRAssetWriterStatus : std::int64_t {
    SRAssetWriterStatusUnknown = 0,
    SRAssetWriterStatusWriting = 1,
    SRAssetWriterStatusCompleted = 2,
    SRAssetWriterStatusFailed = 3,
    SRAssetWriterStatusCancelled = 4,
};

/// Writes a movie file from its inputs' samples, which may arrive on several threads at once and
/// at their own paces: interleaving is the writer's job.
///
/// While writing, the samples go to a private file beside the destination; finishing writes the
/// destination whole, index first, with each track's edits, then removes the private file. On a
/// failure or a cancel nothing is left at the destination or beside it. What was at the destination
/// stays until the new file is complete.
class SRAssetWriter : public std::enable_shared_from_this<SRAssetWriter> {
public:
    /// Fails for a URL that isn't a file's, a folder, a file type that isn't ours, or a folder that
    /// can't be written to.
    [[nodiscard]] static std::shared_ptr<SRAssetWriter> assetWriterWithURL(
        const ZKURL& outputURL, std::string_view fileType, std::shared_ptr<ZKError>* error = nullptr);
    /// A writer that is neither finished nor cancelled is cancelled.
    ~SRAssetWriter();

    [[nodiscard]] const ZKURL& outputURL() const { return _url; }

    // The movie's properties, written when it is finished.
    void setMetadata(Metadata metadata);
    void setMovieTimeScale(std::int32_t timescale);
    void setPreferredRate(double rate);
    /// Negative for a movie that prefers to open muted, as the movie header stores it.
    void setPreferredVolume(float volume);
    void setPreferredTransform(const MovieMatrix& transform);

    /// Only before writing, and an input of no other writer of a media type movie files hold.
    [[nodiscard]] bool canAddInput(const std::shared_ptr<SRAssetWriterInput>& input) const;
    /// Throws `ZKException` (ZKInvalidArgumentException) where `canAddInput` says no.
    void addInput(std::shared_ptr<SRAssetWriterInput> input);
    [[nodiscard]] std::vector<std::shared_ptr<SRAssetWriterInput>> inputs() const;
    /// Only before writing, of this writer's inputs, none of which is in another group.
    [[nodiscard]] bool canAddInputGroup(const std::shared_ptr<SRAssetWriterInputGroup>& group) const;
    void addInputGroup(std::shared_ptr<SRAssetWriterInputGroup> group);

    /// Opens the private file. False, with the status Failed and an error, when that can't be done.
    bool startWriting();
    /// Time `start` of the samples becomes the start of the movie; what is presented before it is
    /// hidden. Once, after `startWriting` and before the first append.
    void startSessionAtSourceTime(TLTime start);
    /// Marks every input finished and writes the file. `handler` is called once, on a thread of the
    /// writer's own, when the status is final: Completed, or Failed with an error.
    void finishWritingWithCompletionHandler(std::function<void()> handler);
    /// Stops writing and removes what was written. Inputs ask for nothing more.
    void cancelWriting();

    [[nodiscard]] SRAssetWriterStatus status() const;
    [[nodiscard]] std::shared_ptr<ZKError> error() const;

    SRAssetWriter(ZKURL url, std::string fileType, MovieFileType type);

private:
    friend class SRAssetWriterInput;
    struct Recording;

    bool append(const SRAssetWriterInput& input, const TLSampleBuffer& buffer);
    /// The first failure sticks; the private file goes.
    void fail(std::shared_ptr<ZKError> error);
    void finish();
    [[nodiscard]] bool writeDestination(std::shared_ptr<ZKError>* error);
    void removeRecording();

    const ZKURL _url;
    const std::string _fileType;
    const MovieFileType _type;
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<SRAssetWriterInput>> _inputs;
    std::vector<std::shared_ptr<SRAssetWriterInputGroup>> _groups;
    Metadata _metadata;
    std::int32_t _timescale = 600;
    double _preferredRate = 1;
    float _preferredVolume = 1;
    MovieMatrix _transform;
    SRAssetWriterStatus _status = SRAssetWriterStatusUnknown;
    std::shared_ptr<ZKError> _error;
    std::unique_ptr<Recording> _recording;
};

} // namespace lumavex
