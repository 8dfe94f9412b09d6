#include <lumavex/Export/FlattenerProtocol.h>
#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerPolicy.h>
#include <lumavex/Export/ModernizerTrack.h>

#include <lumavex/platform/authoring/WPExportSession.h>
#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/ipc/KonveyConnection.h>
#include <lumavex/platform/media/TLFormatDescription.h>

#include <deque>
#include <filesystem>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace lumavex {
namespace {

constexpr std::string_view errorsTable = "LVMovieModernizerErrors";

std::string textOf(std::string_view key) { return ZKBundle::libraryBundle().localizedStringForKey(key, errorsTable); }

[[noreturn]] void raise(std::string_view key) { throw ZKException(ZKInvalidArgumentException, textOf(key)); }

/// How much the modernizer writes to the log: 0 only what should never happen, 1 the outcome of
/// each run, 3 the decision for each track.
std::atomic<int> traceLevel = 0;

void trace(std::string_view function, std::string_view message, int level = 0)
{
    if (traceLevel >= level)
        logLine("<<<< LVMovieModernizer >>>> " + std::string(function) + ": " + std::string(message));
}

/// A four-character code for the log, with its unprintable bytes as "?".
std::string printable(std::string code)
{
    std::ranges::replace_if(code, [](char each) { return !std::isprint(static_cast<unsigned char>(each)); }, '?');
    return code;
}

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

/// Re-reads the trace level, which the media settings hold.
void checkModernizeDebug()
{
    Value level = ZKUserDefaults("org.lumavex.media").objectForKey("lvmodernize_trace");
    traceLevel = level.isNumber() ? level.intValue() : 0;
}

/// The modernizer's own settings, read once for the process.
struct Settings {
    /// How many runs share the queue; 0 runs them one after another.
    int numConcurrentModernizers = 3 * int(std::max(1U, std::thread::hardware_concurrency()));
    /// The niceness of the threads that run them.
    int niceness = 0;
    /// Whether containers that are read by demultiplexing go through the flattening service too.
    bool useFlatten = false;
};

const Settings& settings()
{
    static const Settings read = [] {
        Settings made;
        ZKUserDefaults preferences("org.lumavex.lvmodernize");
        if (Value count = preferences.objectForKey("numConcurrentModernizers"); count.isNumber())
            made.numConcurrentModernizers = std::max(0, count.intValue());
        if (Value priority = preferences.objectForKey("modernizerPriority"); priority.isString()) {
            const std::string& name = priority.stringValue();
            made.niceness = name == "background" ? 10 : name == "low" ? 2 : name == "high" ? -2 : 0;
        }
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
        if (concurrency != 0 && ++_started % concurrency != 0) {
            trace("modernizeWithCompletionHandler", "Inserting Barrier", 3);
            _waiting.push_back(nullptr);
        }
        dispatch();
    }

private:
    ModernizerQueue()
        : _queue(settings().numConcurrentModernizers == 0 ? DispatchQueue::serial("org.lumavex.lvmodernize")
                                                          : DispatchQueue::concurrent("org.lumavex.lvmodernize"))
    {
    }

    /// Hands on what may run now. Called locked.
    void dispatch()
    {
        while (!_waiting.empty()) {
            if (!_waiting.front()) {
                if (_running > 0)
                    return;
                _waiting.pop_front();
                continue;
            }
            ++_running;
            _queue->async([this, run = std::move(_waiting.front())] {
                if (int niceness = settings().niceness; niceness != 0)
                    setpriority(PRIO_PROCESS, id_t(gettid()), niceness);
                run();
                std::lock_guard lock(_mutex);
                --_running;
                dispatch();
            });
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

/// What a run tells about itself once it has ended.
void reportUsage(
    const std::shared_ptr<ZKError>& error, std::int64_t durationInSeconds, bool succeeded, std::string_view videoCodec)
{
    std::string failure;
    if (!succeeded)
        failure = error ? error->localizedDescription() : textOf(LVMovieModernizerErrorUnknown);
    trace("br_log_lvmodernizer_modernization",
        formatString("movie_duration=%lld success=%d video_codec=%s%s%s", (long long)durationInSeconds, int(succeeded),
            std::string(videoCodec).c_str(), failure.empty() ? "" : " error=", failure.c_str()),
        1);
}

} // namespace

std::shared_ptr<ZKError> LVMovieModernizerLocalizedError(std::string_view key)
{
    std::string text = textOf(key);
    Dictionary userInfo;
    if (text != key)
        userInfo.set(ZKLocalizedDescriptionKey, text);
    return ZKError::errorWithDomain(LVMovieModernizerErrorDomain, errInvalidArgument, userInfo);
}

/// The state of one run, on the run's thread.
struct LVMovieModernizer::Run final : ModernizerRun {
    LVMovieModernizer& owner;
    std::vector<std::string> filesToDelete;
    /// Of the transcoding progress, what the media already encoded stand for.
    std::int64_t unitsDone = 0;

    explicit Run(LVMovieModernizer& owner)
        : owner(owner)
    {
    }

    ~Run() override
    {
        for (const std::string& path : filesToDelete)
            unlink(path.c_str());
    }

    [[nodiscard]] bool isCancelled() const override { return owner._modernizerProgress->isCancelled(); }
    [[nodiscard]] std::string_view internalOutputFormat() const override { return owner._internalOutputFormat; }
    [[nodiscard]] std::shared_ptr<ZKProgress> writeOutAssetProgress() const override
    {
        return owner._writeOutAssetProgress;
    }

    /// Checks what the run is given before it reads anything.
    std::shared_ptr<ZKError> checkURLs() const
    {
        const ZKURL& source = owner._sourceURL;
        if (!source.isFileURL())
            return LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource);
        std::error_code error;
        auto state = std::filesystem::status(source.path(), error);
        if (!std::filesystem::exists(state))
            return LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLNIL);
        if (std::filesystem::is_directory(state))
            return LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeFile);
        const std::string destination = owner._destinationURL.path();
        if (!owner._destinationURL.isFileURL() || std::filesystem::is_directory(destination, error))
            return LVMovieModernizerLocalizedError(LVMovieModernizerErrorDestinationURLMustBeFile);
        if (std::filesystem::exists(destination, error))
            return LVMovieModernizerLocalizedError(LVMovieModernizerErrorDestinationMustNotAlreadyExist);
        return nullptr;
    }

    /// Reads the source, following references only to local files: a crafted movie mustn't have
    /// whatever it names copied into the output.
    std::optional<OpenedMovie> open(std::shared_ptr<ZKError>* error) const
    {
        auto refused = std::make_shared<std::atomic<bool>>(false);
        OpenOptions options {.allowsReference = [refused](const ZKURL& reference) {
            bool isLocal = reference.isFileURL();
            if (!isLocal)
                *refused = true;
            return isLocal;
        }};
        auto opened = openMovie(owner._sourceURL, options, error);
        if (*refused) {
            *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource);
            return std::nullopt;
        }
        if (!opened) {
            *error = *error ? *error
                            : LVMovieModernizerLocalizedError(LVMovieModernizerErrorFormatReaderCouldNotBeCreated);
            return std::nullopt;
        }
        if (!opened->unresolved.empty()) {
            *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotCreatePassthroughTrack);
            return std::nullopt;
        }
        return opened;
    }

    /// A copy of a reference movie with all its media in it, made by the flattening service in the
    /// run's private folder. Nothing when the service can't be started, fails, or the run is cancelled.
    std::optional<std::string> flattened(std::shared_ptr<ZKError>* error)
    {
        std::string path = newUniqueLegacyFilePath(
            std::filesystem::path(owner._sourceURL.path()).stem().string(), "mov", owner._temporaryFolder);
        auto service = KonveyConnection::create(flattener::serviceName, nullptr, error);
        if (!service)
            return std::nullopt;
        // The wait ends early when the run is cancelled.
        std::atomic<bool> hasAnswered = false;
        std::jthread watch([&](std::stop_token stop) {
            while (!stop.stop_requested() && !hasAnswered) {
                if (isCancelled())
                    return service->cancel();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        auto reply = service->sendMessageWithReplySync({{flattener::requestKey, flattener::flattenRequest},
            {flattener::sourceKey, owner._sourceURL.path()}, {flattener::destinationKey, path}});
        hasAnswered = true;
        watch.request_stop();
        watch.join();
        if (!reply || isCancelled()) {
            *error = nullptr;
            return std::nullopt;
        }
        Errstat status = Errstat((*reply)[flattener::statusKey].integerValue());
        if (status == flattener::referenceRefused)
            *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource);
        else if (status != noErr || !std::filesystem::is_regular_file(path))
            *error = ZKError::errorWithStatus(status, (*reply)[flattener::descriptionKey].stringValue());
        return *error ? std::nullopt : std::optional(path);
    }

    std::optional<std::pair<MediaRef, TLTime>> encodedMedia(
        const MediaRef& media, std::string_view preset, std::shared_ptr<ZKError>* error) override
    {
        Composition alone;
        alone.addTrack(Track::withMedia(media));
        // A damaged file can describe media without a single sample, which has nothing to encode.
        if (alone.tracks.front().edits.edits().empty()) {
            *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotCreateIntermediateTrack);
            return std::nullopt;
        }
        const TLTime start = alone.tracks.front().edits.edits().front().mediaRange.start;
        std::string path = newUniqueLegacyFilePath(
            std::filesystem::path(owner._sourceURL.path()).stem().string(), "mov", owner._temporaryFolder);
        filesToDelete.push_back(path);
        WPStatus status = WPExportComposition(alone, "LVInterimExport", preset, path, [&](double done) {
            owner._transcodeProgress->setCompletedUnitCount(unitsDone + std::int64_t(done * 100));
            return !isCancelled();
        });
        unitsDone += 100;
        if (status != noErr) {
            *error = status == kWPStatusCancelled
                ? nullptr
                : LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotCreateIntermediateTrack);
            return std::nullopt;
        }
        auto interim = openMovie(ZKURL::fileURLWithPath(path), {}, error);
        if (!interim || interim->composition.tracks.size() != 1
            || interim->composition.tracks.front().edits.edits().empty()) {
            *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotCreateIntermediateTrack);
            return std::nullopt;
        }
        const Track& made = interim->composition.tracks.front();
        TLTime interimStart = made.edits.edits().front().mediaRange.start;
        return std::pair(made.media, interimStart - start);
    }
};

bool LVMovieModernizer::requiresModernization(const ZKURL& url, std::shared_ptr<ZKError>* error)
{
    if (url.absoluteString().empty())
        raise(LVMovieModernizerErrorSourceURLNIL);
    checkModernizeDebug();
    std::error_code failure;
    auto state = std::filesystem::status(url.path(), failure);
    std::shared_ptr<ZKError> made;
    if (!url.isFileURL())
        made = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource);
    else if (!std::filesystem::exists(state))
        made = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLNIL);
    else if (std::filesystem::is_directory(state))
        made = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeFile);
    if (made) {
        if (error)
            *error = made;
        return false;
    }
    // References are judged, not followed: a movie that names other files needs flattening anyway.
    auto opened = openMovie(url, {.allowsReference = [](const ZKURL& reference) { return reference.isFileURL(); }});
    return !opened || lumavex::requiresModernization(*opened);
}

std::shared_ptr<LVMovieModernizer> LVMovieModernizer::initWithSourceURL(
    const ZKURL& sourceURL, const ZKURL& destinationURL)
{
    if (sourceURL.absoluteString().empty())
        raise(LVMovieModernizerErrorSourceURLNIL);
    if (destinationURL.absoluteString().empty())
        raise(LVMovieModernizerErrorDestinationMustNotBeNIL);
    checkModernizeDebug();
    std::shared_ptr<LVMovieModernizer> modernizer(new LVMovieModernizer);
    modernizer->_sourceURL = sourceURL;
    modernizer->_destinationURL = destinationURL;
    return modernizer;
}

LVMovieModernizer::LVMovieModernizer() = default;

LVMovieModernizer::~LVMovieModernizer()
{
    if (!_temporaryFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(_temporaryFolder, ignored);
    }
}

std::optional<std::string> LVMovieModernizer::outputFormat() const
{
    std::lock_guard lock(_mutex);
    return _outputFormat;
}

void LVMovieModernizer::setOutputFormat(std::string_view format)
{
    if (status() != LVMovieModernizerStatusUnknown)
        raise(LVMovieModernizerErrorSettingOutputFormat);
    constexpr std::string_view known[] = {"OutputFormat_Default", LVMovieModernizerOutputFormat_H264,
        LVMovieModernizerOutputFormat_OrvaneMastrel422, LVMovieModernizerOutputFormat_OrvaneMastrel4444};
    if (std::ranges::find(known, format) == std::end(known))
        raise(LVMovieModernizerErrorInvalidOutputFormat);
    std::lock_guard lock(_mutex);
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

void LVMovieModernizer::cancel()
{
    if (auto progress = modernizerProgress())
        progress->cancel();
}

std::string LVMovieModernizer::newUniqueLegacyFilePath(
    std::string_view name, std::string_view extension, const std::string& folder)
{
    std::random_device random;
    std::string unique = formatString("%08x%08x", random(), random());
    std::string base = (std::filesystem::path(folder) / name).string() + "-" + unique + "-legacy";
    std::string candidate = base + "." + std::string(extension);
    for (int counter = 1; std::filesystem::exists(candidate); ++counter)
        candidate = base + "-" + std::to_string(counter) + "." + std::string(extension);
    return candidate;
}

void LVMovieModernizer::modernizeWithCompletionHandler(std::function<void()> handler)
{
    auto root = ZKProgress::progressWithTotalUnitCount(100);
    std::shared_ptr<ZKProgress> setup;
    {
        auto current = root->becomeCurrentWithPendingUnitCount(10);
        setup = ZKProgress::progressWithTotalUnitCount(100);
    }
    {
        std::lock_guard lock(_mutex);
        _modernizerProgress = root;
        _setupProgress = setup;
    }
    if (!handler)
        raise(LVMovieModernizerErrorHandlerMustNotBeNIL);
    setStatus(LVMovieModernizerStatusPreparing);
    ModernizerQueue::shared().start([self = shared(this), handler = std::move(handler)] {
        bool succeeded = self->runModernizer();
        // A cancelled run stays cancelled, whatever the run answered.
        if (self->_modernizerProgress->isCancelled())
            self->setStatus(LVMovieModernizerStatusCancelled);
        std::int64_t status = self->status();
        if (status != LVMovieModernizerStatusCancelled) {
            if (succeeded && status < LVMovieModernizerStatusCompleted) {
                trace("modernizeWithCompletionHandler",
                    formatString(
                        "Completion status:%d does not reflect execution success. Should not happen.", int(status)));
                self->setStatus(LVMovieModernizerStatusFailed);
            } else if (!succeeded && status != LVMovieModernizerStatusFailed) {
                trace("modernizeWithCompletionHandler",
                    formatString(
                        "Completion status:%d does not reflect execution failure. Should not happen.", int(status)));
                self->setStatus(LVMovieModernizerStatusFailed);
            }
        }
        status = self->status();
        trace("modernizeWithCompletionHandler",
            formatString("Modernize Status %s File %s", std::string(statusLabel(status)).c_str(),
                self->_sourceURL.absoluteString().c_str()),
            1);
        reportUsage(self->error(), self->_durationInSeconds, status == LVMovieModernizerStatusCompleted,
            self->_sourceVideoCodecType);
        handler();
    });
}

bool LVMovieModernizer::fail(std::shared_ptr<ZKError> error)
{
    setError(std::move(error));
    // What was made for the run goes at once.
    if (!_temporaryFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(std::exchange(_temporaryFolder, {}), ignored);
    }
    setStatus(_modernizerProgress->isCancelled() ? LVMovieModernizerStatusCancelled : LVMovieModernizerStatusFailed);
    return false;
}

bool LVMovieModernizer::runModernizer()
{
    Run run(*this);
    if (auto invalid = run.checkURLs())
        return fail(invalid);

    std::shared_ptr<ZKError> error;
    auto opened = run.open(&error);
    if (!opened)
        return fail(error);
    _setupProgress->setCompletedUnitCount(25);
    if (!lumavex::requiresModernization(*opened)) {
        _setupProgress->setCompletedUnitCount(100);
        setStatus(LVMovieModernizerStatusNotRequired);
        return true;
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "lvmodernize-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return fail(ZKError::errorWithErrno(errno, pattern));
    _temporaryFolder = pattern;

    // A reference movie is first made whole by the flattening service, which reads the other files.
    _durationInSeconds = std::int64_t(opened->composition.duration().seconds());
    const bool isDemuxed = opened->container != OpenedMovie::movieFile;
    if (!isSelfContained(*opened) || (isDemuxed && settings().useFlatten)) {
        auto flattened = run.flattened(&error);
        if (!flattened)
            return fail(error);
        _sourceURL = ZKURL::fileURLWithPath(*flattened);
        opened = run.open(&error);
        if (!opened)
            return fail(error);
    }
    _setupProgress->setCompletedUnitCount(50);

    ModernizerOutputChoice choice {.internalOutputFormat = _internalOutputFormat};
    auto processList = copyTrackProcessList(*opened, outputFormat(), choice);
    if (!processList)
        return fail(LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotModernizeMovie));
    _internalOutputFormat = choice.internalOutputFormat;
    _sourceVideoCodecType = choice.sourceVideoCodecType;
    {
        std::lock_guard lock(_mutex);
        _trackProcessArray = *processList;
    }
    std::int64_t transcodeUnits = 0;
    std::int64_t passthroughUnits = 0;
    for (const ModernizerProcessRecord& record : _trackProcessArray) {
        transcodeUnits += record.numberOfTranscodeUnits;
        passthroughUnits += record.numberOfPassthroughUnits;
    }
    // Each interim file that a track needs is a hundred units of the transcoding.
    std::int64_t encodings = 0;
    for (const Track& track : opened->composition.tracks) {
        std::string_view process = processForTrack(_trackProcessArray, track.id);
        if (!process.empty() && process != LVMovieModernizerProcessValuePassthrough)
            encodings += std::int64_t(track.allMedia().size());
    }
    {
        auto current = _modernizerProgress->becomeCurrentWithPendingUnitCount(80);
        _transcodeProgress = ZKProgress::progressWithTotalUnitCount(std::max<std::int64_t>(encodings, 1) * 100);
    }
    {
        auto current = _modernizerProgress->becomeCurrentWithPendingUnitCount(10);
        // Captions count for nothing, yet have a track object.
        _writeOutAssetProgress = ZKProgress::progressWithTotalUnitCount(
            std::max<std::int64_t>(passthroughUnits, std::int64_t(_trackProcessArray.size())));
    }
    trace("runModernizer",
        formatString(
            "%lld units to transcode and %lld to write", (long long)transcodeUnits, (long long)passthroughUnits),
        1);
    for (const ModernizerProcessRecord& record : _trackProcessArray)
        trace("runModernizer",
            formatString("\tgot track to %s of type:%s, (track:%u).", std::string(record.process).c_str(),
                printable(record.mediaSubType).c_str(), record.persistentTrackID),
            3);

    // Set up a track object for each kept track, in the source's order.
    for (const Track& track : opened->composition.tracks) {
        std::string_view process = processForTrack(_trackProcessArray, track.id);
        if (process.empty() || process == LVMovieModernizerProcessValueSkip)
            continue;
        auto modernizerTrack = LVMovieModernizerTrack::make(process, track, run, &error);
        if (!modernizerTrack)
            return fail(error);
        _trackList.push_back(std::move(modernizerTrack));
    }
    _setupProgress->setCompletedUnitCount(100);
    setStatus(LVMovieModernizerStatusRunning);

    Composition movie = opened->composition;
    for (const Track& track : opened->composition.tracks)
        if (!modernizerTrackForSourceTrackID(track.id))
            movie.removeTrack(track.id);
    for (const auto& modernizerTrack : _trackList) {
        if (run.isCancelled())
            return fail(nullptr);
        if (!modernizerTrack->startup(&error))
            return fail(error);
        *movie.track(modernizerTrack->sourceID()) = modernizerTrack->destinationTrack();
        _transcodeProgress->setCompletedUnitCount(run.unitsDone);
    }
    if (movie.tracks.empty())
        return fail(LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotModernizeMovie));

    SaveOptions options {.type = MovieFileType::MOV, .progress = [&](double done) {
                             _writeOutAssetProgress->setCompletedUnitCount(std::int64_t(done * 100));
                             return !run.isCancelled();
                         }};
    if (!saveMovie(movie, _destinationURL.path(), options, &error))
        return fail(run.isCancelled() ? nullptr : error);
    if (run.isCancelled()) {
        unlink(_destinationURL.path().c_str());
        return fail(nullptr);
    }
    for (const auto& modernizerTrack : _trackList)
        modernizerTrack->cleanup();
    setStatus(LVMovieModernizerStatusCompleted);
    return true;
}

LVMovieModernizerTrack* LVMovieModernizer::modernizerTrackForSourceTrackID(TrackID id) const
{
    for (const auto& track : _trackList)
        if (track->sourceID() == id)
            return track.get();
    return nullptr;
}

std::vector<ModernizerProcessRecord> LVMovieModernizer::trackProcessList() const
{
    std::lock_guard lock(_mutex);
    return _trackProcessArray;
}

} // namespace lumavex
