#pragma once

#include <lumavex/platform/authoring/SRAssetReader.h>
#include <lumavex/platform/authoring/SRAssetWriter.h>
#include <lumavex/platform/base/ZKProgress.h>

#include <atomic>
#include <functional>

namespace lumavex {

class LVMovieModernizer;

/// Carries one source track through a run: it reads the track's samples through its reader output,
/// appends them to its writer input, and reports the track's progress. The subclasses decide where
/// the samples are read from and with which settings. While the samples move, a track is used only
/// by its own serial queue.
class LVMovieModernizerTrack {
public:
    virtual ~LVMovieModernizerTrack();
    LVMovieModernizerTrack(const LVMovieModernizerTrack&) = delete;
    LVMovieModernizerTrack& operator=(const LVMovieModernizerTrack&) = delete;

    /// The next sample of the reader output; nothing at its end.
    [[nodiscard]] std::optional<TLSampleBuffer> copyNextSampleBuffer();
    /// False, with a line in the log, when there is no buffer or the writer input refuses it.
    bool writeNextOutputSampleBuffer(const TLSampleBuffer* buffer);

    /// Makes the reader output of `track`, with the settings of a decoding output or none to read the
    /// stored samples. Throws ZKException where the reader can't take it.
    void addTrackToSourceReader(
        std::shared_ptr<SRAssetTrack> track, SRAssetReader& reader, std::optional<Dictionary> settings);
    /// Makes the writer input and adds it to the modernizer's writer. Language, layer and metadata
    /// come from `originalTrack` where it is given (the source track that `track`, read from another
    /// file, stands for), else from `track`. Throws ZKException where the writer can't take it.
    void addTrackToDestinationWriter(const std::shared_ptr<SRAssetTrack>& track, LVMovieModernizer& modernizer,
        std::optional<Dictionary> settings, const std::shared_ptr<SRAssetTrack>& originalTrack);

    /// Prepares reading; false when it can't go on. The first track that reads from the shared
    /// source reader starts it for all of them.
    virtual bool startup();
    /// Whether the track's reading came to its end.
    virtual bool cleanup();
    /// Moves the track's progress to the sample at `time`.
    void updateTrackCompletedTime(TLTime time);
    /// Moves the track's progress to its end, once all of its samples are written.
    void completeTrackProgress();

    [[nodiscard]] std::int32_t sourceID() const { return _sourceID; }
    [[nodiscard]] const std::string& sourceMediaType() const { return _sourceMediaType; }
    [[nodiscard]] bool sourceTrackIsEnabled() const { return _sourceTrackIsEnabled; }
    [[nodiscard]] const std::shared_ptr<SRAssetTrack>& sourceTrack() const { return _sourceTrack; }
    [[nodiscard]] const std::shared_ptr<SRAssetWriterInput>& writerInput() const { return _writerInput; }
    [[nodiscard]] const std::shared_ptr<ZKProgress>& trackProgress() const { return _trackProgress; }
    /// The reader that the track reads from, when it isn't the shared one.
    [[nodiscard]] virtual std::shared_ptr<SRAssetReader> ownReader() const { return _legacyLVAssetReader; }

    // The gap before the first sample of a sound track read from another file, which the loop puts
    // back in front of the samples.
    [[nodiscard]] bool hasEmptyEditAtStart() const { return _hasEmptyEditAtStart; }
    [[nodiscard]] bool insertedEmptyEditAtStart() const { return _insertedEmptyEditAtStart; }
    void setInsertedEmptyEditAtStart() { _insertedEmptyEditAtStart = true; }
    [[nodiscard]] TLTimeRange emptyEditTimeRange() const { return _emptyEditTimeRange; }

protected:
    LVMovieModernizerTrack(
        std::shared_ptr<SRURLAsset> sourceAsset, std::shared_ptr<SRAssetTrack> track, LVMovieModernizer& modernizer);
    /// Records the gap, if any, before the first media of `originalTrack`, a sound track.
    void findLeadingGap(const std::shared_ptr<SRAssetTrack>& originalTrack);
    /// The name of the track for the log.
    [[nodiscard]] std::string described() const;
    /// Runs `connect`, which makes the reader output and the writer input; false, with
    /// `failureFormat` (track, media type, exception) in the log, when either can't be made.
    bool connected(std::string_view failureFormat, const std::function<void()>& connect);
    /// Whether `reader` came to the end of what it read; logs why not.
    bool readerCompleted(const SRAssetReader* reader) const;

    LVMovieModernizer& _modernizer;
    std::shared_ptr<SRURLAsset> _sourceAsset;
    std::shared_ptr<SRAssetTrack> _sourceTrack;
    std::int32_t _sourceID = 0;
    float _sourceDataRate = 0;
    std::int32_t _sourceTimeScale = 0;
    Metadata _sourceTrackMetadata;
    std::shared_ptr<SRAssetReaderTrackOutput> _readerOutput;
    std::shared_ptr<SRAssetWriterInput> _writerInput;
    std::string _sourceMediaType;
    Tetrakind _sourceMediaSubType = 0;
    bool _sourceTrackIsEnabled = false;
    std::int32_t _sourceBufferCount = 0;
    std::int32_t _outputBufferCount = 0;
    std::optional<ZKURL> _legacyLVURL;
    std::shared_ptr<SRAssetReader> _legacyLVAssetReader;
    std::shared_ptr<ZKProgress> _trackProgress;
    /// The count that the main queue is yet to set, or -1: one change waits there at a time, however
    /// fast the samples come.
    std::shared_ptr<std::atomic<std::int64_t>> _pendingCompletedCount = std::make_shared<std::atomic<std::int64_t>>(-1);
    /// The latest time that the progress was moved to: pictures come in decoding order, so their times
    /// go back now and then, and the progress must not. Only the track's own queue touches it.
    std::int64_t _furthestCompletedCount = 0;
    TLTimeRange _timeRange;
    bool _hasEmptyEditAtStart = false;
    bool _insertedEmptyEditAtStart = false;
    TLTimeRange _emptyEditTimeRange;
    std::uint64_t _countOfEditSegments = 0;
};

/// A track that the modern engine plays: its samples are copied as they are, from the reader that
/// the run shares among such tracks.
class LVMovieModernizerPassthroughTrack : public LVMovieModernizerTrack {
public:
    /// Null when the reader or the writer can't take the track. Each strategy's `cause` is why it
    /// couldn't be made, where a failure of the platform, such as a full disk, said so.
    [[nodiscard]] static std::unique_ptr<LVMovieModernizerTrack> initWithSourceAsset(
        const std::shared_ptr<SRURLAsset>& asset, const std::shared_ptr<SRAssetTrack>& track,
        LVMovieModernizer& modernizer, std::shared_ptr<ZKError>* cause = nullptr);

private:
    using LVMovieModernizerTrack::LVMovieModernizerTrack;
};

/// A track read from an asset of its own, decoding sound to linear PCM and writing it as AAC, or as
/// linear PCM in the editing formats; other media are copied. It carries sound that the modern
/// engine decodes but doesn't keep, and each interim file that the authoring service makes.
class LVMovieModernizerLegacyLVTrackPassthrough : public LVMovieModernizerTrack {
public:
    [[nodiscard]] static std::unique_ptr<LVMovieModernizerTrack> initWithSourceAsset(
        const std::shared_ptr<SRURLAsset>& asset, const std::shared_ptr<SRAssetTrack>& track,
        LVMovieModernizer& modernizer, std::shared_ptr<ZKError>* cause = nullptr);
    bool startup() override;
    bool cleanup() override;

private:
    using LVMovieModernizerTrack::LVMovieModernizerTrack;
};

/// A picture or sound track of an old codec, converted by the authoring service into an interim
/// file, which is then read. Sound becomes AAC, or linear PCM in the 422 editing format; the track
/// keeps the source track's language, layer and leading gap.
class LVMovieModernizerLegacyLVTrack : public LVMovieModernizerTrack {
public:
    [[nodiscard]] static std::unique_ptr<LVMovieModernizerTrack> initWithSourceAsset(
        const std::shared_ptr<SRURLAsset>& asset, const std::shared_ptr<SRAssetTrack>& track,
        LVMovieModernizer& modernizer, std::shared_ptr<ZKError>* cause = nullptr);
    bool startup() override;
    bool cleanup() override;
    /// The authoring port for the media type; empty, with a line in the log, for anything but
    /// picture and sound.
    [[nodiscard]] static std::string_view tlaPortNameFromMediaType(std::string_view mediaType);

private:
    using LVMovieModernizerTrack::LVMovieModernizerTrack;
};

/// Old MP3 sound, whose packets are copied into a temporary MP3 file and read back from there,
/// so that the modern file carries them without encoding them again.
class LVMovieModernizerLegacyMP3Track : public LVMovieModernizerTrack {
public:
    [[nodiscard]] static std::unique_ptr<LVMovieModernizerTrack> initWithSourceAsset(
        const std::shared_ptr<SRURLAsset>& asset, const std::shared_ptr<SRAssetTrack>& track,
        LVMovieModernizer& modernizer, std::shared_ptr<ZKError>* cause = nullptr);
    ~LVMovieModernizerLegacyMP3Track() override;
    bool startup() override;
    bool cleanup() override;
    [[nodiscard]] std::shared_ptr<SRAssetReader> ownReader() const override { return _legacyMP3AssetReader; }

    /// An asset on a temporary MP3 file holding the packets of `track`, on the modernizer's delete
    /// list; null on failure or cancellation, leaving no file.
    [[nodiscard]] std::shared_ptr<SRURLAsset> newMP3AssetInTmpDirectoryFromAudioTrack(
        const std::shared_ptr<SRAssetTrack>& track, const std::shared_ptr<SRURLAsset>& asset,
        LVMovieModernizer& modernizer, std::shared_ptr<ZKError>* error);
    /// Writes the reader's packets to the file until they end, a write fails (the failure, and the
    /// reading cancelled) or the track is cancelled: whether it was. `copied` follows the packets' times
    /// in hundredths of a second, as the track's own progress does.
    bool copyPacketsToFile(SRAssetReader& reader, SRAssetReaderTrackOutput& output, int file, const std::string& path,
        const std::shared_ptr<ZKProgress>& copied, std::shared_ptr<ZKError>* failure);

private:
    using LVMovieModernizerTrack::LVMovieModernizerTrack;

    std::optional<ZKURL> _legacyMP3URL;
    std::shared_ptr<SRAssetReader> _legacyMP3AssetReader;
};

} // namespace lumavex
