#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerTrace.h>
#include <lumavex/Export/ModernizerTrack.h>

#include <lumavex/platform/base/DispatchQueue.h>

namespace lumavex {
namespace {

/// The buffer later on the timeline by `shift`.
TLSampleBuffer shifted(TLSampleBuffer buffer, TLTime shift)
{
    if (buffer.presentationTime.isNumeric())
        buffer.presentationTime += shift;
    if (buffer.decodeTime.isNumeric())
        buffer.decodeTime += shift;
    return buffer;
}

} // namespace

void LVMovieModernizer::noteTrackFailure(std::shared_ptr<ZKError> error)
{
    std::lock_guard lock(_mutex);
    if (_hasTrackFailed)
        return;
    _hasTrackFailed = true;
    _trackFailure = std::move(error);
}

void LVMovieModernizer::processTrack(LVMovieModernizerTrack& track, const DispatchGroup& tracks)
{
    auto queue = DispatchQueue::serial(formatString("modernizer_processing_track %p", &track));
    auto input = track.writerInput();
    // How far the samples move to make room for the gap in front of them: the gap, less the time
    // at which the samples that follow it already begin.
    auto shift = std::make_shared<TLTime>(kTLTimeZero);
    auto feed = [this, &track, input, shift] {
        modernizerTracef(
            kModernizerTraceSamples, "processTracks", "Requesting readiness from input: %@", track.sourceID());
        while (input->isReadyForMoreMediaData()) {
            std::optional<TLSampleBuffer> buffer = track.copyNextSampleBuffer();
            bool isFinished = !buffer;
            if (buffer) {
                if (track.hasEmptyEditAtStart() && !track.insertedEmptyEditAtStart()) {
                    track.setInsertedEmptyEditAtStart();
                    const TLTime gap = track.emptyEditTimeRange().duration;
                    if (!SRSampleBufferIsEmptyMedia(*buffer)) {
                        TLSampleBuffer marker = SRMakeEmptyMediaSampleBuffer(buffer->format, kTLTimeZero, gap);
                        if (!track.writeNextOutputSampleBuffer(&marker))
                            noteTrackFailure(_destinationWriter->error());
                        modernizerTracef(kModernizerTraceTracks, "processTracks",
                            "Inserted Empty Edit %f for track %d\n", gap.seconds(), track.sourceID());
                    }
                    if (buffer->presentationTime.isNumeric() && buffer->presentationTime < gap)
                        *shift = gap - buffer->presentationTime;
                }
                track.updateTrackCompletedTime(buffer->presentationTime);
                TLSampleBuffer written = track.insertedEmptyEditAtStart() ? shifted(*buffer, *shift) : *buffer;
                // A sample that the file can't take ends the track; unless the run was cancelled,
                // the run fails with the writer's error.
                if (!track.writeNextOutputSampleBuffer(&written)) {
                    if (!isCancelled())
                        noteTrackFailure(_destinationWriter->error());
                    isFinished = true;
                }
            }
            if (isCancelled()) {
                modernizerTrace(kModernizerTraceSamples, "processTracks", "we are cancelled");
                isFinished = true;
            }
            modernizerTrace(kModernizerTraceSamples, "processTracks", "released sampleBuffer");
            if (isFinished) {
                // A track that came to its end has done all of its share, though its last sample
                // starts before the end; one that was stopped keeps what it had come to.
                if (!buffer && !isCancelled())
                    track.completeTrackProgress();
                input->markAsFinished();
                return;
            }
        }
        modernizerTrace(kModernizerTraceSamples, "processTracks", "still more to come");
    };
    tracks.enter();
    modernizerTracef(kModernizerTraceSamples, "processTracks", "dispatch_group_enter %@", track.sourceID());
    // The input says when it asks for nothing more: once it is marked finished, and also when the
    // writer has failed and stops asking, so the run never waits for a feeder that won't be called.
    input->requestMediaDataWhenReadyOnQueue(queue, feed, [tracks, id = track.sourceID()] {
        modernizerTracef(kModernizerTraceSamples, "processTracks", "dispatch_group_leave %@", id);
        tracks.leave();
    });
}

bool LVMovieModernizer::processTracks()
{
    bool isStartable = true;
    for (const auto& track : _trackList) {
        if (!track->startup()) {
            modernizerTrace(kModernizerTraceAlways, __func__, "Start reading failed for a track reader.\n");
            isStartable = false;
            if (auto reader = track->ownReader() ? track->ownReader() : _sourceReader; reader && reader->error())
                noteTrackFailure(reader->error());
        }
    }
    bool isWriting = false;
    if (isStartable) {
        if (_destinationWriter->startWriting()) {
            isWriting = true;
            _destinationWriter->startSessionAtSourceTime(kTLTimeZero);
            DispatchGroup tracks;
            for (const auto& track : _trackList) {
                modernizerTracef(kModernizerTraceSamples, __func__, "processing track %@", track->sourceID());
                processTrack(*track, tracks);
            }
            modernizerTrace(
                kModernizerTraceSamples, __func__, "Finished Processing all tracks. Waiting for the async to complete");
            tracks.wait();
            modernizerTrace(kModernizerTraceSamples, __func__, "finished waiting dispatch group");
        } else {
            modernizerTrace(kModernizerTraceAlways, __func__, "Start writing failed for destination writer.\n");
            auto failure = _destinationWriter->error();
            setError(failure ? failure : LVMovieModernizerLocalizedError(LVMovieModernizerErrorStartWritingFailed));
        }
    }

    // A reader that stopped before its end fails the run, or the file would be short.
    for (const auto& track : _trackList) {
        if (track->cleanup())
            continue;
        modernizerTracef(
            kModernizerTraceAlways, __func__, "ModernizeTrack cleanup failed for track:%@", track->sourceID());
        if (auto reader = track->ownReader(); reader && !isCancelled() && isWriting)
            noteTrackFailure(reader->error());
    }
    if (isWriting && !isCancelled() && _sourceReader && _sourceReader->status() == SRAssetReaderStatusFailed)
        noteTrackFailure(_sourceReader->error());

    bool isComplete = false;
    if (isWriting) {
        std::shared_ptr<ZKError> failure;
        bool hasFailed = false;
        {
            std::lock_guard lock(_mutex);
            hasFailed = _hasTrackFailed;
            failure = _trackFailure;
        }
        if (hasFailed) {
            // What was written goes: a broken run leaves no file behind.
            _destinationWriter->cancelWriting();
            setError(failure);
        } else {
            // A cancel is no failure: each input stopped after the sample in hand, and the file is
            // finished as far as they came, a whole movie only shorter.
            DispatchGroup finishing;
            finishing.enter();
            _destinationWriter->finishWritingWithCompletionHandler([finishing] { finishing.leave(); });
            finishing.wait();
            if (_destinationWriter->status() == SRAssetWriterStatusCompleted) {
                isComplete = true;
            } else {
                auto writerError = _destinationWriter->error();
                modernizerTracef(kModernizerTraceAlways, __func__,
                    "Failed finishing writing status is %ld error is (%@)\n",
                    std::int64_t(_destinationWriter->status()),
                    writerError ? writerError->localizedDescription() : std::string());
                setError(writerError);
            }
        }
    } else if (!isStartable) {
        std::lock_guard lock(_mutex);
        if (_hasTrackFailed && !_error)
            _error = _trackFailure;
    }
    setStatus(isComplete ? LVMovieModernizerStatusCompleted : LVMovieModernizerStatusFailed);
    return isComplete;
}

} // namespace lumavex
