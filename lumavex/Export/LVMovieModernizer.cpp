/*
 * Converts a movie into a file that the modern engine reads, one queued run for each request.
 * `modernizeWithCompletionHandler` publishes the progress and queues the run; `runModernizer` then
 * goes through `runSteps`, and `finishRun` makes status and result agree before it calls the
 * handler. The steps are `openSource`, `checkDestination`, perhaps `flattenSource`, and
 * `convertTracks`: each answers a value to end the run with that result, or nothing to let it go
 * on. `_mutex` guards what other threads may ask for meanwhile, such as status, error and
 * progress. Interim files are collected in a list with its own mutex and deleted when the run
 * ends.
 */
#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerOutputSettings.h>
#include <lumavex/Export/ModernizerTrace.h>
#include <lumavex/Export/ModernizerTrack.h>
#include <lumavex/Export/ModernizerUsageReport.h>
#include <lumavex/Export/ModernizerUtilities.h>

#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKUserDefaults.h>

#include <deque>
#include <filesystem>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace lumavex {
namespace {

/// Copies all of one open file into another, empty one.
bool copyWhole(int from, int into, const std::string& name, std::shared_ptr<ZKError>* error)
{
    // With explicit offsets the copy begins at byte 0 of both files, whatever their descriptors'
    // positions are, and leaves those positions alone.
    loff_t read = 0, written = 0;
    for (;;) {
        // One call copies at most 16 MiB (1 << 24 bytes) and may copy less, so the loop goes on
        // until a call returns 0 at the end of the source.
        const ssize_t count = copy_file_range(from, &read, into, &written, 1 << 24, 0);
        if (count == 0)
            return true;
        // An interrupted call is simply repeated; the offsets still tell where to resume.
        if (count < 0 && errno != EINTR)
            return failWith(error, ZKError::errorWithErrno(errno, name));
    }
}

constexpr std::string_view errorsTable = "LVMovieModernizerErrors";
/// What the table gives for a key that it lacks, which no text can be.
constexpr std::string_view missingText = "xxxxDefaultValuexxxx";

// For mistakes of the caller, which throw; what goes wrong with the files is reported as a
// `ZKError`. A key without a text still throws, with an empty message.
[[noreturn]] void raise(std::string_view key)
{
    throw ZKException(ZKInvalidArgumentException, LVMovieModernizerLocalizedStringFromTable(key).value_or(""));
}

// A cancelled run has no case of its own and reads "UNKNOWN". The label goes only into the trace
// that `finishRun` writes.
std::string_view statusLabel(std::int64_t status)
{
    switch (status) {
    case LVMovieModernizerStatusPreparing:
        return "PREPARING";
    case LVMovieModernizerStatusRunning:
        return "RUNNING";
    case LVMovieModernizerStatusFailed:
        return "FAILED";
    case LVMovieModernizerStatusCompleted:
        return "COMPLETED";
    case LVMovieModernizerStatusNotRequired:
        return "NOT REQUIRED";
    default:
        return "UNKNOWN";
    }
}

/// The modernizer's own settings, read once for the process.
struct Settings {
    /// How many runs share the queue; 0 runs them one after another.
    int numConcurrentModernizers = 3 * int(std::max(1U, std::thread::hardware_concurrency()));
    /// The niceness of the threads that run them.
    int niceness = 0;
    /// Whether containers that the modern engine doesn't read go through the flattening service too.
    bool useFlatten = false;
};

const Settings& settings()
{
    // The first caller reads the preferences, and other threads wait for it. Changes to them have
    // no effect until the process starts again.
    static const Settings read = [] {
        Settings made;
        ZKUserDefaults preferences("org.lumavex.lvmodernize");
        // A value that isn't a number keeps the default, which is 24 with 8 hardware threads, or 3
        // if their number is unknown and reported as 0. A negative count becomes 0 and so means
        // one run after another.
        if (Value count = preferences.objectForKey("numConcurrentModernizers"); count.isNumber())
            made.numConcurrentModernizers = std::max(0, count.intValue());
        if (Value priority = preferences.objectForKey("modernizerPriority"); priority.isString()) {
            // Names other than these three give 0, which leaves the thread's niceness untouched. A
            // higher niceness means a lower priority.
            const std::string& name = priority.stringValue();
            made.niceness = name == "background" ? 10 : name == "low" ? 2 : name == "high" ? -2 : 0;
        }
        // Only the string "true" turns this on; a boolean preference isn't a string and is
        // ignored.
        if (Value flatten = preferences.objectForKey("useFlatten"); flatten.isString())
            made.useFlatten = flatten.stringValue() == "true";
        return made;
    }();
    return read;
}

/// The queue of all runs. With more than one run at a time, a barrier after a start holds later
/// starts until the runs before it have ended, except after every N-th start: so at most two runs
/// overlap.
class ModernizerQueue {
public:
    // The queue is allocated and never destroyed, so runs that are still going while the process
    // exits find its mutex and list intact.
    static ModernizerQueue& shared()
    {
        static ModernizerQueue& queue = *new ModernizerQueue;
        return queue;
    }

    void start(std::function<void()> run)
    {
        const int concurrency = settings().numConcurrentModernizers;
        std::lock_guard lock(_mutex);
        _waiting.push_back(std::move(run));
        // The test for 0 comes first because the remainder by 0 is undefined. With a count of 3,
        // barriers follow starts 1, 2, 4 and 5 but not 3 and 6, so run 4 may overlap run 3, while
        // run 5 waits for both.
        if (concurrency != 0 && ++_started % concurrency != 0) {
            modernizerTrace(kModernizerTraceTracks, "modernizeWithCompletionHandler", "Inserting Barrier");
            _waiting.emplace_back(nullptr);
        }
        dispatch();
    }

private:
    // A count of 0 needs no barriers, since a serial queue already keeps the runs apart.
    ModernizerQueue()
        : _queue(settings().numConcurrentModernizers == 0 ? DispatchQueue::serial("org.lumavex.lvmodernize")
                                                          : DispatchQueue::concurrent("org.lumavex.lvmodernize"))
    {
    }

    /// Hands on what may run now. Called locked.
    void dispatch()
    {
        // Goes through the list from the front and stops at a barrier while something is running.
        // It is called after each start and after each run's end, so a barrier that stops it now
        // is looked at again when a run ends.
        while (!_waiting.empty()) {
            if (!_waiting.front()) {
                if (_running > 0)
                    return;
                // Nothing is running, so the barrier has done its work and the runs behind it may
                // go.
                _waiting.pop_front();
                continue;
            }
            // Counted here and not when the run begins, so that a barrier next in the list already
            // sees a run that has been handed over but has no thread yet.
            ++_running;
            _queue->async([this, run = std::move(_waiting.front())] {
                // Set at each run, because the queue decides which thread carries it. On Linux a
                // thread ID in this call changes that one thread, and a refusal is ignored.
                if (int niceness = settings().niceness; niceness != 0)
                    setpriority(PRIO_PROCESS, id_t(gettid()), niceness);
                // The run is called without the lock, so others can be queued meanwhile. The lock
                // is then taken to count the run out and let the next ones go.
                run();
                std::lock_guard lock(_mutex);
                --_running;
                dispatch();
            });
            // The element was moved from and must leave the list before the next turn of the loop,
            // which would otherwise take an emptied function for a barrier.
            _waiting.pop_front();
        }
    }

    std::shared_ptr<DispatchQueue> _queue;
    std::mutex _mutex;
    /// Runs, and barriers as nulls.
    std::deque<std::function<void()>> _waiting;
    int _running = 0;
    int _started = 0;
};

/// The options of every asset that the run opens on the source.
Dictionary sourceAssetOptions()
{
    return {{SRURLAssetPreferPreciseDurationAndTimingKey, true}, {SRURLAssetSupportAliasRecordsKey, true}};
}

} // namespace

// Callers treat a missing text differently: `raise` throws with an empty message, while
// `LVMovieModernizerLocalizedError` leaves the description out.
std::optional<std::string> LVMovieModernizerLocalizedStringFromTable(std::string_view key)
{
    std::string text = ZKBundle::libraryBundle().localizedStringForKey(key, errorsTable);
    // The table answers the key itself for a key that it lacks.
    if (text == key || text == missingText)
        return std::nullopt;
    return text;
}

std::shared_ptr<ZKError> LVMovieModernizerLocalizedError(
    std::string_view key, const std::shared_ptr<ZKError>& underlying)
{
    Dictionary userInfo;
    if (auto text = LVMovieModernizerLocalizedStringFromTable(key)) {
        // What the movie holds that stood in the way, such as a codec that no decoder takes and its
        // track, follows; the system's failures name interim files, and stay underneath.
        if (underlying && underlying->domain() != ZKPOSIXErrorDomain
            && underlying->userInfo()[ZKLocalizedDescriptionKey].isString())
            *text += " " + underlying->localizedDescription();
        userInfo.set(ZKLocalizedDescriptionKey, *text);
    }
    if (underlying)
        userInfo.set(ZKUnderlyingErrorKey, underlying);
    // The code is the same for all of these errors; only the text and the underlying error tell
    // them apart.
    return ZKError::errorWithDomain(LVMovieModernizerErrorDomain, errInvalidArgument, userInfo);
}

// False means either that the movie needs nothing or that the check failed. Only `error` tells the
// two apart, and it is written on failure alone. An empty URL throws.
bool LVMovieModernizer::requiresModernization(const ZKURL& url, std::shared_ptr<ZKError>* error)
{
    checkModernizeDebug();
    if (url.absoluteString().empty())
        raise(LVMovieModernizerErrorSourceURLNIL);
    // The error code keeps the lookup from throwing; a file that can't be found is reported by the
    // tests below.
    std::error_code failure;
    auto state = std::filesystem::status(url.path(), failure);
    std::shared_ptr<ZKError> made;
    // This test comes before those on the file, as the path of another kind of URL says nothing
    // about a local file.
    if (!url.isFileURL())
        made = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource);
    else if (!std::filesystem::exists(state))
        made = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLNIL);
    else if (std::filesystem::is_directory(state))
        made = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeFile);
    else if (access(url.path().c_str(), R_OK) != 0)
        made = ZKError::errorWithErrno(errno, url.path());
    if (made) {
        if (error)
            *error = made;
        return false;
    }
    bool isReferenceMovie = false;
    // A reference movie counts as needing modernization even when the check itself answers no.
    return checkMovieModernizeRequired(url, &isReferenceMovie) || isReferenceMovie;
}

// Empty URLs throw here. Whether the source exists and the destination is free is looked at only
// when the run begins, as both may change while it waits.
std::shared_ptr<LVMovieModernizer> LVMovieModernizer::initWithSourceURL(
    const ZKURL& sourceURL, const ZKURL& destinationURL)
{
    checkModernizeDebug();
    if (sourceURL.absoluteString().empty())
        raise(LVMovieModernizerErrorSourceURLNIL);
    if (destinationURL.absoluteString().empty())
        raise(LVMovieModernizerErrorDestinationMustNotBeNIL);
    std::shared_ptr<LVMovieModernizer> modernizer(new LVMovieModernizer);
    modernizer->_sourceURL = sourceURL;
    modernizer->_destinationURL = destinationURL;
    return modernizer;
}

LVMovieModernizer::LVMovieModernizer() = default;

LVMovieModernizer::~LVMovieModernizer()
{
    // The tracks' readers and inputs go before the reader and writer that hold them.
    _trackList.clear();
}

// `flattenSource` replaces the URL in the middle of a run, hence the lock. From then on this
// answers the flattened file, not the one the caller gave.
ZKURL LVMovieModernizer::sourceURL() const
{
    std::lock_guard lock(_mutex);
    return _sourceURL;
}

std::optional<std::string> LVMovieModernizer::outputFormat() const
{
    std::lock_guard lock(_mutex);
    return _outputFormat;
}

void LVMovieModernizer::setOutputFormat(std::string_view format)
{
    constexpr std::string_view known[] = {LVMovieModernizerOutputFormat_Default, LVMovieModernizerOutputFormat_H264,
        LVMovieModernizerOutputFormat_OrvaneMastrel422, LVMovieModernizerOutputFormat_OrvaneMastrel4444};
    // Checked and stored at once: a run that begins meanwhile either sees the new format or makes
    // this call fail, never takes the old one while the new is kept.
    std::unique_lock lock(_mutex);
    // The status stays unknown while a run waits in the queue, so the format can still be changed
    // until `runModernizer` sets it to preparing.
    if (_status != LVMovieModernizerStatusUnknown) {
        lock.unlock();
        raise(LVMovieModernizerErrorSettingOutputFormat);
    }
    // A name outside the list is refused and the earlier choice stays as it was.
    if (std::ranges::find(known, format) == std::end(known)) {
        lock.unlock();
        raise(LVMovieModernizerErrorInvalidOutputFormat);
    }
    _outputFormat = std::string(format);
}

std::shared_ptr<ZKError> LVMovieModernizer::error() const
{
    std::lock_guard lock(_mutex);
    return _error;
}

void LVMovieModernizer::setError(std::shared_ptr<ZKError> error)
{
    std::lock_guard lock(_mutex);
    _error = std::move(error);
}

std::int64_t LVMovieModernizer::status() const
{
    std::lock_guard lock(_mutex);
    return _status;
}

void LVMovieModernizer::setStatus(std::int64_t status)
{
    std::lock_guard lock(_mutex);
    _status = status;
}

std::shared_ptr<ZKProgress> LVMovieModernizer::modernizerProgress() const
{
    std::lock_guard lock(_mutex);
    return _modernizerProgress;
}

// Before `modernizeWithCompletionHandler` there is no progress object, and the answer is false.
bool LVMovieModernizer::isCancelled() const
{
    auto progress = modernizerProgress();
    return progress && progress->isCancelled();
}

// Only marks the progress as cancelled and returns without waiting. `runModernizer` and
// `finishRun` look at the mark and set the status. Before a run has been requested this does
// nothing.
void LVMovieModernizer::cancel()
{
    if (auto progress = modernizerProgress())
        progress->cancel();
}

Array LVMovieModernizer::trackProcessArray() const
{
    std::lock_guard lock(_mutex);
    Array records;
    for (const ModernizerProcessRecord& record : _trackProcessArray)
        records.emplace_back(record.dictionary());
    return records;
}

std::string LVMovieModernizer::newUniqueLegacyFilePath(
    std::string_view name, std::string_view extension, const std::string& folder)
{
    std::string unique = newUUIDString();
    // The source's name may be as long as a folder allows: only as much of it is kept as leaves room for
    // the rest, cut between characters.
    constexpr std::size_t longestName = 255;
    // Nine of these bytes go to the dash before the UUID, "-legacy" and the dot; three are left
    // for a counter such as "-1". With a UUID of 36 characters and the extension "mov", the name
    // may take 255 - (36 + 3 + 12) = 204 bytes.
    constexpr std::size_t roomForCounter = 12;
    std::size_t room = longestName - std::min(longestName, unique.size() + extension.size() + roomForCounter);
    if (name.size() > room) {
        // In UTF-8 the bytes that continue a character have 10 as their top bits. If a three-byte
        // character starts at byte 203 and the limit is 204, byte 204 is a continuation, so the
        // cut moves back to 203 and drops the whole character.
        while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xc0) == 0x80)
            --room;
        name = name.substr(0, room);
    }
    std::string base = (std::filesystem::path(folder) / name).string() + "-" + unique + "-legacy";
    std::string candidate = base + "." + std::string(extension);
    // A name that can't be looked up, such as one too long for its folder, fails where the file is made.
    std::error_code unknown;
    // The first candidate has no counter; later ones end in "-1", "-2" and so on before the
    // extension. The name is only looked up, not reserved.
    for (int counter = 1; std::filesystem::exists(candidate, unknown); ++counter)
        candidate = formatString("%@-%0d", base, counter) + "." + std::string(extension);
    modernizerTracef(kModernizerTraceTracks, "createUniqueLegacyFilePath",
        "createUniqueLegacyFilePath created path:%@ for modernizer:%@.", candidate, folder);
    return candidate;
}

bool LVMovieModernizer::sourceNeedsModernization() const { return checkMovieModernizeRequired(sourceURL(), nullptr); }

// A track without a record and a record with an empty process both give no value.
std::optional<std::string> LVMovieModernizer::processForTrack(const SRAssetTrack& track) const
{
    for (const ModernizerProcessRecord& record : _trackProcessArray)
        if (record.persistentTrackID == track.trackID())
            return record.process.empty() ? std::nullopt : std::optional(record.process);
    return std::nullopt;
}

// The pointer belongs to `_trackList` and is good only as long as the track stays in it. The two
// lookups below build on this one and answer empty for an unknown ID.
LVMovieModernizerTrack* LVMovieModernizer::modernizerTrackForSourceTrackID(std::int32_t trackID) const
{
    for (const auto& track : _trackList)
        if (track->sourceID() == trackID)
            return track.get();
    return nullptr;
}

std::optional<std::string> LVMovieModernizer::mediaTypeForSourceTrackID(std::int32_t trackID) const
{
    auto* track = modernizerTrackForSourceTrackID(trackID);
    return track ? std::optional(track->sourceMediaType()) : std::nullopt;
}

std::shared_ptr<SRAssetWriterInput> LVMovieModernizer::assetWriterInputForSourceTrackID(std::int32_t trackID) const
{
    auto* track = modernizerTrackForSourceTrackID(trackID);
    return track ? track->writerInput() : nullptr;
}

Dictionary LVMovieModernizer::genericAudioSettingsFromTrack(const SRAssetTrack& track) const
{
    // Only the first format description counts; a track without any passes null on.
    const auto& formats = track.formatDescriptions();
    return genericAudioSettings(formats.empty() ? nullptr : formats.front().get());
}

void LVMovieModernizer::addFileToDeleteArray(const std::string& path)
{
    std::lock_guard lock(_deleteListMutex);
    _listOfFilesToDelete.push_back(path);
    modernizerTracef(kModernizerTraceProgress, __func__, "Adding %@ to list of files to delete", path);
}

// `keep` spares one listed path and may be null to spare none. The list isn't emptied, but a
// second call passes over files that are already gone.
void LVMovieModernizer::deleteAllFilesInListExcept(const ZKURL* keep)
{
    std::lock_guard lock(_deleteListMutex);
    for (const std::string& path : _listOfFilesToDelete) {
        if (keep && keep->path() == path) {
            modernizerTracef(kModernizerTraceProgress, __func__, "NOT deleting %@", path);
            continue;
        }
        modernizerTracef(kModernizerTraceProgress, __func__, "Trying to delete %@", path);
        std::error_code error;
        // The link itself is looked at, not its target, so a link that points nowhere is removed
        // too. A deletion that fails is traced and doesn't change the run's result.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, error))
            && !std::filesystem::remove(path, error))
            modernizerTracef(kModernizerTraceAlways, __func__, "Error %@ while trying to remove temporary file %@",
                error.message(), path);
    }
}

void LVMovieModernizer::modernizeWithCompletionHandler(std::function<void()> handler)
{
    auto root = ZKProgress::progressWithTotalUnitCount(100);
    std::shared_ptr<ZKProgress> setup;
    {
        // A progress made while `current` lives becomes a child worth 10 of the root's 100 units.
        // `setupAssetsForModernization` hands out the other 90, as 80 for transcoding and 10 for
        // passthrough.
        auto current = root->becomeCurrentWithPendingUnitCount(10);
        setup = ZKProgress::progressWithTotalUnitCount(100);
    }
    {
        // Published before the run is queued, so that `cancel` already works while the run waits
        // its turn.
        std::lock_guard lock(_mutex);
        _modernizerProgress = root;
        _setupProgress = setup;
    }
    // A null handler throws before anything is queued.
    if (!handler)
        raise(LVMovieModernizerErrorHandlerMustNotBeNIL);
    // The status stays unknown while the run waits its turn; it prepares once it begins.
    ModernizerQueue::shared().start(
        [self = shared(this), handler = std::move(handler)] { self->finishRun(self->runModernizer(), handler); });
}

void LVMovieModernizer::becomeCancelled()
{
    // What the run finished before it saw the cancel stays at the destination.
    setStatus(LVMovieModernizerStatusCancelled);
}

// Settles the status after a run and then tells the caller. The handler runs inside the queued
// work, so until it returns the run still counts as running and holds back the barrier behind it.
void LVMovieModernizer::finishRun(bool result, const std::function<void()>& handler)
{
    // Catches a cancel that came after `runModernizer` had made its own check.
    if (isCancelled())
        becomeCancelled();
    // A cancelled run stays cancelled, whatever the run answered.
    std::int64_t now = status();
    if (now != LVMovieModernizerStatusCancelled) {
        // This depends on the order of the status values: a status that goes with success mustn't
        // lie below completed.
        if (result && now < LVMovieModernizerStatusCompleted) {
            modernizerTracef(kModernizerTraceAlways, "modernizeWithCompletionHandler",
                "Completion status:%d does not reflect execution success. Should not happen.", now);
            setStatus(LVMovieModernizerStatusFailed);
        } else if (!result && now != LVMovieModernizerStatusFailed) {
            modernizerTracef(kModernizerTraceAlways, "modernizeWithCompletionHandler",
                "Completion status:%d does not reflect execution failure. Should not happen.", now);
            setStatus(LVMovieModernizerStatusFailed);
        }
    }
    // Read again, since the branches above may have changed it, and both the trace and the report
    // need the final value.
    now = status();
    modernizerTracef(kModernizerTraceProgress, "modernizeWithCompletionHandler", "Modernize Status %@ File %@",
        statusLabel(now), sourceURL().absoluteString());
    br_log_lvmodernizer_modernization(
        error(), _durationInSeconds, now == LVMovieModernizerStatusCompleted, _sourceVideoCodecType);
    // Called last and without a lock, so the handler finds the status and error settled and can
    // ask for them.
    handler();
}

std::unique_ptr<OxilFormatReader> LVMovieModernizer::newFormatReaderForSourceURL(
    const ZKURL& url, std::shared_ptr<ZKError>* error) const
{
    std::unique_ptr<OxilFormatReader> reader;
    // Stands as the failure if the file can't be opened and the reader is never tried.
    Errstat status = errFileNotFound;
    if (auto stream = ByteSource::withFile(url.path()))
        status = oxilFormatUtilsCreateFormatReader(std::move(stream), &reader);
    if (status != noErr && error) {
        *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorFormatReaderCouldNotBeCreated);
        modernizerTracef(kModernizerTraceAlways, __func__, "Error in FormatReaderForSourceURL: %d", status);
    }
    return status == noErr ? std::move(reader) : nullptr;
}

// Tells `convertTracks` whether the format reader's way is open. A track without a format
// description counts against it just like an MPEG one, and only the first description is looked
// at.
bool LVMovieModernizer::sourceHasNoMPEGTracks() const
{
    if (!_sourceAsset)
        return true;
    for (const auto& track : _sourceAsset->tracks())
        if (track->formatDescriptions().empty() || track->formatDescriptions().front()->mediaType == fourCC("MPEG"))
            return false;
    return true;
}

std::int32_t LVMovieModernizer::countOfTranscodeUnits() const
{
    std::int32_t sum = 0;
    for (const ModernizerProcessRecord& record : _trackProcessArray)
        sum += record.numberOfTranscodeUnits;
    return sum;
}

std::int32_t LVMovieModernizer::countOfPassthroughUnits() const
{
    std::int32_t sum = 0;
    for (const ModernizerProcessRecord& record : _trackProcessArray)
        sum += record.numberOfPassthroughUnits;
    return sum;
}

std::optional<ModernizerProcessList> LVMovieModernizer::newTrackProcessArrayFromURL(
    const ZKURL& url, const SRURLAsset& asset)
{
    // The reader serves only as a test here and is dropped at once; a file that it can open gets
    // its list from the asset.
    if (newFormatReaderForSourceURL(url, nullptr))
        return copyTrackProcessList(asset);
    // The authoring service reads what the engine's own reader doesn't: sound track by track, and
    // all the pictures together.
    ModernizerProcessList list;
    // The index stands where a track ID would, and each record counts one transcode and one
    // passthrough unit for the progress totals.
    auto recordFor = [](std::string_view codec, std::string_view mediaType, std::int32_t index) {
        return ModernizerProcessRecord {.mediaType = std::string(mediaType),
            .mediaSubType = std::string(codec),
            .persistentTrackID = index,
            .process = std::string(LVMovieModernizerProcessValueKestrane),
            .numberOfTranscodeUnits = 1,
            .numberOfPassthroughUnits = 1};
    };
    // Asks for sound tracks by number until one can't be made. With two of them the records get 0
    // and 1, and the record for the pictures gets 2, the size of the list at that point.
    for (std::int32_t index = 0; createExportSourceForTrackNumber(index, url, kTLMediaType_Audio); ++index)
        list.push_back(recordFor("soun", SRMediaTypeAudio, index));
    if (createExportSourceForTrackNumber(-1, url, kTLMediaType_Video))
        list.push_back(recordFor("vide", SRMediaTypeVideo, std::int32_t(list.size())));
    return list;
}

bool LVMovieModernizer::setupAssetsForModernization(std::shared_ptr<ZKError>* error)
{
    // Leaves the failure in the modernizer, in `error` and in the status, so `convertTracks` can
    // end the run without recording anything itself.
    auto fail = [&](std::shared_ptr<ZKError> failure, std::string_view format) {
        if (!format.empty())
            modernizerTracef(kModernizerTraceAlways, "setupAssetsForModernization", format,
                failure ? failure->localizedDescription() : std::string());
        setError(failure);
        *error = std::move(failure);
        setStatus(LVMovieModernizerStatusFailed);
        return false;
    };
    auto list = newTrackProcessArrayFromURL(_sourceURL, *_sourceAsset);
    {
        // `trackProcessArray()` may be read from another thread meanwhile. The list must also be
        // stored before the progress totals below, which are summed from it.
        std::lock_guard lock(_mutex);
        _trackProcessArray = list.value_or(ModernizerProcessList {});
    }
    {
        auto current = _modernizerProgress->becomeCurrentWithPendingUnitCount(80);
        _transcodeProgress = ZKProgress::progressWithTotalUnitCount(countOfTranscodeUnits());
    }
    {
        auto current = _modernizerProgress->becomeCurrentWithPendingUnitCount(10);
        _writeOutAssetProgress = ZKProgress::progressWithTotalUnitCount(countOfPassthroughUnits());
    }
    TLTime duration = _sourceAsset->duration();
    // An invalid or indefinite duration leaves the 0 that `runModernizer` set. Fractions are cut
    // off, so 12.9 seconds becomes 12.
    if (duration.isValid() && !duration.isIndefinite())
        _durationInSeconds = std::int64_t(duration.seconds());

    std::shared_ptr<ZKError> failure;
    _sourceReader = SRAssetReader::assetReaderWithAsset(_sourceAsset, &failure);
    if (!_sourceReader)
        return fail(failure, "Modernizer error creating asset reader:%@");
    modernizerTracef(kModernizerTraceProgress, __func__, "_sourceReader is %p", _sourceReader.get());
    _destinationWriter = SRAssetWriter::assetWriterWithURL(_destinationURL, SRFileTypeKestraneMovie, &failure);
    if (!_destinationWriter)
        return fail(failure, "Modernizer error creating asset writer:%@");
    // What holds for the movie as a whole is carried over here, since the tracks don't hold its
    // time scale, volume, transform or rate.
    _destinationWriter->setMovieTimeScale(_sourceAsset->naturalTimeScale());
    _destinationWriter->setPreferredVolume(_sourceAsset->preferredVolume());
    _destinationWriter->setPreferredTransform(_sourceAsset->preferredTransform());
    _destinationWriter->setPreferredRate(_sourceAsset->preferredRate());

    // Failure shows only in `failure`; it is still null here, as the reader and writer were both
    // made.
    setupTracksForAsset(*_sourceAsset, &failure);
    if (failure)
        return fail(failure, "Modernizer error setting up tracks for asset:%@");

    Metadata metadata = copySourceMetadata(*_sourceAsset);
    std::string encodedBy = formatString("%@ (Sorvel %@, TL %@, %@)", SRMGetOSNameAndVersion(),
        frameworkBundleVersionString(LVLibraryBundleIdentifier).value_or("?"),
        frameworkBundleVersionString(LVLibraryBundleIdentifier).value_or("?"), SRMGetProcessArchitecture());
    // The literal is split because a hexadecimal escape takes in all the hex digits that follow:
    // written in one piece, the "e" would become part of the escape.
    metadata.setUserDataText(fourCC("\xA9"
                                    "enc"),
        encodedBy);
    _destinationWriter->setMetadata(std::move(metadata));

    processTrackReferences();
    processTrackGroups();
    *error = nullptr;
    return true;
}

// The false becomes a value in the steps' optional result, so returning this call from a step ends
// the run.
bool LVMovieModernizer::failRun(std::shared_ptr<ZKError> failure)
{
    setError(std::move(failure));
    setStatus(LVMovieModernizerStatusFailed);
    return false;
}

// Looks at the source when the run begins, as the file may have changed while the run was queued.
// A value ends the run, and no value means that there is something to convert.
std::optional<bool> LVMovieModernizer::openSource(bool* isReferenceMovie)
{
    std::shared_ptr<ZKError> failure;
    if (!_sourceURL.isFileURL())
        return failRun(LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource));
    std::error_code ignored;
    auto state = std::filesystem::status(_sourceURL.path(), ignored);
    if (!std::filesystem::exists(state))
        return failRun(LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLNIL));
    if (std::filesystem::is_directory(state))
        return failRun(LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeFile));
    // No reference of a crafted movie is followed, on any path, before it is vetted.
    if (!sourceReferencesAreAllowed(&failure))
        return failRun(failure);

    // A null reader isn't a failure here. `runSteps` may flatten the source because of it, and
    // `convertTracks` takes the way that does without a reader.
    _formatReader = newFormatReaderForSourceURL(_sourceURL, nullptr);
    if (auto chosen = outputFormat()) {
        _internalOutputFormat = *chosen;
        modernizerTracef(kModernizerTraceProgress, __func__, "Overiding default video output format to %@", *chosen);
    }
    _sourceAsset = SRURLAsset::URLAssetWithURL(_sourceURL, sourceAssetOptions());
    // Setup is worth 10 units of the root, so 25 of its 100 are 2.5 of the whole.
    callSetCompleteUnitCountOnMainThread(_setupProgress, 25);
    // Encrypted samples can be neither played nor converted, as cutting refuses them too.
    for (const auto& track : _sourceAsset ? _sourceAsset->tracks() : std::vector<std::shared_ptr<SRAssetTrack>>())
        if (track->hasProtectedContent())
            return failRun(ZKError::errorWithStatus(errNoCodec,
                formatString("The movie is protected: the samples of track %d are encrypted, so it can't be saved.",
                    track->trackID())));
    // A movie that needs nothing ends the run as a success with nothing written. The destination
    // hasn't been looked at by then. The check also fills in `isReferenceMovie` for `runSteps`.
    if (_sourceAsset && !checkIfAssetNeedsModernization(*_sourceAsset, isReferenceMovie, "source")) {
        setStatus(LVMovieModernizerStatusNotRequired);
        return true;
    }
    callSetCompleteUnitCountOnMainThread(_setupProgress, 50);
    return std::nullopt;
}

std::optional<bool> LVMovieModernizer::checkDestination()
{
    std::error_code ignored;
    const std::string destination = _destinationURL.path();
    if (!_destinationURL.isFileURL() || std::filesystem::is_directory(destination, ignored))
        return failRun(LVMovieModernizerLocalizedError(LVMovieModernizerErrorDestinationURLMustBeFile));
    // Looks at the link and not at its target, so that a link that leads nowhere also counts as
    // taken.
    if (std::filesystem::exists(std::filesystem::symlink_status(destination, ignored))) {
        modernizerTracef(kModernizerTraceAlways, __func__, "Destination file(%@) must not already exist", destination);
        return failRun(LVMovieModernizerLocalizedError(LVMovieModernizerErrorDestinationMustNotAlreadyExist));
    }
    return std::nullopt;
}

std::optional<bool> LVMovieModernizer::flattenSource()
{
    std::shared_ptr<ZKError> failure;
    auto flattened = newFlattenMovie(&failure);
    // The code -2149 is the one failure that doesn't end the run, which then goes on with the
    // source as it was.
    if (!flattened && !(failure && failure->code() == -2149))
        return failRun(failure);
    if (!flattened)
        return std::nullopt;
    auto asset = SRURLAsset::URLAssetWithURL(*flattened, sourceAssetOptions());
    _sourceAsset = asset;
    if (asset && !checkIfAssetNeedsModernization(*asset, nullptr, "flattened")) {
        // Flat already, the flattened file is the result as it stands.
        setStatus(LVMovieModernizerStatusRunning);
        // The copy has no name until it is whole, so that nothing of it stays whatever ends the run.
        const std::string destination = _destinationURL.path();
        std::shared_ptr<ZKError> failure;
        auto copy = ReplacingFile::create(destination, &failure);
        // The order matters: the contents are copied through the open descriptors, and only a
        // complete copy is committed under the destination's name.
        if (!copy || !copyWhole(_flattenedCopy->descriptor(), copy->descriptor(), destination, &failure)
            || !copy->commit(&failure)) {
            modernizerTracef(kModernizerTraceAlways, __func__, "copying the flattened file failed %@",
                failure ? failure->localizedDescription() : std::string());
            return failRun(failure);
        }
        setStatus(LVMovieModernizerStatusCompleted);
        return true;
    }
    {
        // Other threads read the URL through `sourceURL()`. The steps that follow, and the new
        // reader, work on the flattened file from here on.
        std::lock_guard lock(_mutex);
        _sourceURL = *flattened;
    }
    _formatReader = newFormatReaderForSourceURL(_sourceURL, nullptr);
    return std::nullopt;
}

std::optional<bool> LVMovieModernizer::convertTracks(bool* result)
{
    std::shared_ptr<ZKError> failure;
    // The engine's own way needs both a reader for the file and tracks that it can handle;
    // everything else goes through the bypass below.
    if (_formatReader && sourceHasNoMPEGTracks()) {
        if (!setupAssetsForModernization(&failure))
            return false;
        setStatus(LVMovieModernizerStatusRunning);
        *result = processTracks();
        // No value even though the conversion is over, so that `runModernizer` still checks for an
        // empty track list and a cancel.
        return std::nullopt;
    }
    // The reader isn't used on this way, so it is released before the tracks are processed.
    _formatReader.reset();
    setStatus(LVMovieModernizerStatusRunning);
    *result = processTracksBypassingFormatReader(_sourceURL, &failure);
    if (failure)
        return failRun(failure);
    return std::nullopt;
}

std::optional<bool> LVMovieModernizer::runSteps(bool* result)
{
    bool isReferenceMovie = false;
    if (auto ended = openSource(&isReferenceMovie))
        return ended;
    if (auto ended = checkDestination())
        return ended;
    // A reference movie is flattened in any case, a file without a reader only if the setting asks
    // for it.
    if (isReferenceMovie || (!_formatReader && settings().useFlatten)) {
        if (auto ended = flattenSource())
            return ended;
    }
    callSetCompleteUnitCountOnMainThread(_setupProgress, 100);
    return convertTracks(result);
}

bool LVMovieModernizer::runModernizer()
{
    // From here on `setOutputFormat` refuses changes, and `openSource` reads the format after
    // this.
    setStatus(LVMovieModernizerStatusPreparing);
    // These two go into the usage report, and the values set here stand if the run ends before it
    // learns better ones.
    _sourceVideoCodecType = "NONE";
    _durationInSeconds = 0;
    bool result = false;

    // Both ways of converting go on here, with the tracks that they made; the rest has ended.
    if (std::optional<bool> ended = runSteps(&result)) {
        result = *ended;
    } else {
        // With no track made nothing was converted, which is a failure whatever the step above
        // reported.
        if (_trackList.empty()) {
            setStatus(LVMovieModernizerStatusFailed);
            setError(LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotModernizeMovie));
        }
        if (isCancelled()) {
            becomeCancelled();
            result = false;
            modernizerTrace(kModernizerTraceTracks, __func__, "Modernization was cancelled\n");
        }
    }
    ZKURL destination = _destinationURL;
    // The destination is spared only after a completed run. After any other outcome it goes with
    // the interim files if it is in the list.
    deleteAllFilesInListExcept(status() == LVMovieModernizerStatusCompleted ? &destination : nullptr);
    modernizerTracef(kModernizerTraceProgress, __func__, "Returning from runModernizer %p", this);
    return result;
}

} // namespace lumavex
