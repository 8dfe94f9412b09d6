/*
 * Builds the per-track pipelines that carry samples from a reader output to a writer input. Each
 * factory constructs a track, which records the source's properties and opens its progress, then
 * attaches it to a reader and to the modernizer's writer inside connected(), and returns null when
 * that fails. The plain passthrough uses the modernizer's shared reader; the legacy strategies
 * here make their own, one of them on an interim file that is converted first. startup() must
 * succeed before samples are copied and written, and cleanup() reports on the reading afterwards.
 */
#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerTrace.h>
#include <lumavex/Export/ModernizerTrack.h>
#include <lumavex/Export/ModernizerUtilities.h>

#include <lumavex/platform/authoring/SROutputSettings.h>
#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {
namespace {

/// What the readers of a track's own asset give: sound decoded to linear PCM, the rest as stored.
std::optional<Dictionary> decodingReaderSettings(std::string_view mediaType)
{
    if (mediaType != SRMediaTypeAudio)
        return std::nullopt;
    return Dictionary {{SRFormatIDKey, std::int64_t(SRAudioFormatLinearPCM)}};
}

/// Sound goes to AAC unless the run's format keeps linear PCM.
std::optional<Dictionary> soundWriterSettings(
    std::string_view mediaType, bool keepsLinearPCM, const std::function<Dictionary()>& aac)
{
    // The AAC settings come through a callback, so they are worked out only for sound that will be
    // encoded. Without settings the writer input takes samples in the form in which the reader
    // output delivers them.
    if (mediaType != SRMediaTypeAudio || keepsLinearPCM)
        return std::nullopt;
    return aac();
}

std::string describedException(const ZKException& exception)
{
    return std::string(exception.name()) + ": " + std::string(exception.reason());
}

} // namespace

// Copies what later steps need from the source track before any reader or writer is attached. The
// time range starts at zero and spans the whole asset, not this track, so a shorter track's
// progress is measured against the full duration. With no asset the duration, and with it the
// progress total, is zero.
LVMovieModernizerTrack::LVMovieModernizerTrack(
    std::shared_ptr<SRURLAsset> sourceAsset, std::shared_ptr<SRAssetTrack> track, LVMovieModernizer& modernizer)
    : _modernizer(modernizer)
    , _sourceAsset(std::move(sourceAsset))
    , _sourceTrack(std::move(track))
{
    _sourceID = _sourceTrack->trackID();
    _sourceTimeScale = _sourceTrack->naturalTimeScale();
    _sourceDataRate = _sourceTrack->estimatedDataRate();
    _sourceTrackMetadata = LVMovieModernizer::copySourceTrackMetadata(*_sourceTrack);
    _timeRange = {kTLTimeZero, _sourceAsset ? _sourceAsset->duration() : kTLTimeZero};
    {
        // The progress made below becomes a child worth one unit of the run's write-out progress,
        // because that one is current while it is made. The braces keep `current` alive for just
        // that statement, so that nothing created later falls into the same unit.
        auto current = _modernizer.writeOutAssetProgress()->becomeCurrentWithPendingUnitCount(1);
        // Units are hundredths of a second, cut to a whole number: 12.5 s gives 1250.
        // updateTrackCompletedTime counts in the same units.
        _trackProgress = ZKProgress::progressWithTotalUnitCount(std::int64_t(_timeRange.duration.seconds() * 100));
    }
    const auto& formats = _sourceTrack->formatDescriptions();
    if (formats.size() >= 2) {
        modernizerTracef(kModernizerTraceTracks, "initWithSourceAsset",
            "track %@ has multiple format descriptions:%lu. For now, we are only using the first one.", described(),
            std::uint64_t(formats.size()));
        for (const TLFormatDescriptionRef& format : formats)
            modernizerTracef(kModernizerTraceTracks, "initWithSourceAsset", "\tFormat description %@/%@\n",
                printableFourCC(format->mediaType), printableFourCC(format->mediaSubType));
    } else {
        // With no format description, the type is derived from the track's media type string and
        // the codec is logged as 0.
        Tetrakind type = formats.empty() ? mediaTypeFromSRMediaType(_sourceTrack->mediaType()) : formats[0]->mediaType;
        Tetrakind codec = formats.empty() ? 0 : formats[0]->mediaSubType;
        modernizerTracef(kModernizerTraceTracks, "initWithSourceAsset", "\tFormat description %@/%@\n",
            printableFourCC(type), printableFourCC(codec));
    }
    _sourceMediaType = _sourceTrack->mediaType();
    _sourceTrackIsEnabled = _sourceTrack->isEnabled();
    _sourceMediaSubType = trackMediaSubTypeWithCount(*_sourceTrack);
}

LVMovieModernizerTrack::~LVMovieModernizerTrack() = default;

std::string LVMovieModernizerTrack::described() const { return formatString("%d (%@)", _sourceID, _sourceMediaType); }

std::optional<TLSampleBuffer> LVMovieModernizerTrack::copyNextSampleBuffer()
{
    // The output exists only after addTrackToSourceReader, and its reader must be running, so
    // startup() has to have returned true before the first call.
    auto buffer = _readerOutput->copyNextSampleBuffer();
    if (buffer) {
        ++_sourceBufferCount;
        modernizerTracef(kModernizerTraceSamples, __func__, "Copied sample buffer: %d from output %@",
            _sourceBufferCount, described());
    } else {
        // Nothing comes back at the end of the track, but also when reading breaks off. This
        // method doesn't tell the two apart; readerCompleted does, by the reader's status.
        modernizerTracef(kModernizerTraceSamples, __func__, "Get null sample buffer (after %d) for track%@ type %@",
            _sourceBufferCount, described(), _sourceMediaType);
    }
    return buffer;
}

bool LVMovieModernizerTrack::writeNextOutputSampleBuffer(const TLSampleBuffer* buffer)
{
    if (!buffer) {
        modernizerTrace(
            kModernizerTraceAlways, __func__, "Error - nil sample buffer provided to writeNextOutputSampleBuffer.");
        return false;
    }
    modernizerTracef(
        kModernizerTraceSamples, __func__, "_sourceBufferCount:%d type:%@", _sourceBufferCount, _sourceMediaType);
    if (_writerInput->appendSampleBuffer(*buffer)) {
        ++_outputBufferCount;
        modernizerTracef(kModernizerTraceSamples, __func__, "Successfully wrote buffer %d for track:%@.",
            _outputBufferCount, described());
        return true;
    }
    // The writer input answers only true or false, so the reason is taken from the modernizer's
    // writer, which may have no error to give.
    auto failure = _modernizer.destinationWriter()->error();
    modernizerTracef(kModernizerTraceAlways, __func__, "Appending sample buffer failed (%@)",
        failure ? failure->localizedDescription() : std::string("no error"));
    return false;
}

void LVMovieModernizerTrack::addTrackToSourceReader(
    std::shared_ptr<SRAssetTrack> track, SRAssetReader& reader, std::optional<Dictionary> settings)
{
    // A null output is turned into a ZKException, the same kind that a refusal by the reader
    // raises, so that connected() handles both in one place.
    auto output = SRAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(std::move(track), std::move(settings));
    if (!output)
        throw ZKException(ZKInvalidArgumentException, "The track belongs to no asset.");
    modernizerTracef(kModernizerTraceTracks, __func__, "addTrackToSourceReader for track:%@ to reader:%@.", described(),
        reader.asset()->URL().path());
    // The output is stored only once the reader has taken it: if addOutput throws, _readerOutput
    // stays null.
    reader.addOutput(output);
    _readerOutput = std::move(output);
}

void LVMovieModernizerTrack::addTrackToDestinationWriter(const std::shared_ptr<SRAssetTrack>& track,
    LVMovieModernizer& modernizer, std::optional<Dictionary> settings,
    const std::shared_ptr<SRAssetTrack>& originalTrack)
{
    // Logged before the input is made, because the settings are moved into it and can't be relied
    // on afterwards.
    modernizerTracef(kModernizerTraceTracks, __func__, "Adding destination track:%@ with settings:%@", described(),
        settings ? Value(*settings) : Value());
    auto input = SRAssetWriterInput::assetWriterInputWithMediaType(_sourceMediaType, std::move(settings));
    input->setMarksOutputTrackAsEnabled(_sourceTrackIsEnabled);
    const SRAssetTrack& reference = originalTrack ? *originalTrack : *track;

    // Only a track read from another file has lost the source's timing. Without an original track,
    // or when it is the very track being read, no gap is looked for.
    if (originalTrack && originalTrack != track)
        findLeadingGap(originalTrack);

    input->setLanguageCode(reference.languageCode());
    input->setExtendedLanguageTag(reference.extendedLanguageTag());
    // The constructor took this from the source track, so an interim track's own metadata doesn't
    // end up in the output.
    input->setMetadata(_sourceTrackMetadata);
    input->setLayer(reference.layer());
    // A sound input keeps its own time scale, and a difference from the source's is only logged.
    // Every other media type gets the source's scale, so that its sample times needn't be rounded
    // to another one.
    if (_sourceMediaType == SRMediaTypeAudio) {
        if (input->mediaTimeScale() != _sourceTimeScale)
            modernizerTracef(kModernizerTraceTracks, __func__,
                "Can't set media time scale for audio track, but source (%d) differs from default (%d)",
                _sourceTimeScale, input->mediaTimeScale());
    } else {
        input->setMediaTimeScale(_sourceTimeScale);
    }
    // The input is added once its properties are set, and kept only if the writer takes it: when
    // addInput throws, _writerInput stays null.
    modernizer.destinationWriter()->addInput(input);
    _writerInput = std::move(input);
}

void LVMovieModernizerTrack::findLeadingGap(const std::shared_ptr<SRAssetTrack>& originalTrack)
{
    // A sound track read from another file gets back the gap that the source had before its first
    // sound. Only a gap before the first media counts: gaps further on are inside the converted
    // sound already.
    if (originalTrack->mediaType() != SRMediaTypeAudio)
        return;
    _countOfEditSegments = originalTrack->segments().size();
    // Cleared first because a track with an interim file comes through here twice, once from its
    // factory and once from addTrackToDestinationWriter. Were the flag still set, the second pass
    // would add to the first one's range and turn a gap of 2 s into one of 4 s.
    _hasEmptyEditAtStart = false;
    for (const SRAssetTrackSegment& segment : originalTrack->segments()) {
        if (!segment.isEmpty)
            break;
        const TLTimeRange& span = segment.timeMapping.target;
        // Empty segments in a row are joined: 1 s from time 0 followed by 0.5 s gives a range that
        // starts at 0 and lasts 1.5 s. The first segment with media ends the loop, so later gaps
        // are never added.
        _emptyEditTimeRange = _hasEmptyEditAtStart
            ? TLTimeRange {_emptyEditTimeRange.start, _emptyEditTimeRange.duration + span.duration}
            : span;
        _hasEmptyEditAtStart = true;
        _insertedEmptyEditAtStart = false;
    }
}

bool LVMovieModernizerTrack::startup()
{
    const auto& reader = _modernizer.sourceReader();
    // Unknown is the status of a reader that hasn't been started. Any other status means that
    // another track sharing this reader got here first, and a reader can't be started a second
    // time.
    if (reader->status() != SRAssetReaderStatusUnknown)
        return true;
    modernizerTracef(kModernizerTraceTracks, __func__,
        "Calling startup for mTrack:%@ id:%d, reader:%@, reader status:%ld\n", described(), _sourceID,
        reader->asset()->URL().path(), std::int64_t(reader->status()));
    if (reader->startReading())
        return true;
    auto failure = reader->error();
    modernizerTracef(kModernizerTraceAlways, __func__,
        "Result NO Calling startup for mTrack:%@ id:%d, reader:%@, reader status:%ld, error %@\n", described(),
        _sourceID, reader->asset()->URL().path(), std::int64_t(reader->status()),
        failure ? failure->localizedDescription() : std::string());
    return false;
}

// The base track makes no check, as the reader it uses is shared. Strategies with a reader of
// their own override this.
bool LVMovieModernizerTrack::cleanup() { return true; }

// Turns the exceptions of the two add methods into a plain false, so that a track that can't be
// attached makes its factory return null instead of ending the run. Only ZKException is caught;
// anything else passes through. `failureFormat` must have three places, filled in the order track,
// media type, exception.
bool LVMovieModernizerTrack::connected(std::string_view failureFormat, const std::function<void()>& connect)
{
    try {
        connect();
        return true;
    } catch (const ZKException& exception) {
        modernizerTracef(kModernizerTraceAlways, "initWithSourceAsset", failureFormat, described(),
            _sourceTrack->mediaType(), describedException(exception));
        return false;
    }
}

bool LVMovieModernizerTrack::readerCompleted(const SRAssetReader* reader) const
{
    // Completed is the only status that counts as success; a reader that was cancelled, failed or
    // is still reading gives false, as does a null one.
    if (reader && reader->status() == SRAssetReaderStatusCompleted)
        return true;
    auto failure = reader ? reader->error() : nullptr;
    // The reader's own error is preferred. Without one, as after a cancellation, the status number
    // is logged instead.
    std::string why = failure ? failure->localizedDescription()
        : reader              ? formatString("stopped with status %d", std::int64_t(reader->status()))
                              : std::string("no reader");
    modernizerTracef(
        kModernizerTraceAlways, "cleanup", "Reading sample buffers failed (%@) for track:%@", why, described());
    return false;
}

void LVMovieModernizerTrack::updateTrackCompletedTime(TLTime time)
{
    TLTime elapsed = time - _timeRange.start;
    // Invalid or indefinite sample times have no usable number of seconds, so they leave the
    // progress where it is.
    if (!elapsed.isNumeric())
        return;
    auto count = std::int64_t(elapsed.seconds() * 100);
    // Sample times of 0, 0.5 and 0.25 s give counts of 0, 50 and 25, of which only 50 gets past
    // this test.
    if (count <= _furthestCompletedCount)
        return;
    _furthestCompletedCount = count;
    // Finding -1 means that no block is waiting, so one is queued; otherwise the waiting block
    // will pick up the count just stored. If 50, 75 and 100 arrive before the main queue runs, one
    // block sets 100. It captures the shared pointers and not the track, so it may run after the
    // track is gone.
    if (_pendingCompletedCount->exchange(count) == -1)
        DispatchQueue::main()->async([progress = _trackProgress, pending = _pendingCompletedCount] {
            // Taking the count and putting back -1 is one atomic step, so a count stored just
            // afterwards finds -1 and queues a new block instead of being lost.
            progress->setCompletedUnitCount(pending->exchange(-1));
        });
    modernizerTracef(kModernizerTraceSamples, __func__, "completed %g", elapsed.seconds());
}

void LVMovieModernizerTrack::completeTrackProgress()
{
    // The last sample's time usually falls short of the asset's duration, so the count is moved to
    // the total outright: a last sample at 9.5 s of 10 s leaves it at 950 of 1000.
    callSetCompleteUnitCountOnMainThread(_trackProgress, _trackProgress->totalUnitCount());
}

std::unique_ptr<LVMovieModernizerTrack> LVMovieModernizerPassthroughTrack::initWithSourceAsset(
    const std::shared_ptr<SRURLAsset>& asset, const std::shared_ptr<SRAssetTrack>& track, LVMovieModernizer& modernizer,
    std::shared_ptr<ZKError>*)
{
    // The constructor is protected, so std::make_unique couldn't call it.
    std::unique_ptr<LVMovieModernizerPassthroughTrack> made(
        new LVMovieModernizerPassthroughTrack(asset, track, modernizer));
    bool isConnected = made->connected(
        "Could not create a LVMovieModernizerPassthroughTrack track for track %@ of type:%@ Caught exception %@\n",
        [&] {
            // The reader comes first, so a track that it refuses leaves no input behind in the
            // writer. Having no settings on either side keeps the stored samples unchanged.
            made->addTrackToSourceReader(track, *modernizer.sourceReader(), std::nullopt);
            made->addTrackToDestinationWriter(track, modernizer, std::nullopt, nullptr);
        });
    if (!isConnected)
        return nullptr;
    return made;
}

std::unique_ptr<LVMovieModernizerTrack> LVMovieModernizerLegacyLVTrackPassthrough::initWithSourceAsset(
    const std::shared_ptr<SRURLAsset>& asset, const std::shared_ptr<SRAssetTrack>& track, LVMovieModernizer& modernizer,
    std::shared_ptr<ZKError>* cause)
{
    std::unique_ptr<LVMovieModernizerLegacyLVTrackPassthrough> made(
        new LVMovieModernizerLegacyLVTrackPassthrough(asset, track, modernizer));
    std::shared_ptr<ZKError> error;
    // A reader of its own lets this track be started, read and checked apart from the tracks on
    // the shared reader.
    made->_legacyLVAssetReader = SRAssetReader::assetReaderWithAsset(asset, &error);
    if (!made->_legacyLVAssetReader) {
        modernizerTracef(kModernizerTraceAlways, "initWithSourceAsset",
            "Error creating legacy asset reader for LV extraction track.  error:%@",
            error ? error->localizedDescription() : std::string());
        return failWith(cause, error);
    }
    std::string_view format = modernizer.internalOutputFormat();
    // Both editing formats keep the decoded PCM here, whereas LVMovieModernizerLegacyLVTrack keeps
    // it in the 422 format alone.
    bool keepsLinearPCM = format == LVMovieModernizerOutputFormat_OrvaneMastrel422
        || format == LVMovieModernizerOutputFormat_OrvaneMastrel4444;
    bool isConnected
        = made->connected("Could not create a LVMovieModernizerLegacyLVTrackPassthrough track for track %@ of "
                          "type:%@ Caught exception %@\n",
            [&] {
                made->addTrackToSourceReader(
                    track, *made->_legacyLVAssetReader, decodingReaderSettings(track->mediaType()));
                made->addTrackToDestinationWriter(track, modernizer,
                    soundWriterSettings(track->mediaType(), keepsLinearPCM,
                        [&] { return modernizer.genericAudioSettingsFromTrack(*track); }),
                    nullptr);
            });
    if (!isConnected)
        return nullptr;
    return made;
}

// The reader can't be null here, since the factory gives up without one.
bool LVMovieModernizerLegacyLVTrackPassthrough::startup() { return _legacyLVAssetReader->startReading(); }

bool LVMovieModernizerLegacyLVTrackPassthrough::cleanup() { return readerCompleted(_legacyLVAssetReader.get()); }

// Does the whole conversion before it returns: the authoring session runs to its end here, and the
// track then reads the finished interim file. `cause` is handed only to the session's run; the
// other failures are logged and return null without setting it.
std::unique_ptr<LVMovieModernizerTrack> LVMovieModernizerLegacyLVTrack::initWithSourceAsset(
    const std::shared_ptr<SRURLAsset>& asset, const std::shared_ptr<SRAssetTrack>& track, LVMovieModernizer& modernizer,
    std::shared_ptr<ZKError>* cause)
{
    std::unique_ptr<LVMovieModernizerLegacyLVTrack> made(new LVMovieModernizerLegacyLVTrack(asset, track, modernizer));
    const auto& formats = track->formatDescriptions();
    Tetrakind mediaType = formats.empty() ? mediaTypeFromSRMediaType(track->mediaType()) : formats[0]->mediaType;

    // The authoring source takes the track by its place among the source's tracks of its type, so
    // that two tracks of one type each get their own content.
    std::int32_t trackIndex = 0;
    // The index counts within one media type: if the sound tracks have the IDs 2, 5 and 7, track 5
    // gets index 1, whatever picture tracks lie between them.
    for (const auto& each : asset->tracksWithMediaType(track->mediaType())) {
        if (each->trackID() == track->trackID())
            break;
        ++trackIndex;
    }
    std::optional<ZKURL> interimURL;
    WPExportSessionRef session
        = modernizer.createTLASession(mediaType, track->mediaType(), trackIndex, asset->URL(), &interimURL);
    if (!session || !interimURL) {
        modernizerTracef(kModernizerTraceAlways, "initWithSourceAsset",
            "Error creating TLA Session for mediaType %@ mediaTypeString: %@ sourceURL: %@ and destinationURL %@",
            printableFourCC(mediaType), track->mediaType(), asset->URL().absoluteString(),
            interimURL ? interimURL->absoluteString() : std::string("nil"));
        return nullptr;
    }
    // Listed before the session runs, so that a file left half written by a failure or a
    // cancellation is on the delete list too.
    modernizer.addFileToDeleteArray(interimURL->path());
    made->_legacyLVURL = interimURL;

    bool ran = modernizer.runTLASession(session, *interimURL, modernizer.transcodeProgress(), cause);
    // Cancellation is tested even after a successful run, so that no track is built for a run that
    // is already being abandoned.
    if (!ran || modernizer.isCancelled()) {
        modernizerTracef(kModernizerTraceAlways, "initWithSourceAsset",
            "Either result was NO (it was %@) or modernizer was cancelled <%@> asset at %@", ran ? "YES" : "NO",
            modernizer.isCancelled() ? "YES" : "NO", interimURL->path());
        return nullptr;
    }
    auto interim = openTakingTheNameAway(*interimURL);
    if (!interim) {
        modernizerTracef(kModernizerTraceAlways, "initWithSourceAsset", "Could not load TLA created asset at %@",
            interimURL->path());
        return nullptr;
    }
    // The code below takes the front track as the converted one, which holds only if there is
    // exactly one.
    if (interim->tracks().size() != 1) {
        modernizerTracef(kModernizerTraceAlways, "initWithSourceAsset",
            "There should only be one track here... there are:%lu\n", std::uint64_t(interim->tracks().size()));
        return nullptr;
    }
    std::shared_ptr<ZKError> error;
    made->_legacyLVAssetReader = SRAssetReader::assetReaderWithAsset(interim, &error);
    if (!made->_legacyLVAssetReader) {
        // The track is made anyway; its start then fails.
        modernizerTracef(kModernizerTraceAlways, "initWithSourceAsset",
            "Error creating legacy asset reader for LV extraction track. error:%@",
            error ? error->localizedDescription() : std::string());
    }
    const auto& interimTrack = interim->tracks().front();
    // The interim file holds the source's leading gap as silence; the modern track gets it back as
    // a gap, so only what follows it is read.
    made->findLeadingGap(track);
    // With a gap from 0 to 2 s and an interim file of 10 s, 2 to 10 s is read. If the file lasts
    // only 1.5 s, std::max makes the range 2 to 2 s, empty instead of negative. The range has to
    // be set before reading starts.
    if (made->_hasEmptyEditAtStart && made->_legacyLVAssetReader)
        made->_legacyLVAssetReader->setTimeRange(TLTimeRange::between(
            made->_emptyEditTimeRange.end(), std::max(interim->duration(), made->_emptyEditTimeRange.end())));
    // Only the 422 format keeps PCM here; in any other, 4444 included, the sound is encoded as
    // AAC.
    bool keepsLinearPCM = modernizer.internalOutputFormat() == LVMovieModernizerOutputFormat_OrvaneMastrel422;
    bool isConnected = made->connected(
        "Could not create a LVMovieModernizerLegacyLVTrack track for track %@ of type:%@ Caught exception %@\n", [&] {
            // Without a reader there is no output to make, but the writer input is still added.
            // startup() then returns false, so the missing output must never be read from.
            if (made->_legacyLVAssetReader)
                made->addTrackToSourceReader(
                    interimTrack, *made->_legacyLVAssetReader, decodingReaderSettings(track->mediaType()));
            // The encoder's settings follow the source track, not the interim one.
            made->addTrackToDestinationWriter(interimTrack, modernizer,
                soundWriterSettings(track->mediaType(), keepsLinearPCM,
                    [&] { return modernizer.genericAudioSettingsFromTrack(*track); }),
                track);
        });
    if (!isConnected)
        return nullptr;
    return made;
}

// Unlike the passthrough's, this reader may be null, because the factory returns the track even
// when the reader couldn't be made.
bool LVMovieModernizerLegacyLVTrack::startup() { return _legacyLVAssetReader && _legacyLVAssetReader->startReading(); }

// Deletes nothing itself: the interim file's path went onto the modernizer's delete list when the
// track was made. The result tells only whether the interim file was read to its end.
bool LVMovieModernizerLegacyLVTrack::cleanup()
{
    modernizerTracef(kModernizerTraceTracks, __func__, "Cleaning up. Removing interim LVLegacy track file:%@",
        _legacyLVURL ? _legacyLVURL->path() : std::string());
    return readerCompleted(_legacyLVAssetReader.get());
}

std::string_view LVMovieModernizerLegacyLVTrack::tlaPortNameFromMediaType(std::string_view mediaType)
{
    // The names are string literals, so the returned view stays valid for the life of the program.
    if (mediaType == SRMediaTypeVideo)
        return "VideoPort";
    if (mediaType == SRMediaTypeAudio)
        return "AudioPort";
    modernizerTracef(kModernizerTraceAlways, __func__,
        "tlaPortNameFromMediaType invalid media type (%@) should only be audio or video", mediaType);
    return {};
}

} // namespace lumavex
