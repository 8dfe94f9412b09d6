/*
 * Pulls one track's buffers from a sample source that exists only between the reader's start and
 * the track's end. The reader calls start, which builds the source; callers then repeat
 * copyNextSampleBuffer until it gives nothing. The end or a failure is reported to the reader
 * once, and the reader's status tells which it was.
 */
#include <lumavex/platform/authoring/SRAssetReader.h>
#include <lumavex/platform/authoring/SRTrackSampleSource.h>

namespace lumavex {

std::shared_ptr<SRAssetReaderTrackOutput> SRAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(
    std::shared_ptr<SRAssetTrack> track, std::optional<Dictionary> outputSettings)
{
    if (!track || !track->asset())
        return nullptr;
    return std::make_shared<SRAssetReaderTrackOutput>(std::move(track), std::move(outputSettings));
}

SRAssetReaderTrackOutput::SRAssetReaderTrackOutput(
    std::shared_ptr<SRAssetTrack> track, std::optional<Dictionary> settings)
    : _track(std::move(track))
    , _settings(std::move(settings))
{
}

// Defined here because the header only declares SRTrackSampleSource, and the unique_ptr needs the
// full type to delete it.
SRAssetReaderTrackOutput::~SRAssetReaderTrackOutput() = default;

bool SRAssetReaderTrackOutput::start(
    const std::shared_ptr<SRAssetReader>& reader, TLTimeRange range, std::shared_ptr<ZKError>* error)
{
    if (!_track->isPlayable()) {
        if (error)
            *error = ZKError::errorWithStatus(
                errUnresolvedReference, "The track's samples are in a file that is missing or not allowed.");
        return false;
    }
    // Built before anything is stored, so a failed start leaves the output unchanged.
    auto source = SRTrackSampleSource::make(_track->compositionTrack(), range, _settings, error);
    if (!source)
        return false;
    std::lock_guard lock(_mutex);
    // Held weakly, as the reader owns its outputs and a strong pointer would form a cycle. The
    // caller has to keep the reader alive while reading.
    _reader = reader;
    _source = std::move(source);
    return true;
}

std::optional<TLSampleBuffer> SRAssetReaderTrackOutput::copyNextSampleBuffer()
{
    std::shared_ptr<SRAssetReader> reader;
    std::optional<TLSampleBuffer> buffer;
    std::shared_ptr<ZKError> failure;
    {
        std::lock_guard lock(_mutex);
        reader = _reader.lock();
        if (!reader || !_source || _isFinished || reader->status() != SRAssetReaderStatusReading)
            return std::nullopt;
        buffer = _source->next();
        if (buffer)
            return buffer;
        // Set under the mutex, so that the reader counts this output only once. The error is taken
        // before the source is destroyed.
        _isFinished = true;
        failure = _source->error();
        _source.reset();
    }
    reader->outputFinished(failure);
    return std::nullopt;
}

} // namespace lumavex
