#pragma once

#include <lumavex/platform/authoring/SRAssetTrack.h>
#include <lumavex/platform/base/Value.h>

#include <mutex>

namespace lumavex {

class SRAssetReader;
class SRTrackSampleSource;

/// Gives the samples of one track of a reader's asset, in the order of the track's edits, timed on
/// the track's timeline.
///
/// Without settings the buffers hold the stored samples byte for byte, with the file's formats. Each
/// edit brings the samples from the sync sample before it; the parts of their presentation that the
/// edit doesn't show carry `SRSampleBufferAttachmentTrimDurationAtStart` or `...AtEnd`, and an empty
/// edit comes as an `SRSampleBufferAttachmentEmptyMedia` marker. A writer input without settings
/// turns that back into the same samples and edits.
///
/// With settings the buffers hold decoded pictures (`imageBuffer`) or linear PCM, only what the
/// edits show, and no markers for empty edits: their times leave the gaps.
///
/// Each output may be read from its own thread, at the same time as the others of its reader.
class SRAssetReaderTrackOutput {
public:
    /// Null for a track of no asset. Settings are `SROutputSettings.h`'s keys; sound takes
    /// `SRFormatIDKey` "lpcm" with the PCM keys, pictures `SRPixelBufferPixelFormatTypeKey`.
    [[nodiscard]] static std::shared_ptr<SRAssetReaderTrackOutput> assetReaderTrackOutputWithTrack(
        std::shared_ptr<SRAssetTrack> track, std::optional<Dictionary> outputSettings);
    ~SRAssetReaderTrackOutput();

    [[nodiscard]] const std::shared_ptr<SRAssetTrack>& track() const { return _track; }
    [[nodiscard]] const std::optional<Dictionary>& outputSettings() const { return _settings; }
    [[nodiscard]] const std::string& mediaType() const { return _track->mediaType(); }

    /// The next buffer; nothing at the end, or once the reader has failed or been cancelled, which
    /// its status tells. Before `startReading` nothing either.
    [[nodiscard]] std::optional<TLSampleBuffer> copyNextSampleBuffer();

    SRAssetReaderTrackOutput(std::shared_ptr<SRAssetTrack> track, std::optional<Dictionary> settings);

private:
    friend class SRAssetReader;
    /// Called by the reader when it starts.
    bool start(const std::shared_ptr<SRAssetReader>& reader, TLTimeRange range, std::shared_ptr<ZKError>* error);

    std::shared_ptr<SRAssetTrack> _track;
    std::optional<Dictionary> _settings;
    std::mutex _mutex;
    std::weak_ptr<SRAssetReader> _reader;
    std::unique_ptr<SRTrackSampleSource> _source;
    bool _isFinished = false;
};

} // namespace lumavex
