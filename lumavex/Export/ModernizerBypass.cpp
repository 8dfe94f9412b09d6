// Movies that the format reader can't read, or that hold MPEG tracks, are converted through
// authoring sessions instead: each sound track, and all the video together, become an interim
// movie file in the temporary folder, whose one track is then copied into the modern file.

#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerTrace.h>
#include <lumavex/Export/ModernizerTrack.h>
#include <lumavex/Export/ModernizerUtilities.h>

#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/authoring/SRAssetWriter.h>
#include <lumavex/platform/authoring/SRMediaTypes.h>
#include <lumavex/platform/authoring/SRURLAsset.h>
#include <lumavex/platform/authoring/WPExportSession.h>
#include <lumavex/platform/base/Files.h>

#include <condition_variable>
#include <filesystem>

namespace lumavex {
namespace {

// Converts a movie in two stages, first through export sessions and then by sample copying.
// processTracksBypassingFormatReader sizes the progress, makes the destination writer, and calls
// processTrackWithTLASessions once per sound index and at most once for video. That call has
// createTLASession set up an export to a temporary path, runTLASession drive it to its end, and
// then wraps the resulting single track in a passthrough track on _trackList. Nothing reaches the
// destination file until processTracks runs over the finished list. Errors travel back through out
// parameters, and the first failing step ends the whole conversion.
constexpr std::string_view interimTemplate = "LVInterimExport";
constexpr auto pollingInterval = std::chrono::seconds(1);
// Each session's progress is counted in hundredths, so a reported fraction of 0.5 becomes 50
// completed units.
constexpr std::int64_t sessionUnits = 100;

/// For the log: the four characters of a media type.
std::string fourCharacters(Tetrakind code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto each = char((code >> shift) & 0xff);
        // The cast matters where char is signed: a byte above 0x7f would reach isprint as a
        // negative number, for which its behaviour is undefined.
        text += std::isprint(static_cast<unsigned char>(each)) ? each : '?';
    }
    return text;
}

// The URL is still unset when createTLASession fails before it has chosen a path, so the failure
// log needs a text for that case.
std::string nameOf(const std::optional<ZKURL>& url) { return url ? url->absoluteString() : "nil"; }

} // namespace

// Serves as a probe: processTracksBypassingFormatReader only tests whether the result is null and
// drops the source, and createTLASession then makes its own. A null result is therefore an
// ordinary answer, the one that ends the sound loop or skips the video.
WPExportSourceRef LVMovieModernizer::createExportSourceForTrackNumber(
    std::int32_t trackIndex, const ZKURL& sourceURL, Tetrakind mediaType)
{
    modernizerTracef(kModernizerTraceProgress, "createExportSourceForTrackNumber",
        "creating export source for url %s with trackIndex %d", sourceURL.absoluteString().c_str(), int(trackIndex));
    WPExportSourceRef source;
    // Any status other than zero is a failure. The time range runs from zero to infinity, so the
    // source covers the whole movie whatever its length.
    if (WPStatus status = WPExportSourceCreateWithURL(
            sourceURL, mediaType, trackIndex, {}, {kTLTimeZero, kTLTimePositiveInfinity}, &source)) {
        modernizerTracef(kModernizerTraceTracks, "createExportSourceForTrackNumber",
            ">>>>>>Error %d Failed to create source for track type:%s", int(status), fourCharacters(mediaType).c_str());
        return nullptr;
    }
    return source;
}

// Builds the export in a fixed order: path, template, source, destination, session. Any step that
// fails returns null, after logging. `destURL` is filled as soon as the path is chosen, so after a
// later failure the caller can still name the file in its log.
WPExportSessionRef LVMovieModernizer::createTLASession(Tetrakind mediaType, std::string_view mediaTypeString,
    std::int32_t trackIndex, const ZKURL& sourceURL, std::optional<ZKURL>* destURL)
{
    constexpr std::string_view function = "createTLASession";
    auto temporary = ZKTemporaryDirectory();
    if (!temporary) {
        modernizerTrace(kModernizerTraceAlways, function, "ZKTemporaryDirectory returned nil in createTLASession\n");
        return nullptr;
    }
    // Only the stem is kept, since the interim file is a "mov" whatever the source was: "Trip.avi"
    // gives a name that begins with "Trip" and ends in "-legacy.mov".
    std::string name = std::filesystem::path(sourceURL.path()).stem().string();
    std::string path = newUniqueLegacyFilePath(name, "mov", *temporary);
    // The interim file holds the user's movie, so the export makes it readable by the user alone. It
    // gets its name only once it is whole, and loses it as soon as it is opened, so a killed run
    // leaves nothing of it.
    addFileToDeleteArray(path);
    *destURL = ZKURL::fileURLWithPath(path);

    // The default holds for sound as well as for H.264 video. Only a video track looks at
    // _internalOutputFormat, so that must be settled before the session is made.
    std::string_view preset = "LVInterimH264";
    if (mediaTypeString == SRMediaTypeVideo) {
        if (_internalOutputFormat == LVMovieModernizerOutputFormat_OrvaneMastrel422)
            preset = "LVInterimMastrel";
        else if (_internalOutputFormat == LVMovieModernizerOutputFormat_OrvaneMastrel4444)
            preset = "LVInterimMastrel4444";
    } else if (mediaTypeString != SRMediaTypeAudio)
        modernizerTracef(kModernizerTraceTracks, function,
            "Using LV to convert a track of type:%s - not audio or video?)", std::string(mediaTypeString).c_str());
    const Dictionary options {{kWPExportOption_UseLVSourceAlways, true},
        {kWPExportOption_EnableHardwareVideoEncoder, true}, {kWPExportOption_PrivateDestination, true}};
    WPExportRef exportRef;
    // One failure is tolerated: the same call is made again with the same arguments, and only a
    // second error gives up.
    if (WPStatus status = WPExportCreateFromTemplateName(interimTemplate, preset, options, &exportRef)) {
        modernizerTracef(kModernizerTraceAlways, function, "Error %d from WPExportCreateFromTemplateName", int(status));
        if (WPStatus again = WPExportCreateFromTemplateName(interimTemplate, preset, options, &exportRef)) {
            modernizerTracef(kModernizerTraceAlways, function,
                "WPExportCreateFromTemplateName Failed for the second time(%d)", int(again));
            return nullptr;
        }
    }
    if (sourceURL.absoluteString().empty()) {
        modernizerTrace(kModernizerTraceAlways, function, "No URL specified for source");
        return nullptr;
    }
    WPExportSourceRef source;
    if (WPExportSourceCreateWithURL(
            sourceURL, mediaType, trackIndex, {}, {kTLTimeZero, kTLTimePositiveInfinity}, &source)) {
        modernizerTracef(kModernizerTraceAlways, function, "Failed to create source for track type:%s",
            fourCharacters(mediaType).c_str());
        return nullptr;
    }
    // The port is chosen by the media type string while the source was made with the
    // four-character type, so callers must pass a matching pair of the two.
    if (WPExportAddSource(
            *exportRef, source, LVMovieModernizerLegacyLVTrack::tlaPortNameFromMediaType(mediaTypeString))) {
        modernizerTracef(kModernizerTraceAlways, function, "Failed to add source for track type:%s",
            fourCharacters(mediaType).c_str());
        return nullptr;
    }
    // Dereferencing `destURL` twice is sound here because it was set above, before the first step
    // that could reach this line.
    if (WPStatus status = WPExportSetDestination(*exportRef, **destURL)) {
        modernizerTracef(kModernizerTraceAlways, function, "Error %d from WPExportSetDestination", int(status));
        return nullptr;
    }
    modernizerTracef(kModernizerTraceTracks, function, "destination=%s", nameOf(*destURL).c_str());
    WPExportSessionRef session;
    if (WPStatus status = WPExportSessionCreateFromExport(*exportRef, {}, &session)) {
        modernizerTracef(
            kModernizerTraceAlways, function, "Error %d from WPExportSessionCreateFromExport", int(status));
        return nullptr;
    }
    return session;
}

// Blocks the calling thread until the export has ended, so sessions run one after another. A null
// session is treated like one that won't start. In both cases `error` is left as it was, and the
// caller's message then carries no underlying cause.
bool LVMovieModernizer::runTLASession(const WPExportSessionRef& session, const ZKURL& destination,
    const std::shared_ptr<ZKProgress>& parentTrackProgress, std::shared_ptr<ZKError>* error)
{
    constexpr std::string_view function = "runTLASession";
    std::shared_ptr<ZKProgress> sessionProgress;
    {
        // While the parent is current, the new progress attaches to it and is worth one of its
        // units. The inner scope ends that state before the export starts, so that no later
        // progress is attached by accident. Without a parent the session's progress stands alone.
        auto current = parentTrackProgress ? parentTrackProgress->becomeCurrentWithPendingUnitCount(1) : Subscription();
        sessionProgress = ZKProgress::progressWithTotalUnitCount(sessionUnits);
    }
    // Cancelling is seen only through the parent progress; a call without a parent can't be
    // cancelled from here.
    auto isCancelled = [&] { return parentTrackProgress && parentTrackProgress->isCancelled(); };

    bool result = false;
    WPStatus status = session ? session->start() : kWPStatusUnsupportedOperation;
    if (status != noErr)
        modernizerTracef(kModernizerTraceAlways, function, "TLA export setup failed with error:%d", int(status));
    else {
        // Polled once a second; the end of the export cuts the last wait short.
        struct Ending {
            std::mutex mutex;
            std::condition_variable changed;
            bool hasEnded = false;
        };
        // Shared with the listener, which holds its own reference. A notification still being
        // delivered while this function returns thus finds a live mutex and flag.
        auto ending = std::make_shared<Ending>();
        // The listener is added after the start, so a very short export may end before it is in
        // place. The loop polls before it first waits, and so notices such an end through
        // `isComplete`.
        auto listener = WPExportSessionGetNotificationCenter().addListener(
            kWPExportSession_ExportCompleteNotification, session.get(), [ending](auto, auto, const Value&) {
                std::lock_guard lock(ending->mutex);
                ending->hasEnded = true;
                ending->changed.notify_all();
            });
        // Each turn polls, reports, checks for a cancel, and then either leaves or waits.
        for (bool hasCancelled = false;;) {
            float progress = 0;
            bool isComplete = false;
            WPStatus polled = session->progress(&progress, &isComplete);
            if (modernizerTraceLevel() >= kModernizerTraceSamples && (polled != noErr || progress > 0))
                modernizerTracef(kModernizerTraceSamples, function,
                    "status=%d progress at %f completed unit count at %lld exportComplete=%d progress=%g", int(polled),
                    double(progress), (long long)(progress * sessionUnits), int(isComplete),
                    sessionProgress->fractionCompleted());
            // The fraction is cut down to whole units: 0.999 counts as 99, and the full 100 is set
            // only after the loop. A progress of zero isn't reported.
            if (progress > 0)
                callSetCompleteUnitCountOnMainThread(sessionProgress, std::int64_t(progress * sessionUnits));
            // The session is told to cancel and the loop is left in the same turn; the wait()
            // below then lets the export wind down.
            if (isCancelled() && !hasCancelled) {
                session->cancel();
                hasCancelled = true;
            }
            // A failed or cancelled export ends too, whatever its progress says.
            if (isComplete || progress == 1.0F || polled != noErr || hasCancelled)
                break;
            // The predicate is checked under the mutex that the listener takes, so an end
            // signalled just before the wait isn't lost. A cancel doesn't signal the condition, so
            // it may take up to one interval to be noticed.
            std::unique_lock lock(ending->mutex);
            ending->changed.wait_for(lock, pollingInterval, [&] { return ending->hasEnded || isCancelled(); });
        }
        WPExportSessionGetNotificationCenter().removeListener(listener);
        // The outcome comes from here alone. The polled status and progress only decide when to
        // stop polling, so a poll that failed doesn't by itself make the result false.
        status = session->wait();
        result = status == noErr;
        if (!result) {
            modernizerTracef(kModernizerTraceAlways, function, "TLA export execution failed with error:%d (%s)",
                int(status), destination.absoluteString().c_str());
            failWith(error, session->error());
        }
    }
    // Filled up after a failure too, so that the parent's unit for this session is always used up.
    callSetCompleteUnitCountOnMainThread(sessionProgress, sessionUnits);
    return result;
}

// Adds exactly one entry to _trackList on success and none on failure. `trackIndex` is the sound
// track's index, or -1 for the video.
bool LVMovieModernizer::processTrackWithTLASessions(std::int32_t trackIndex, const ZKURL& sourceURL,
    Tetrakind mediaType, std::string_view mediaTypeString, std::shared_ptr<ZKError>* error)
{
    constexpr std::string_view function = "processTrackWithTLASessions";
    std::optional<ZKURL> interim;
    // Filled by the session run or by the passthrough track's setup. `fail` captures it by
    // reference and so wraps whatever is there when it is called, which is nothing if the session
    // could not even be created.
    std::shared_ptr<ZKError> cause;
    auto fail = [&] {
        modernizerTracef(kModernizerTraceAlways, function,
            "Error creating intermediate track %d in file %s of mediaType %s", int(trackIndex), nameOf(interim).c_str(),
            std::string(mediaTypeString).c_str());
        return failWith(
            error, LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotCreateIntermediateTrack, cause));
    };
    WPExportSessionRef session = createTLASession(mediaType, mediaTypeString, trackIndex, sourceURL, &interim);
    if (!session) {
        modernizerTrace(kModernizerTraceAlways, function, "createTLASession failed");
        return fail();
    }
    addFileToDeleteArray(interim->path());
    if (!runTLASession(session, *interim, _transcodeProgress, &cause)) {
        modernizerTrace(kModernizerTraceAlways, function, "runTLASession failed");
        return fail();
    }
    // The passthrough track reads from this already opened asset, which is why it is handed the
    // asset itself and not the path.
    auto asset = openTakingTheNameAway(*interim);
    if (!asset || asset->error()) {
        modernizerTrace(kModernizerTraceAlways, function, "Could not load resulting TLA file");
        return fail();
    }
    // The passthrough track made below copies one track, so an interim file with none or with
    // several is refused rather than copied in part.
    if (asset->tracks().size() != 1) {
        modernizerTracef(kModernizerTraceAlways, function, "There should only be one track here... there are:%lu",
            (unsigned long)asset->tracks().size());
        return fail();
    }
    const auto& track = asset->tracks().front();
    auto made = LVMovieModernizerLegacyLVTrackPassthrough::initWithSourceAsset(asset, track, *this, &cause);
    if (!made) {
        modernizerTracef(kModernizerTraceAlways, function,
            "Could not set up Passthrough track for track %d of type:%s\n", int(track->trackID()),
            track->mediaType().c_str());
        return fail();
    }
    _trackList.push_back(std::move(made));
    return true;
}

// The order matters: progress objects and writer come first, because the tracks are given this
// modernizer and can ask it for them; then the sound tracks, then the video, and last the copying
// of all of them.
bool LVMovieModernizer::processTracksBypassingFormatReader(const ZKURL& sourceURL, std::shared_ptr<ZKError>* error)
{
    constexpr std::string_view function = "processTracksBypassingFormatReader";
    std::shared_ptr<ZKError> collected;
    // Prefers the error that a step left in `collected`, and falls back to the general merging
    // error when a step failed without one.
    auto fail = [&] {
        return failWith(
            error, collected ? collected : LVMovieModernizerLocalizedError(LVMovieModernizerErrorFailureMergingFile));
    };
    modernizerTrace(kModernizerTraceProgress, function, "bypassing format readers and using lumavex");
    std::shared_ptr<ZKError> openError;
    auto movie = LVMovie::movieWithURL(sourceURL, &openError);
    if (!movie) {
        if (openError)
            modernizerTracef(
                kModernizerTraceProgress, function, "could not create LVMovie %s", openError->description().c_str());
        else
            modernizerTrace(kModernizerTraceProgress, function, "could not create LVMovie");
        return fail();
    }
    LVTime duration = movie->duration();
    // An indefinite duration has no usable value, and a time scale of zero would divide by zero;
    // in both cases the seconds stay as they were. The division drops the fraction: 1500 at a
    // scale of 600 gives 2.
    if (!(duration.flags & kLVTimeIsIndefinite) && duration.timeScale != 0)
        _durationInSeconds = duration.timeValue / duration.timeScale;
    auto visual = movie->tracksWithCharacteristic(LVMediaCharacteristicVisual);
    auto audible = movie->tracksWithCharacteristic(LVMediaCharacteristicAudio);
    auto count = std::int64_t(visual.size() + audible.size());
    // Only the first visual track is reported. A movie without one keeps the "NONE" it started
    // with.
    if (!visual.empty())
        _sourceVideoCodecType = visual.front()->mediaSubType().value_or("NONE");
    // The movie was needed only for its duration, track counts and codec; it is let go before the
    // sessions open the same URL.
    movie = nullptr;
    modernizerTracef(kModernizerTraceProgress, function, "%d tracks in movie to be converted", int(count));
    {
        // Converting is given eight times the weight of the writing below, 80 units against 10.
        auto current = _modernizerProgress->becomeCurrentWithPendingUnitCount(80);
        _transcodeProgress = ZKProgress::progressWithTotalUnitCount(count);
    }
    {
        auto current = _modernizerProgress->becomeCurrentWithPendingUnitCount(10);
        _writeOutAssetProgress = ZKProgress::progressWithTotalUnitCount(count);
    }

    _destinationWriter = SRAssetWriter::assetWriterWithURL(_destinationURL, SRFileTypeKestraneMovie, &collected);
    if (!_destinationWriter) {
        modernizerTracef(kModernizerTraceAlways, function, "Modernizer error creating asset writer:%s\n",
            collected ? collected->description().c_str() : "(null)");
        return fail();
    }
    const Tetrakind sound = SRTetrakindFromMediaType(SRMediaTypeAudio);
    // Counts up until no source can be made for an index. With two sound tracks, 0 and 1 are
    // converted and the failed probe for 2 ends the loop; with none, the probe for 0 does, and
    // that is no error.
    for (std::int32_t index = 0; createExportSourceForTrackNumber(index, sourceURL, sound); ++index) {
        if (!processTrackWithTLASessions(index, sourceURL, sound, SRMediaTypeAudio, &collected)) {
            modernizerTracef(kModernizerTraceAlways, function, "processTrackWithTLASessions failed for Audio source %s",
                sourceURL.absoluteString().c_str());
            return fail();
        }
    }
    const Tetrakind video = SRTetrakindFromMediaType(SRMediaTypeVideo);
    // The index -1 asks for the video as a whole instead of one track. When no video source can be
    // made, the step is skipped and a movie with sound alone goes on.
    if (createExportSourceForTrackNumber(-1, sourceURL, video)
        && !processTrackWithTLASessions(-1, sourceURL, video, SRMediaTypeVideo, &collected)) {
        modernizerTracef(kModernizerTraceAlways, function, "processTrackWithTLASessions failed for Video source %s",
            sourceURL.absoluteString().c_str());
        return fail();
    }
    if (!processTracks()) {
        modernizerTrace(kModernizerTraceAlways, function, "processTracks failed");
        // processTracks has no error parameter and leaves its failure on the modernizer. The
        // `this->` is needed because the parameter `error` hides the method of that name.
        collected = this->error();
        return fail();
    }
    return true;
}

} // namespace lumavex
