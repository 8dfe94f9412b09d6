/*
 * Records each input's samples into a nameless movie file as they arrive, then builds the
 * destination movie from that recording. Samples reach `append`, which picks the input's `Lane` by
 * index, shifts the buffer's times to follow the media already recorded and notes which span of
 * the track it shows. `finish` drains the inputs, closes the recorder and has `writeDestination`
 * turn the lanes' spans into edits and save the result. The status decides what a call may still
 * do, and Completed, Failed and Cancelled are final. `_mutex` guards the status, the recording and
 * the lists of inputs and groups.
 */
#include <lumavex/platform/authoring/Locked.h>
#include <lumavex/platform/authoring/SRAssetWriter.h>
#include <lumavex/platform/authoring/SRInputEncoder.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/container/MovieRecorder.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <unistd.h>

namespace lumavex {
namespace {

TLTime maxTime(TLTime a, TLTime b) { return a < b ? b : a; }
TLTime minTime(TLTime a, TLTime b) { return b < a ? b : a; }

/// A span of the track: media that starts at `mediaStart`, or nothing.
struct Stretch {
    TLTimeRange track;
    // Invalid for an empty span; `editsOf` reads it only where `isEmpty` is false.
    TLTime mediaStart;
    bool isEmpty = false;
};

/// Shown spans closer than this are one: the frames' durations, rounded to a time scale, needn't tile.
const TLTime seamTolerance = TLTimeMake(1, 1000);

/// One input's track, as its buffers arrive. Buffers that follow one another in decode order form a
/// run; a run that goes back in time (the frames before a cut) starts a new one, which the recording
/// takes after the last, so its media never goes back. Each span of the track that a run shows
/// without a break becomes an edit, and what no run shows, an empty one.
struct Lane {
    // Zero until the first buffer that isn't empty media makes `append` add a track;
    // `writeDestination` skips a lane that is still at zero.
    TrackID recorded = 0;
    /// The media time of the current run's buffers, less their time on the track.
    TLTime shift = kTLTimeZero;
    // In media time, with the shift applied. The next run is placed from here.
    TLTime mediaEnd = kTLTimeZero;
    // In track time, before the shift, so that it compares directly with the next buffer's decode
    // time. `append` reads it only while a run is open.
    std::optional<TLTime> lastDecodeTime;
    TLTime lastDuration = kTLTimeZero;
    bool isRunOpen = false;
    /// Where the current run's spans begin in `stretches`.
    std::size_t runStart = 0;
    std::vector<Stretch> stretches;

    /// Joins what the current run shows, at the current shift, to the span that it continues.
    void show(TLTime start, TLTime end)
    {
        // Widening the new span alone covers neighbours on both sides. After a span that ends at
        // 1.0000 s, one that starts at 1.0005 s is widened to 0.9995 s and joins it; one that
        // starts at 1.0020 s stays apart.
        TLTimeRange widened = TLTimeRange::between(start - seamTolerance, end + seamTolerance);
        for (std::size_t index = runStart; index < stretches.size(); ++index) {
            Stretch& piece = stretches[index];
            // One edit plays its media straight through, so only spans with the same offset
            // between track and media can share one. A shift changed by a small break in sound
            // therefore starts a new span.
            bool isSameMapping = piece.mediaStart - piece.track.start == shift;
            if (piece.isEmpty || !isSameMapping || piece.track.end() < widened.start
                || widened.end() < piece.track.start)
                continue;
            start = minTime(start, piece.track.start);
            end = maxTime(end, piece.track.end());
            // The joined span may now reach another one, so the search starts over with it. Each
            // round removes a span, which ends the recursion.
            stretches.erase(stretches.begin() + std::ptrdiff_t(index));
            return show(start, end);
        }
        stretches.push_back({TLTimeRange::between(start, end), start + shift});
    }

    /// A picture of the current run whose span isn't known yet. Where pictures are reordered, a
    /// buffer's duration is the step to the next decode time, not how long it is seen: a picture is
    /// seen until the one that follows it on screen, which may come later in decode order.
    struct Picture {
        TLTime start;
        TLTime duration;
        /// Where the trims that came with it bound what it shows; none where it came whole.
        TLTime shownStart;
        std::optional<TLTime> shownEnd;
    };
    // Held back until the run closes, since a later buffer may still be presented between two of
    // these. They must be shown before `shift` or `runStart` changes, as `show` uses both.
    std::vector<Picture> pictures;

    /// Shows the run's pictures, each until the next in presentation order, and the last until the
    /// latest end of any. None is seen for longer than the run's longest step, so that a gap between
    /// encoded pictures stays a gap; a trim still bounds its own picture.
    void showPictures()
    {
        // Pictures that arrive with starts 0, 3, 1, 2 and durations of 1 become 0–1, 1–2, 2–3 and
        // 3–4, which `show` joins into one span. Of pictures with equal starts only the last to
        // arrive is seen, as the others end where they start.
        std::stable_sort(
            pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.start < b.start; });
        TLTime runEnd = kTLTimeZero;
        TLTime longest = kTLTimeZero;
        for (const Picture& picture : pictures) {
            runEnd = maxTime(runEnd, picture.start + picture.duration);
            longest = maxTime(longest, picture.duration);
        }
        for (std::size_t index = 0; index < pictures.size(); ++index) {
            const Picture& picture = pictures[index];
            TLTime end = index + 1 < pictures.size() ? pictures[index + 1].start : runEnd;
            // With starts 0, 1 and 5 and durations of 1, the second picture ends at 2 instead of
            // 5, and `editsOf` later fills 2–5 with an empty edit.
            end = minTime(end, picture.start + longest);
            if (picture.shownEnd)
                end = minTime(end, *picture.shownEnd);
            // Track time zero is the session's start. A picture that ends before it adds no span,
            // but its sample is in the recording all the same, where later pictures may need it
            // for decoding.
            TLTime start = maxTime(picture.shownStart, kTLTimeZero);
            if (end > start)
                show(start, end);
        }
        pictures.clear();
    }
};

// Trims narrow what is shown and leave the recorded sample whole: a buffer at 2 s that lasts 1 s,
// with 0.25 s trimmed at its start, shows 2.25–3 s. Trims longer than the buffer give an empty
// span, not a reversed one.
TLTimeRange shownRange(const TLSampleBuffer& buffer, TLTime presentationTime)
{
    TLTime start = presentationTime;
    TLTime end = presentationTime + buffer.duration;
    if (auto trim = buffer.attachments[SRSampleBufferAttachmentTrimDurationAtStart].as<TLTime>())
        start += *trim;
    if (auto trim = buffer.attachments[SRSampleBufferAttachmentTrimDurationAtEnd].as<TLTime>())
        end -= *trim;
    return TLTimeRange::between(start, maxTime(end, start));
}

/// The edits that the lane's stretches make of `media`, in track order, with empty edits for the gaps.
EditList editsOf(const Lane& lane, const MediaRef& media)
{
    std::vector<Stretch> stretches = lane.stretches;
    std::stable_sort(stretches.begin(), stretches.end(),
        [](const Stretch& a, const Stretch& b) { return a.track.start < b.track.start; });
    std::vector<Edit> edits;
    TLTime reached = kTLTimeZero;
    for (const Stretch& stretch : stretches) {
        // Where spans overlap, the one that starts first keeps the shared part. A later span that
        // lies wholly inside what is covered adds nothing, and neither does one that ends before
        // track time zero.
        if (stretch.track.isEmpty() || stretch.track.end() <= reached)
            continue;
        if (stretch.track.start > reached)
            edits.push_back(Edit::empty(stretch.track.start - reached));
        TLTime start = maxTime(stretch.track.start, reached);
        TLTime end = stretch.track.end();
        // The media start moves by as much as the track start did. If 2 s are covered, a span over
        // 1.5–4 s with media from 10 s becomes an edit over 2–4 s with media from 10.5 s.
        if (!stretch.isEmpty)
            edits.push_back(Edit::of(media, {stretch.mediaStart + (start - stretch.track.start), end - start}));
        else
            edits.push_back(Edit::empty(end - start));
        reached = end;
    }
    return EditList(edits);
}

} // namespace

struct SRAssetWriter::Recording {
    /// Without a name: it is read back into the destination, and nothing of it stays whatever ends
    /// the process.
    std::unique_ptr<ReplacingFile> file;
    // Works on `file`, so it is declared after it and destroyed before it.
    std::unique_ptr<MovieRecorder> recorder;
    // One for each input, found by the input's `_index`. `startWriting` sets the size once, and
    // `addInput` refuses new inputs from then on.
    std::vector<Lane> lanes;
    // While this is invalid, `append` counts track time from zero.
    TLTime sessionStart = kTLTimeInvalid;
};

std::optional<MovieFileType> SRMovieFileTypeForFileType(std::string_view fileType)
{
    if (fileType == SRFileTypeKestraneMovie)
        return MovieFileType::MOV;
    if (fileType == SRFileTypeMPEG4)
        return MovieFileType::MP4;
    if (fileType == SRFileTypeM4V)
        return MovieFileType::M4V;
    if (fileType == SRFileTypeM4A)
        return MovieFileType::M4A;
    if (fileType == SRFileType3GPP)
        return MovieFileType::ThreeGP;
    return std::nullopt;
}

std::shared_ptr<SRAssetWriter> SRAssetWriter::assetWriterWithURL(
    const ZKURL& outputURL, std::string_view fileType, std::shared_ptr<ZKError>* error)
{
    auto type = SRMovieFileTypeForFileType(fileType);
    if (!outputURL.isFileURL() || !type) {
        if (error)
            *error = ZKError::errorWithStatus(errInvalidArgument, "The writer takes a file URL and a movie file type.");
        return nullptr;
    }
    // The writer has to be owned by a shared pointer: `addInput` gives its inputs a weak pointer
    // to it, and finishing takes a shared one.
    return std::make_shared<SRAssetWriter>(outputURL, std::string(fileType), *type);
}

SRAssetWriter::SRAssetWriter(ZKURL url, std::string fileType, MovieFileType type)
    : _url(std::move(url))
    , _fileType(std::move(fileType))
    , _type(type)
{
}

void SRAssetWriter::setMetadata(Metadata metadata) { setLocked(_mutex, _metadata, std::move(metadata)); }
void SRAssetWriter::setMovieTimeScale(std::int32_t timescale)
{
    // Zero or a negative scale is ignored and the earlier value stays.
    if (timescale > 0)
        setLocked(_mutex, _timescale, timescale);
}
void SRAssetWriter::setPreferredRate(double rate) { setLocked(_mutex, _preferredRate, rate); }
void SRAssetWriter::setPreferredVolume(float volume) { setLocked(_mutex, _preferredVolume, volume); }
void SRAssetWriter::setPreferredTransform(const MovieMatrix& transform) { setLocked(_mutex, _transform, transform); }

bool SRAssetWriter::canAddInput(const std::shared_ptr<SRAssetWriterInput>& input) const
{
    if (!input || SRTetrakindFromMediaType(input->mediaType()) == 0)
        return false;
    // Expired covers an input that was never added and one whose writer is gone. The input's lock
    // is released before `_mutex` is taken, because `addInput` takes the two in the opposite order
    // and holding both here could deadlock.
    bool isFree = [&] {
        std::lock_guard inputLock(input->_mutex);
        return input->_writer.expired();
    }();
    std::lock_guard lock(_mutex);
    return isFree && _status == SRAssetWriterStatusUnknown;
}

void SRAssetWriter::addInput(std::shared_ptr<SRAssetWriterInput> input)
{
    if (!canAddInput(input))
        throw ZKException(ZKInvalidArgumentException, "The input can't be added to this writer.");
    std::lock_guard lock(_mutex);
    std::lock_guard inputLock(input->_mutex);
    input->_writer = weak_from_this();
    // The position before the push, which is also the index of the input's lane.
    input->_index = _inputs.size();
    _inputs.push_back(std::move(input));
}

std::vector<std::shared_ptr<SRAssetWriterInput>> SRAssetWriter::inputs() const { return locked(_mutex, _inputs); }

bool SRAssetWriter::canAddInputGroup(const std::shared_ptr<SRAssetWriterInputGroup>& group) const
{
    std::lock_guard lock(_mutex);
    if (!group || _status != SRAssetWriterStatusUnknown || group->inputs().empty())
        return false;
    auto isMine = [&](const auto& input) { return std::find(_inputs.begin(), _inputs.end(), input) != _inputs.end(); };
    // A track holds one alternate group number, so for an input in two groups the later group
    // would overwrite the earlier one's number.
    auto isGrouped = [&](const auto& input) {
        return std::any_of(_groups.begin(), _groups.end(), [&](const auto& other) {
            return std::find(other->inputs().begin(), other->inputs().end(), input) != other->inputs().end();
        });
    };
    if (group->defaultInput()
        && std::find(group->inputs().begin(), group->inputs().end(), group->defaultInput()) == group->inputs().end())
        return false;
    return std::all_of(group->inputs().begin(), group->inputs().end(),
        [&](const auto& input) { return isMine(input) && !isGrouped(input); });
}

void SRAssetWriter::addInputGroup(std::shared_ptr<SRAssetWriterInputGroup> group)
{
    if (!canAddInputGroup(group))
        throw ZKException(ZKInvalidArgumentException, "The input group can't be added to this writer.");
    std::lock_guard lock(_mutex);
    _groups.push_back(std::move(group));
}

bool SRAssetWriter::startWriting()
{
    std::vector<std::shared_ptr<SRAssetWriterInput>> inputs;
    {
        std::lock_guard lock(_mutex);
        if (_status != SRAssetWriterStatusUnknown)
            return false;
        std::shared_ptr<ZKError> error;
        auto recording = std::make_unique<Recording>();
        // The overload with an error code doesn't throw, so a path that can't be examined counts
        // as no folder and goes on to `ReplacingFile::create`.
        if (std::error_code unknown; std::filesystem::is_directory(_url.path(), unknown))
            error = ZKError::errorWithStatus(errInvalidArgument, "The writer's destination is a folder.");
        else
            recording->file = ReplacingFile::create(_url.path(), &error);
        if (recording->file)
            recording->recorder = MovieRecorder::create(*recording->file, _type, &error);
        // Catches every failure above: a folder or a failed create leaves `file` null, and without
        // a file no recorder is made.
        if (!recording->recorder) {
            _status = SRAssetWriterStatusFailed;
            _error = error;
            return false;
        }
        recording->lanes.resize(_inputs.size());
        _recording = std::move(recording);
        _status = SRAssetWriterStatusWriting;
        inputs = _inputs;
    }
    // Feeding starts once the status is Writing, since `pump` stops a feeding for good when it
    // finds the writer in another state.
    for (const auto& input : inputs)
        input->startFeeding();
    return true;
}

void SRAssetWriter::startSessionAtSourceTime(TLTime start)
{
    std::lock_guard lock(_mutex);
    // The first numeric start wins, and a call before `startWriting` has no effect. With a start
    // of 10 s, a buffer presented at 10.5 s lands at 0.5 s on the track.
    if (_recording && start.isNumeric() && !_recording->sessionStart.isValid())
        _recording->sessionStart = start;
}

// Runs under `_mutex`, so inputs on different threads take turns at the recorder. Each failing
// path unlocks before it calls `fail`, which locks the same non-recursive mutex.
bool SRAssetWriter::append(const SRAssetWriterInput& input, const TLSampleBuffer& buffer)
{
    std::unique_lock lock(_mutex);
    if (_status != SRAssetWriterStatusWriting || !_recording || input._index >= _recording->lanes.size())
        return false;
    Recording& recording = *_recording;
    Lane& lane = recording.lanes[input._index];
    TLTime start = recording.sessionStart.isValid() ? recording.sessionStart : kTLTimeZero;
    if (!buffer.presentationTime.isNumeric()) {
        lock.unlock();
        fail(ZKError::errorWithStatus(errInvalidTime, "A sample buffer needs a presentation time."));
        return false;
    }
    TLTime presentationTime = buffer.presentationTime - start;
    if (SRSampleBufferIsEmptyMedia(buffer)) {
        // The pictures are shown while `shift` still belongs to their run. Closing the run lets
        // the next buffer follow at `mediaEnd`, so the gap takes up no media and exists only as an
        // edit.
        lane.showPictures();
        if (buffer.duration.isNumeric() && buffer.duration > kTLTimeZero)
            lane.stretches.push_back({{presentationTime, buffer.duration}, kTLTimeInvalid, true});
        lane.isRunOpen = false;
        return true;
    }
    if (!buffer.format) {
        lock.unlock();
        fail(ZKError::errorWithStatus(errInvalidArgument, "A sample buffer needs a format."));
        return false;
    }

    TLTime decodeTime = buffer.decodeTime.isNumeric() ? buffer.decodeTime - start : presentationTime;
    // Without a usable duration the buffer gets one tick of its presentation time scale, and the
    // lower bound of 1 keeps that scale positive.
    TLTime duration = buffer.duration.isNumeric() && buffer.duration >= kTLTimeZero
        ? buffer.duration
        : TLTimeMake(1, std::max(presentationTime.timescale, 1));
    bool isSound = buffer.format->mediaType == kTLMediaType_Audio;
    if (lane.isRunOpen) {
        TLTime expected = *lane.lastDecodeTime + lane.lastDuration;
        TLTime gap = decodeTime - expected;
        // A step back in decode time breaks any run, while a forward gap breaks only sound. In
        // other media the gap stays within the run and its media times.
        bool isBreak = decodeTime < *lane.lastDecodeTime || (isSound && gap > shortestBreakInSound);
        if (isBreak)
            lane.isRunOpen = false;
        else if (isSound && gap != kTLTimeZero)
            lane.shift = lane.shift - gap; // the movie file closes small breaks in sound
    }
    if (!lane.isRunOpen) {
        lane.showPictures();
        // Places the run's first decode time at the end of the media. With 5 s recorded, a run
        // that starts at 2 s gets a shift of 3 s, so its buffer for 2.5 s is recorded at 5.5 s.
        lane.shift = lane.mediaEnd - decodeTime;
        lane.isRunOpen = true;
        lane.runStart = lane.stretches.size();
    }

    // Only what the session takes is shown.
    TLTimeRange shown = shownRange(buffer, presentationTime);
    // Only video waits for its neighbours; other media is shown at once for its own duration.
    if (buffer.format->mediaType == kTLMediaType_Video) {
        bool isTrimmedAtEnd = buffer.attachments[SRSampleBufferAttachmentTrimDurationAtEnd].as<TLTime>().has_value();
        lane.pictures.push_back(
            {presentationTime, duration, shown.start, isTrimmedAtEnd ? std::optional(shown.end()) : std::nullopt});
    } else {
        TLTime shownStart = maxTime(shown.start, kTLTimeZero);
        TLTime shownEnd = shown.end();
        if (shownEnd > shownStart)
            lane.show(shownStart, shownEnd);
    }

    // The track is made here because its format is known only from a sample. Its time scale is
    // settled now, so a later `setMediaTimeScale` doesn't change it.
    if (!lane.recorded) {
        std::int32_t timescale = input.mediaTimeScale();
        if (timescale <= 0)
            timescale = decodeTime.timescale > 0 ? decodeTime.timescale : 600;
        lane.recorded = recording.recorder->addTrack(buffer.format, timescale);
    }
    TLSampleBuffer placed = buffer;
    placed.presentationTime = presentationTime + lane.shift;
    placed.decodeTime = decodeTime + lane.shift;
    placed.duration = duration;
    std::shared_ptr<ZKError> error;
    if (!recording.recorder->append(lane.recorded, placed, &error)) {
        lock.unlock();
        fail(error);
        return false;
    }
    // Reached only when the recorder took the sample. The larger value is kept so that the end of
    // the media never moves back.
    lane.mediaEnd = maxTime(lane.mediaEnd, placed.decodeTime + duration);
    lane.lastDecodeTime = decodeTime;
    lane.lastDuration = duration;
    return true;
}

void SRAssetWriter::finishWritingWithCompletionHandler(std::function<void()> handler)
{
    // The captured pointer keeps the writer alive until the handler returns. The handler also runs
    // when `finish` had nothing to do.
    DispatchQueue::global()->async([self = shared_from_this(), handler = std::move(handler)] {
        self->finish();
        if (handler)
            handler();
    });
}

void SRAssetWriter::finish()
{
    if (status() != SRAssetWriterStatusWriting)
        return;
    // Done without the lock and while the status is still Writing, because an input's encoder may
    // hand its last samples to `append`, which needs both.
    for (const auto& input : inputs())
        input->markAsFinished();
    std::lock_guard lock(_mutex);
    // A failure or a cancel may have come in while the inputs were drained, and then the recording
    // is gone.
    if (_status != SRAssetWriterStatusWriting)
        return;
    // The last run of each lane has no later buffer to close it.
    for (Lane& lane : _recording->lanes)
        lane.showPictures();
    std::shared_ptr<ZKError> error;
    bool isWritten = _recording->recorder->finish(kTLTimeInvalid, &error);
    // The recorder goes before `writeDestination` reopens its file.
    _recording->recorder.reset();
    isWritten = isWritten && writeDestination(&error);
    removeRecording();
    _status = isWritten ? SRAssetWriterStatusCompleted : SRAssetWriterStatusFailed;
    if (!isWritten)
        _error = error;
}

// Called with `_mutex` held and the recorder finished, so it reads the members directly; locking
// again would deadlock.
bool SRAssetWriter::writeDestination(std::shared_ptr<ZKError>* error)
{
    auto recorded = openMovie(ZKURL::fileURLWithPath(_recording->file->reopenablePath()), {}, error);
    if (!recorded)
        return false;

    Composition movie;
    movie.timescale = _timescale;
    movie.preferredRate = _preferredRate;
    // A preferred volume of -0.5 is stored as 0.5 and muted.
    movie.preferredVolume = std::abs(_preferredVolume);
    movie.preferredMuted = _preferredVolume < 0;
    movie.matrix = _transform;
    movie.metadata = _metadata;

    // Tracks take the inputs' order, and only inputs that got samples have one.
    std::map<const SRAssetWriterInput*, TrackID> trackOfInput;
    for (std::size_t index = 0; index < _inputs.size(); ++index) {
        const Lane& lane = _recording->lanes[index];
        const Track* source = lane.recorded ? recorded->composition.track(lane.recorded) : nullptr;
        if (!source)
            continue;
        SRAssetWriterInput::Properties properties = _inputs[index]->properties();
        Track track = *source;
        // Numbers count the tracks that exist: if the second of three inputs got no samples, the
        // first and third become tracks 1 and 2.
        track.id = TrackID(movie.tracks.size() + 1);
        track.edits = editsOf(lane, track.media);
        track.language = properties.language;
        track.extendedLanguage = properties.extendedLanguage;
        track.metadata = properties.metadata;
        track.layer = properties.layer;
        track.isEnabled = properties.isEnabled;
        track.volume = track.type() == kTLMediaType_Audio ? properties.volume : 0;
        if (properties.size)
            track.size = *properties.size;
        track.matrix = properties.matrix;
        track.references.clear();
        track.alternateGroup = 0;
        trackOfInput[_inputs[index].get()] = track.id;
        movie.tracks.push_back(std::move(track));
    }
    // A second pass, since an association may name an input whose track comes later. One whose
    // other input is gone or has no track is dropped.
    for (const auto& input : _inputs) {
        auto from = trackOfInput.find(input.get());
        if (from == trackOfInput.end())
            continue;
        for (const auto& [other, type] : input->properties().associations) {
            auto to = trackOfInput.find(other.lock().get());
            if (to != trackOfInput.end())
                movie.track(from->second)
                    ->references.push_back(TrackReference {SRTetrakindFromMediaType(type), to->second});
        }
    }
    // Groups count from 1, as zero marks a track in no group.
    std::int16_t group = 0;
    for (const auto& inputGroup : _groups) {
        ++group;
        for (const auto& input : inputGroup->inputs()) {
            auto found = trackOfInput.find(input.get());
            if (found == trackOfInput.end())
                continue;
            Track& track = *movie.track(found->second);
            track.alternateGroup = group;
            // A default input overrides the inputs' own enabled settings; without one they stand.
            if (inputGroup->defaultInput())
                track.isEnabled = input == inputGroup->defaultInput();
        }
    }
    return saveMovie(movie, _url.path(), {.type = _type}, error);
}

// Expects `_mutex` to be held, and does nothing when there is no recording.
void SRAssetWriter::removeRecording()
{
    if (!_recording)
        return;
    _recording->recorder.reset();
    _recording.reset();
}

void SRAssetWriter::cancelWriting()
{
    std::lock_guard lock(_mutex);
    // A cancel that comes while `finish` holds the lock waits, then finds a final status and
    // changes nothing. Before writing it still counts, and `startWriting` will then refuse.
    if (_status != SRAssetWriterStatusUnknown && _status != SRAssetWriterStatusWriting)
        return;
    removeRecording();
    _status = SRAssetWriterStatusCancelled;
}

SRAssetWriter::~SRAssetWriter()
{
    std::lock_guard lock(_mutex);
    removeRecording();
}

SRAssetWriterStatus SRAssetWriter::status() const { return locked(_mutex, _status); }

std::shared_ptr<ZKError> SRAssetWriter::error() const { return locked(_mutex, _error); }

void SRAssetWriter::fail(std::shared_ptr<ZKError> error)
{
    std::lock_guard lock(_mutex);
    // A final status stands, so a late error from another input can't replace the first one or
    // undo a cancel.
    if (_status == SRAssetWriterStatusFailed || _status == SRAssetWriterStatusCancelled
        || _status == SRAssetWriterStatusCompleted)
        return;
    removeRecording();
    _status = SRAssetWriterStatusFailed;
    _error = error ? std::move(error) : ZKError::errorWithStatus(errInputOutput, "Writing the movie failed.");
}

} // namespace lumavex
