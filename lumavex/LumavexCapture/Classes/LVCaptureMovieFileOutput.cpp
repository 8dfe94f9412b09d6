// How a movie file output starts, switches, pauses and ends its files, buffer by buffer.

#include <lumavex/LumavexCapture/Classes/LVCaptureMovieFileOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/media/TLIOSampleBuffer.h>

#include <filesystem>

namespace lumavex {

namespace {

/// Set on the thread that runs the file writer's callbacks, where requests apply to the buffer in hand.
thread_local bool isFileWriterThread = false;

// Time in seconds that the writer's callback has, after a request from another thread, to run
// once. If it doesn't, watchdogFired ends the file without it.
constexpr double watchdogSeconds = 5.0;

constexpr std::uint32_t mediaChanged = kTLIOSampleBufferDiscontinuityFlag_MediaChanged;
constexpr std::uint32_t noDataMarker = kTLIOSampleBufferDiscontinuityFlag_NoDataMarker;
constexpr std::uint32_t clientSync = kTLIOSampleBufferDiscontinuityFlag_ClientSyncDiscontinuity;
/// The bits with which a file may go on cleanly.
constexpr std::uint32_t harmlessFlags = clientSync | 0x0002;

// Paths are compared in this form, so that two spellings of one file count as the same:
// "/m/./a.mov" and "/m/b/../a.mov" both give "/m/a.mov". The work is on the text alone: the disk
// isn't consulted and symbolic links aren't resolved.
std::string standardizedPath(const ZKURL& url) { return std::filesystem::path(url.path()).lexically_normal().string(); }

std::shared_ptr<ZKError> error(std::int64_t code, const Dictionary& userInfo = {})
{
    return lv_localizedErrorWithDomain(LumavexErrorDomain, code, userInfo);
}

// Needs a non-null error. The flag is added beside the cause, so the same cause can end one
// recording with a usable file and another without.
std::shared_ptr<ZKError> finished(const std::shared_ptr<ZKError>& error, bool successfully)
{
    return lv_errorByAddingUserInfoEntriesFromDictionary(
        *error, {{LVErrorRecordingSuccesfullyFinishedKey, successfully}});
}

/// The error that a recording that wrote nothing ends with.
std::shared_ptr<ZKError> unfinished(const std::shared_ptr<ZKError>& cause)
{
    return cause ? finished(cause, false)
                 : error(LVErrorNoDataCaptured, {{LVErrorRecordingSuccesfullyFinishedKey, false}});
}

bool isOurs(const std::shared_ptr<ZKError>& error, std::int64_t code)
{
    return error && error->domain() == LumavexErrorDomain && error->code() == code;
}

} // namespace

LVCaptureMovieFileOutput::LVCaptureMovieFileOutput() = default;

LVCaptureMovieFileOutput::~LVCaptureMovieFileOutput()
{
    if (_watchdog)
        _watchdog->invalidate();
}

// Calls one handler of the delegate with this output as the first argument. The result is false
// when there is no delegate or that handler isn't set, and true once the handler was called, even
// if it threw. A std::exception is logged and stops here, so the steps after a notification still
// run. Call it with no lock held, because a handler may call back into methods that take the
// mutexes.
template <class Member, class... Arguments>
bool LVCaptureMovieFileOutput::tell(Member member, Arguments&&... arguments)
{
    // Held strongly for the call, so that a delegate released on another thread lives through it.
    auto held = delegate();
    if (!held || !((*held).*member))
        return false;
    try {
        ((*held).*member)(*this, std::forward<Arguments>(arguments)...);
    } catch (const std::exception& exception) {
        logLine(formatString("*** LVCaptureMovieFileOutput: ignoring exception '%@' that raised during delegate method",
            exception.what()));
    }
    return true;
}

// Guarded state.

std::shared_ptr<LVCaptureMovieFileOutput::Descriptor> LVCaptureMovieFileOutput::runningDescriptor() const
{
    std::lock_guard lock(_mutex);
    return _running;
}

// Compares and clears under one lock, so that when several paths end the same recording, one of
// them gets true. That caller sends willFinishRecording, which keeps the delegate from hearing it
// twice. The result is also false when another recording has taken over or the descriptor is null.
bool LVCaptureMovieFileOutput::removeRunningDescriptor(const std::shared_ptr<Descriptor>& descriptor)
{
    std::lock_guard lock(_mutex);
    if (!descriptor || _running != descriptor)
        return false;
    _running.reset();
    return true;
}

std::shared_ptr<ZKError> LVCaptureMovieFileOutput::stopError() const
{
    std::lock_guard lock(_mutex);
    return _stopError;
}

// A non-null error also goes to the running recording, where evaluateConditions finds it at a
// later buffer and stops the file. Null clears the output's own error and leaves the recording's
// as it is.
void LVCaptureMovieFileOutput::setStopError(const std::shared_ptr<ZKError>& error)
{
    std::lock_guard lock(_mutex);
    _stopError = error;
    if (error && _running)
        _running->setStopError(error);
}

TLTime LVCaptureMovieFileOutput::syncTime() const
{
    std::lock_guard lock(_mutex);
    return _syncTime;
}

// A queued request is newer than the running recording, so the queue is asked first. The result
// may be a stop request, which is a descriptor without a URL, or null when nothing is queued or
// running.
std::shared_ptr<LVCaptureMovieFileOutput::Descriptor> LVCaptureMovieFileOutput::newestRecordingRequest() const
{
    {
        // The queue's lock is given up before runningDescriptor takes the other one. Where both
        // are held, as when syncTime is read during an enqueue, _queueMutex comes first; taking
        // them the other way round could deadlock.
        std::lock_guard lock(_queueMutex);
        if (auto queued = _queue.newestOperationDescriptorOfClass<Descriptor>())
            return queued;
    }
    return runningDescriptor();
}

// Gives the value last published by refreshRecordingState, so right after a request it can still
// be the old one.
std::optional<ZKURL> LVCaptureMovieFileOutput::outputFileURL() const
{
    std::lock_guard lock(_mutex);
    return _visibleURL;
}

bool LVCaptureMovieFileOutput::isRecordingPaused() const
{
    std::lock_guard lock(_mutex);
    return _visiblePaused;
}

LVTime LVCaptureMovieFileOutput::recordedDuration() const
{
    std::lock_guard lock(_mutex);
    return _timeWritten;
}

std::uint64_t LVCaptureMovieFileOutput::recordedFileSize() const
{
    std::lock_guard lock(_mutex);
    return _sizeWritten;
}

// Requests.

void LVCaptureMovieFileOutput::recordToOutputFileURL(const std::optional<ZKURL>& url, std::uint64_t bufferDestination)
{
    if (url && !url->isFileURL())
        throw ZKException(ZKInvalidArgumentException,
            formatString("*** -[LVCaptureMovieFileOutput recordToOutputFileURL:bufferDestination:] - Cannot record to "
                         "URL %@ because it is not a file URL.",
                url->absoluteString()));
    auto path = url ? std::optional(standardizedPath(*url)) : std::nullopt;
    // Judged by the newest request rather than the visible URL, which the main thread refreshes later.
    auto newest = newestRecordingRequest();
    auto newestPath
        = newest && newest->outputFileURL() ? std::optional(standardizedPath(*newest->outputFileURL())) : std::nullopt;
    // Equal paths leave the current recording going, whatever the new bufferDestination is. Two
    // empty ones mean a stop with nothing to stop.
    if (path == newestPath)
        return;
    auto descriptor = std::make_shared<Descriptor>(
        path ? std::optional(ZKURL::fileURLWithPath(*path)) : std::nullopt, bufferDestination);
    // A stop error stands from a session's stop with an error until its next start, and while the
    // watchdog ends a file. The request is then reported as finished at once instead of being
    // queued.
    if (stopError()) {
        handleCanceledOperations({descriptor});
        return;
    }
    LVCaptureOperationDescriptorQueue::Descriptors cancelled;
    bool waitsForData;
    {
        std::lock_guard lock(_mutex);
        waitsForData = _noDataConnections && !_noDataConnections->empty();
    }
    if (waitsForData) {
        // A connection that delivers nothing may never call back; don't wait for it.
        {
            // While this is set, controlFileWriting returns early, so a callback that comes after
            // all doesn't start or switch files during the forced stop.
            std::lock_guard lock(_mutex);
            _callbackTimedOut = true;
        }
        forciblyStopFileWriting();
        {
            // Requests that waited for a buffer are dropped. A new file then becomes the sole
            // entry, and a stop needs none because the file has just been ended.
            std::lock_guard lock(_queueMutex);
            cancelled = _queue.dequeueAllOperationDescriptors();
            if (path)
                _queue.enqueueOperationDescriptor(descriptor, syncTime());
        }
        std::lock_guard lock(_mutex);
        _callbackTimedOut = false;
    } else {
        {
            // On the writer's thread a buffer is in hand, and negative infinity makes the request
            // due for that same one. From elsewhere it gets the time last noted by
            // compressorDidRender: if that buffer was at 12.0 s, the request is stamped 12.0 s.
            std::lock_guard lock(_queueMutex);
            _queue.enqueueOperationDescriptor(
                descriptor, isFileWriterThread ? kTLTimeNegativeInfinity : syncTime(), &cancelled);
        }
        // A request from inside the callback shows that the callback runs, so it needs no
        // watchdog.
        if (!isFileWriterThread)
            ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::startWatchdog));
    }
    ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::refreshRecordingState));
    // Comes last, with no lock held, because it calls the delegate, which may answer with a new
    // request.
    handleCanceledOperations(cancelled);
}

// Queues the pause among the recording requests, so that it applies to the newest one. It does
// nothing when there is none, when the newest request is a stop, or while a stop error stands.
void LVCaptureMovieFileOutput::setPaused(bool paused)
{
    auto newest = newestRecordingRequest();
    if (!newest || !newest->outputFileURL() || stopError())
        return;
    LVCaptureOperationDescriptorQueue::Descriptors cancelled;
    {
        std::lock_guard lock(_queueMutex);
        _queue.enqueueOperationDescriptor(LVCaptureFileOutputPauseOperationDescriptor::operationThatShouldPause(paused),
            isFileWriterThread ? kTLTimeNegativeInfinity : syncTime(), &cancelled);
    }
    ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::refreshRecordingState));
    handleCanceledOperations(cancelled);
}

// Publishes what was asked for, even before the writer has acted on it: a queued recording wins
// over the running one. It belongs on the main thread, to which the other threads post it.
void LVCaptureMovieFileOutput::refreshRecordingState()
{
    std::shared_ptr<Descriptor> recording;
    std::shared_ptr<LVCaptureFileOutputPauseOperationDescriptor> pause;
    TLTime recordingTime = kTLTimeNegativeInfinity;
    TLTime pauseTime = kTLTimeNegativeInfinity;
    {
        std::lock_guard lock(_queueMutex);
        recording = _queue.newestOperationDescriptorOfClass<Descriptor>(&recordingTime);
        pause = _queue.newestOperationDescriptorOfClass<LVCaptureFileOutputPauseOperationDescriptor>(&pauseTime);
    }
    if (!recording)
        recording = runningDescriptor();
    // A pause counts only if it is later than the newest queued recording. With a recording at 10
    // s, a pause at 8 s belongs to the file before it, so the recording's own state is used; a
    // pause at 11 s decides.
    bool paused = pause && pauseTime > recordingTime ? pause->shouldPause() : recording && recording->isPaused();
    auto url = recording ? recording->outputFileURL() : std::nullopt;
    // The notifications stay outside the lock, since an observer may read the keys at once and
    // their getters take _mutex.
    willChangeValueForKey("recordingPaused");
    willChangeValueForKey("outputFileURL");
    {
        std::lock_guard lock(_mutex);
        _visiblePaused = paused;
        _visibleURL = url;
    }
    didChangeValueForKey("outputFileURL");
    didChangeValueForKey("recordingPaused");
}

// The writer's callback, once for each buffer.

void LVCaptureMovieFileOutput::controlFileWriting(const Connection& connection, FileWritingControlToken& token)
{
    // Lets recordToOutputFileURL and setPaused, when a delegate calls them from here, see that
    // they run inside the callback.
    isFileWriterThread = true;
    {
        std::lock_guard lock(_mutex);
        // Noted before the time-out check, so that a callback that is turned away still counts for
        // the watchdog.
        _callbackRanSinceLastCheck = true;
        if (_callbackTimedOut)
            return;
    }
    auto& buffer = token.sampleBuffer();
    auto flags = token.discontinuityFlags();
    bool writing = token.unitIsWriting();
    auto running = runningDescriptor();
    auto url = running ? running->outputFileURL() : std::nullopt;
    // Either the writer's flags or the buffer's own attachment can mark a buffer as standing for
    // missing data.
    noteDataArrival(connection,
        !(flags & noDataMarker) && !buffer.attachments[kTLIOSampleBufferAttachmentKey_NoDataMarker].boolValue());
    Condition condition;
    auto decision = Decision::Continue;
    // With no file open there is no limit or break to judge, so the decision stays Continue and
    // the code below can open one.
    if (writing) {
        condition = evaluateConditions(token, flags, running);
        decision = decide(condition, flags, url);
    }
    // Ends the file for good: the queued requests are cancelled too, on the main thread. The
    // forced-pause mark is cleared first, so that it can't carry over to a later file.
    auto stop = [&] {
        {
            std::lock_guard lock(_mutex);
            _wasForcedToPause = false;
        }
        stopFileWriting(token, running, condition.stopFlags, condition.error);
        ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::cancelAllOperations));
    };
    if (decision == Decision::Stop)
        return stop();
    // The buffer goes no further: the delegate doesn't get it and the queue isn't read. Later
    // buffers are judged afresh, and a unit that is already paused is left so until the decision
    // changes. A pause that the writer refuses turns into a stop.
    if (decision == Decision::Pause) {
        if (!token.unitIsPaused()) {
            if (token.pauseWriting(condition.stopFlags))
                return stop();
            std::lock_guard lock(_mutex);
            _wasForcedToPause = true;
        }
        return;
    }
    if (writing) {
        std::lock_guard lock(_mutex);
        auto duration = token.fileDuration();
        _timeWritten = LVMakeTime(duration.value, duration.timescale);
        _sizeWritten = token.fileSize();
    }
    // The delegate comes before the queue is read, so a file that it asks for while handling this
    // buffer is found just below and can begin at this buffer.
    handToDelegate(connection, buffer, flags);
    resumeIfForcedToPause(token, writing);

    std::shared_ptr<LVCaptureOperationDescriptor> due;
    {
        std::lock_guard lock(_queueMutex);
        due = _queue.operationDescriptorForTime(buffer.presentationTime, true);
    }
    // Nothing is due, but a recording may have been accepted without a file yet, for example with
    // bufferDestination 0 or because the unit couldn't start. It is tried again here.
    if (!due) {
        if (!writing && running && !running->stopError())
            startFileWriting(token, running);
    } else if (auto request = std::dynamic_pointer_cast<Descriptor>(due)) {
        switchFiles(token, request, running, condition);
    } else if (auto pause = std::dynamic_pointer_cast<LVCaptureFileOutputPauseOperationDescriptor>(due)) {
        applyPauseRequest(token, *pause, running, condition, writing);
    }
}

// Tracks the connections whose latest buffer held no data. The set is either absent or holds at
// least one, and recordToOutputFileURL uses it to decide whether to wait for a callback. One
// buffer with data takes a connection out, and a marker puts it back.
void LVCaptureMovieFileOutput::noteDataArrival(const Connection& connection, bool hasData)
{
    std::lock_guard lock(_mutex);
    if (hasData) {
        if (_noDataConnections) {
            _noDataConnections->erase(connection);
            if (_noDataConnections->empty())
                _noDataConnections.reset();
        }
    } else {
        if (!_noDataConnections)
            _noDataConnections.emplace();
        _noDataConnections->insert(connection);
    }
}

void LVCaptureMovieFileOutput::handToDelegate(
    const Connection& connection, const TLSampleBuffer& buffer, std::uint32_t flags)
{
    auto held = delegate();
    if (!held || !held->didOutputSampleBuffer)
        return;
    // The delegate sees the writer's view of the breaks in the media, on a copy when they differ.
    auto own = TLIOSampleBufferGetDiscontinuityFlags(buffer);
    // For example, own 0x1 and flags 0x4 give 0x5 on the copy, while own 0x5 already covers 0x4
    // and the attachments stay as they are.
    auto handed = buffer;
    if ((own | flags) != own)
        handed.attachments.set(kTLIOSampleBufferAttachmentKey_DiscontinuityFlags, own | flags);
    auto wrapper = LVSampleBuffer::sampleBufferWithOxilSampleBuffer(handed);
    tell(&LVCaptureFileOutputDelegate::didOutputSampleBuffer, wrapper, connection);
    // Gives back the wrapper's use once the call is over. tell swallows a handler's
    // std::exception, so this line is still reached after one.
    wrapper->decrementSampleUseCount();
}

// Undoes a pause that the output made itself, once decide no longer answers Pause. The lock is let
// go while the unit resumes. If the unit can't start yet or refuses, the mark stays and a later
// buffer tries again; with no such pause left, the mark is cleared.
void LVCaptureMovieFileOutput::resumeIfForcedToPause(FileWritingControlToken& token, bool writing)
{
    std::unique_lock lock(_mutex);
    if (writing && _wasForcedToPause && token.unitIsPaused()) {
        lock.unlock();
        if (token.unitCanStartWriting() && token.resumeWriting() == 0) {
            lock.lock();
            _wasForcedToPause = false;
        }
    } else {
        _wasForcedToPause = false;
    }
}

// Ends the running file and makes the request the running recording. bufferDestination places the
// buffer in hand: 2 adds the flag that includes it in the old file, and 1 opens the new file at
// once. With a value other than 1, controlFileWriting opens the new file at a later buffer.
void LVCaptureMovieFileOutput::switchFiles(FileWritingControlToken& token, const std::shared_ptr<Descriptor>& request,
    const std::shared_ptr<Descriptor>& running, const Condition& condition)
{
    auto url = running ? running->outputFileURL() : std::nullopt;
    auto& next = request->outputFileURL();
    if (next && url && standardizedPath(*next) == standardizedPath(*url))
        return;
    stopFileWriting(token, running,
        condition.stopFlags | (request->bufferDestination() == 2 ? kTLIOFileWritingStopFlag_IncludeBuffer : 0),
        condition.error);
    // A stop request ends here; stopFileWriting has already cleared the running recording.
    if (!next)
        return;
    {
        std::lock_guard lock(_mutex);
        _running = request;
    }
    ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::refreshRecordingState));
    if (request->bufferDestination() == 1)
        startFileWriting(token, request);
}

void LVCaptureMovieFileOutput::applyPauseRequest(FileWritingControlToken& token,
    const LVCaptureFileOutputPauseOperationDescriptor& pause, const std::shared_ptr<Descriptor>& running,
    const Condition& condition, bool writing)
{
    auto url = running ? running->outputFileURL() : std::nullopt;
    // The wish is kept on the recording first, because startFileWriting turns a paused one away. A
    // recording paused before its file was opened thus stays unopened until it is resumed.
    if (running)
        running->setPaused(pause.shouldPause());
    if (pause.shouldPause()) {
        if (writing && !token.unitIsPaused() && token.pauseWriting(condition.stopFlags) == 0 && url)
            tell(&LVCaptureFileOutputDelegate::didPauseRecording, *url, connections());
        // A pause that was asked for is never resumed by the output on its own.
        std::lock_guard lock(_mutex);
        _wasForcedToPause = false;
    } else if (writing) {
        if (!token.unitIsPaused())
            return;
        // The unit can't take up writing at this buffer, so the resume is left to
        // resumeIfForcedToPause at a later one.
        if (!token.unitCanStartWriting()) {
            std::lock_guard lock(_mutex);
            _wasForcedToPause = true;
            return;
        }
        if (token.resumeWriting() == 0 && url)
            tell(&LVCaptureFileOutputDelegate::didResumeRecording, *url, connections());
    } else if (running && !running->stopError()) {
        // No file is open yet, so resuming means opening it now.
        startFileWriting(token, running);
    }
}

// The order of the tests is their priority: changed media outranks a full disk, and a full disk
// outranks a size limit, so a buffer that meets several gives one error. The last number is the
// stop flags for the writer: 0 where the media broke or the file can't take the buffer, 1 for the
// rest.
LVCaptureMovieFileOutput::Condition LVCaptureMovieFileOutput::evaluateConditions(
    FileWritingControlToken& token, std::uint32_t flags, const std::shared_ptr<Descriptor>& running)
{
    auto url = running && running->outputFileURL() ? Value(*running->outputFileURL()) : Value();
    auto make = [&](std::int64_t code, Dictionary extra) {
        // The file written so far is expected to be usable, so the error says success;
        // stopFileWriting turns that to false if the writer fails to end it.
        extra.set(LVErrorRecordingSuccesfullyFinishedKey, true);
        extra.set(LVErrorDiscontinuityFlagsKey, flags);
        return error(code, extra);
    };
    using enum Condition::Kind;
    auto options = token.fileWriterOptions().value_or(Dictionary {});
    if (flags & mediaChanged)
        return {MustChange, make(LVErrorMediaChanged, {}), 0};
    if (token.bufferIsIncompatibleWithCurrentFile())
        return {MustChange, make(LVErrorMaximumNumberOfSamplesForFileFormatReached, {}), 0};
    // A bit outside harmlessFlags counts as a break. Flags of 0x0002 alone pass this test; with a
    // further bit outside the mask they don't.
    if (flags & ~harmlessFlags)
        return {ShouldChange, make(LVErrorMediaDiscontinuity, {}), 0};
    // Tested before the current volume: with no room anywhere a new file can't help, so the
    // delegate isn't asked. If just the current volume is full, a file elsewhere can go on.
    if (token.allVolumesAreOutOfDiskSpace())
        return {Stop, make(LVErrorDiskFull, {{ZKURLErrorKey, url}}), 1};
    if (token.currentVolumeIsOutOfDiskSpace())
        return {MustChange, make(LVErrorDiskFull, {{ZKURLErrorKey, url}}), 1};
    // A client's sync break passes the test for harmful bits and is caught here, after the disk,
    // with stop flags 1 instead of 0.
    if (flags & clientSync)
        return {ShouldChange, make(LVErrorMediaDiscontinuity, {}), 1};
    if (token.maximumFileSizeHasBeenReached()) {
        Dictionary extra;
        if (const auto& size = options[kTLIOFileWritingOptionsKey_MaximumFileSize]; !size.isNil())
            extra.set(LVErrorFileSizeKey, size);
        return {ShouldChange, make(LVErrorMaximumFileSizeReached, extra), 1};
    }
    if (token.maximumRecordDurationHasBeenReached()) {
        Dictionary extra;
        if (auto limit = options[kTLIOFileWritingOptionsKey_MaximumRecordDuration].as<TLTime>())
            extra.set(LVErrorTimeKey, Value(LVMakeTime(limit->value, limit->timescale)));
        return {ShouldChange, make(LVErrorMaximumDurationReached, extra), 1};
    }
    // An error set from outside, as by setStopError, is passed on as it is, without the entries
    // that make adds.
    if (running && running->stopError())
        return {Stop, running->stopError(), 1};
    return {Continue, nullptr, 1};
}

// Turns a condition into a step, asking the delegate where it has a say. Continue doesn't always
// mean that the same file goes on: when a handler asks for a new file, that request is due at this
// buffer, and switchFiles changes files later in the same callback.
LVCaptureMovieFileOutput::Decision LVCaptureMovieFileOutput::decide(
    const Condition& condition, std::uint32_t flags, const std::optional<ZKURL>& url)
{
    if (condition.kind == Condition::Kind::Stop)
        return Decision::Stop;
    if (condition.kind == Condition::Kind::Continue)
        return Decision::Continue;
    auto connections = this->connections();
    auto fileURL = url.value_or(ZKURL::fileURLWithPath("/"));
    // Sees a request only while it is queued. A stop request has no URL, and a request for the
    // current path is no change, so neither counts.
    auto askedForAnotherFile = [&] {
        std::lock_guard lock(_queueMutex);
        auto newest = _queue.newestOperationDescriptorOfClass<Descriptor>();
        return newest && newest->outputFileURL()
            && (!url || standardizedPath(*newest->outputFileURL()) != standardizedPath(*url));
    };
    try {
        // The file can't go on past this buffer, so a delegate that names no new one ends the
        // recording.
        auto mustChange = [&] {
            if (auto held = delegate(); held && held->mustChangeOutputFile)
                held->mustChangeOutputFile(*this, fileURL, connections, condition.error);
            return askedForAnotherFile() ? Decision::Continue : Decision::Stop;
        };
        if (condition.kind == Condition::Kind::MustChange)
            return mustChange();
        // Stays empty when there is no handler. Then a duration or size limit changes files, while
        // a break in the media doesn't.
        std::optional<bool> answer;
        if (auto held = delegate(); held && held->shouldChangeOutputFile)
            answer = held->shouldChangeOutputFile(*this, fileURL, connections, condition.error);
        if (askedForAnotherFile())
            return Decision::Continue;
        bool changes = answer ? *answer
                              : isOurs(condition.error, LVErrorMaximumDurationReached)
                || isOurs(condition.error, LVErrorMaximumFileSizeReached);
        // Agreeing to a change isn't naming a file, so mustChangeOutputFile gives the delegate
        // another chance to do that.
        if (changes)
            return mustChange();
        // Declined: a break in the media alone doesn't end the file; a limit pauses it.
        if (!(flags & ~harmlessFlags) && isOurs(condition.error, LVErrorMediaDiscontinuity))
            return Decision::Continue;
        // A declined break also ends up here when the flags hold more than the harmless bits.
        return Decision::Pause;
    } catch (const std::exception& exception) {
        logLine(formatString("*** LVCaptureMovieFileOutput: ignoring exception '%@' that raised during delegate method",
            exception.what()));
        // The delegate gave no usable answer, so the file is ended.
        return Decision::Stop;
    }
}

// Does nothing when the recording has no URL, is paused, or the unit can't start yet. The
// descriptor stays the running one, so a later buffer can try again.
void LVCaptureMovieFileOutput::startFileWriting(
    FileWritingControlToken& token, const std::shared_ptr<Descriptor>& descriptor)
{
    if (!descriptor->outputFileURL() || descriptor->isPaused() || !token.unitCanStartWriting())
        return;
    auto url = *descriptor->outputFileURL();
    auto connections = this->connections();
    // Sent before the limits are read below, so limits that the delegate sets in this handler hold
    // for this file.
    tell(&LVCaptureFileOutputDelegate::willStartRecording, url, connections);
    {
        std::lock_guard lock(_mutex);
        _timeWritten = LVZeroTime;
        _sizeWritten = 0;
    }
    // Video is looked for in the first connection alone, and further connections count as audio.
    // Video plus audio gives 2 > 1, so both are on; video alone gives 1 > 1, so audio is off;
    // audio alone gives 1 > 0, so it is on.
    bool hasVideo = !connections.empty() && connections.front()->mediaType() == LVMediaTypeVideo;
    Dictionary options {
        {kTLIOFileWritingOptionsKey_OutputFilePath, url.path()},
        {kTLIOFileWritingOptionsKey_VideoEnabled, hasVideo},
        {kTLIOFileWritingOptionsKey_AudioEnabled, connections.size() > (hasVideo ? 1u : 0u)},
        {kTLIOFileWritingOptionsKey_TimecodeEnabled, true},
        // The completion holds the output and the recording until the file is reported.
        {kTLIOFileWritingOptionsKey_FileCompletionCallback,
            Value(std::make_shared<GraphFileCompletion>(
                [output = shared(this), descriptor](
                    const std::vector<std::string>& paths, const std::vector<Errstat>& statuses) {
                    ZKThread::mainThread()->perform(
                        [output, descriptor, paths, statuses] { output->filesCompleted(descriptor, paths, statuses); });
                }))},
    };
    // Without a definite, positive limit the option is left out. For example, a value of 1800 at
    // scale 600 is passed on as 3 seconds. A size of 0 likewise sets no limit.
    auto limit = maximumRecordedDuration();
    if (!(limit.flags & kLVTimeIsIndefinite) && limit.timeScale > 0 && limit.timeValue > 0)
        options.set(kTLIOFileWritingOptionsKey_MaximumRecordDuration,
            Value(TLTimeMake(limit.timeValue, std::int32_t(limit.timeScale))));
    if (auto size = maximumRecordedFileSize())
        options.set(kTLIOFileWritingOptionsKey_MaximumFileSize, size);
    if (auto status = token.startWriting(options)) {
        // The writer refused: the recording ends here, and the delegate hears why.
        auto refused = lv_localizedErrorWithUnderlyingErrstat(
            status, {{LVErrorRecordingSuccesfullyFinishedKey, false}, {ZKURLErrorKey, url}});
        descriptor->setStopError(refused);
        if (removeRunningDescriptor(descriptor))
            tell(&LVCaptureFileOutputDelegate::willFinishRecording, url, connections, refused);
        ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::refreshRecordingState));
        // The refused file brings no completion, so the closing didFinishRecording is arranged
        // here. The strong reference keeps the output alive until it is sent.
        ZKThread::mainThread()->perform([output = shared(this), descriptor] { output->operationFailed(descriptor); });
        return;
    }
    // filesCompleted asks the descriptor the same question, so didStartRecording is sent once,
    // whichever of the two comes first.
    if (descriptor->setDidStartWritingIfNotAlreadyStarted())
        tell(&LVCaptureFileOutputDelegate::didStartRecording, url, connections);
}

// Ends a recording that has no open file. willFinishRecording goes out on the calling thread and
// didFinishRecording later on the main thread, so the delegate gets the same closing pair as for a
// real file.
void LVCaptureMovieFileOutput::finishWithoutFile(
    const std::shared_ptr<Descriptor>& descriptor, const std::shared_ptr<ZKError>& cause)
{
    auto error = unfinished(cause);
    descriptor->setStopError(error);
    if (removeRunningDescriptor(descriptor) && descriptor->outputFileURL())
        tell(&LVCaptureFileOutputDelegate::willFinishRecording, *descriptor->outputFileURL(), connections(), error);
    ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::refreshRecordingState));
    ZKThread::mainThread()->perform([output = shared(this), descriptor] { output->operationFailed(descriptor); });
}

void LVCaptureMovieFileOutput::stopFileWriting(FileWritingControlToken& token,
    const std::shared_ptr<Descriptor>& descriptor, std::uint32_t stopFlags, const std::shared_ptr<ZKError>& error)
{
    // With no file open there may still be an accepted recording that waits for its first buffer.
    if (!token.unitIsWriting()) {
        if (descriptor)
            finishWithoutFile(descriptor, error);
        return;
    }
    if (descriptor) {
        // Stored before the writer is told to stop, because filesCompleted reads it from the
        // descriptor to report how the recording ended.
        descriptor->setStopError(error);
        if (removeRunningDescriptor(descriptor) && descriptor->outputFileURL())
            tell(&LVCaptureFileOutputDelegate::willFinishRecording, *descriptor->outputFileURL(), connections(), error);
        ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::refreshRecordingState));
    }
    // On success the writer's completion leads to didFinishRecording. On failure the first cause
    // is kept, with success turned to false and the status as its underlying error; without a
    // cause, the status alone makes the error.
    if (auto status = token.stopWriting(stopFlags); status && descriptor) {
        auto failed = error
            ? lv_errorByAddingUserInfoEntriesFromDictionary(*error,
                  {{LVErrorRecordingSuccesfullyFinishedKey, false}, {ZKUnderlyingErrorKey, LVErrorFromErrstat(status)}})
            : lv_localizedErrorWithUnderlyingErrstat(status,
                  {{LVErrorRecordingSuccesfullyFinishedKey, false},
                      {ZKURLErrorKey, descriptor->outputFileURL() ? Value(*descriptor->outputFileURL()) : Value()}});
        descriptor->setStopError(failed);
        ZKThread::mainThread()->perform([output = shared(this), descriptor] { output->operationFailed(descriptor); });
    }
}

// Ends the file through the graph, since there is no token outside the callback. It serves
// requests made while a connection delivers nothing, and the watchdog.
void LVCaptureMovieFileOutput::forciblyStopFileWriting()
{
    auto descriptor = runningDescriptor();
    std::shared_ptr<CaptureGraph> graph;
    std::optional<GraphNode> writer;
    if (auto session = this->session())
        graph = session->captureGraph();
    {
        std::lock_guard lock(_mutex);
        writer = _fileWriter;
    }
    Value isWriting;
    // No session, no graph, no writer node or a failed query counts as not writing, so an accepted
    // recording is still reported as finished.
    bool writing = graph && writer && graph->getProperty(*writer, {graph::WriterIsWriting}, isWriting) == 0
        && isWriting.boolValue();
    if (!writing) {
        if (descriptor)
            finishWithoutFile(descriptor, stopError());
        return;
    }
    if (descriptor) {
        descriptor->setStopError(stopError());
        if (removeRunningDescriptor(descriptor) && descriptor->outputFileURL())
            tell(&LVCaptureFileOutputDelegate::willFinishRecording, *descriptor->outputFileURL(), connections(),
                stopError());
        ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::refreshRecordingState));
    }
    // If the writer accepts, its completion reports the file; a refusal is reported through
    // operationFailed instead.
    if (auto status = graph->setProperty(*writer, {graph::WriterEndFile}, Value(0)); status && descriptor) {
        descriptor->setStopError(
            lv_localizedErrorWithUnderlyingErrstat(status, {{LVErrorRecordingSuccesfullyFinishedKey, false}}));
        ZKThread::mainThread()->perform([output = shared(this), descriptor] { output->operationFailed(descriptor); });
    }
}

// The last step for a file that was opened, run on the main thread. The first path and the first
// status stand for the whole recording.
void LVCaptureMovieFileOutput::filesCompleted(const std::shared_ptr<Descriptor>& descriptor,
    const std::vector<std::string>& paths, const std::vector<Errstat>& statuses)
{
    if (paths.empty())
        return;
    auto url = ZKURL::fileURLWithPath(std::filesystem::path(paths.front()).lexically_normal().string());
    std::shared_ptr<ZKError> error;
    // The writer's own failure outranks the reason for the stop. With a status of 0 the file is
    // complete, so a stop error is reported with success true, even if it lacked that entry. With
    // neither, the error stays null.
    if (!statuses.empty() && statuses.front() != 0)
        error = lv_localizedErrorWithUnderlyingErrstat(
            statuses.front(), {{LVErrorRecordingSuccesfullyFinishedKey, false}, {ZKURLErrorKey, url}});
    else if (auto stop = descriptor->stopError())
        error = finished(stop, true);
    // Makes up for notices not yet sent. After an ordinary stop both values are false and only
    // didFinishRecording follows. If this was still the running recording, willFinishRecording is
    // sent first, and if no start was noted, didStartRecording comes before that.
    bool first = descriptor->setDidStartWritingIfNotAlreadyStarted();
    bool removed = removeRunningDescriptor(descriptor);
    auto connections = this->connections();
    if (removed || first) {
        if (first)
            tell(&LVCaptureFileOutputDelegate::didStartRecording, url, connections);
        tell(&LVCaptureFileOutputDelegate::willFinishRecording, url, connections, error);
    }
    refreshRecordingState();
    tell(&LVCaptureFileOutputDelegate::didFinishRecording, url, connections, error);
}

// Stands in for filesCompleted where no completion is expected, and reports the error that the
// caller stored on the descriptor.
void LVCaptureMovieFileOutput::operationFailed(const std::shared_ptr<Descriptor>& descriptor)
{
    if (descriptor->outputFileURL())
        tell(&LVCaptureFileOutputDelegate::didFinishRecording, *descriptor->outputFileURL(), connections(),
            descriptor->stopError());
}

// The watchdog, for a writer whose callback has stopped coming.

void LVCaptureMovieFileOutput::startWatchdog()
{
    // A new request replaces the pending timer, so the wait counts from the latest one. The mark
    // is then cleared, so that a callback from before this point doesn't count.
    cancelWatchdog();
    {
        std::lock_guard lock(_mutex);
        _callbackRanSinceLastCheck = false;
    }
    _watchdog = ZKTimer::scheduledTimerWithTimeInterval(
        watchdogSeconds, false, weakly(this, &LVCaptureMovieFileOutput::watchdogFired));
}

void LVCaptureMovieFileOutput::cancelWatchdog()
{
    if (auto timer = std::exchange(_watchdog, nullptr))
        timer->invalidate();
}

void LVCaptureMovieFileOutput::watchdogFired()
{
    _watchdog.reset();
    {
        std::lock_guard lock(_mutex);
        // One callback within the wait is enough to leave the recording alone.
        _callbackTimedOut = !_callbackRanSinceLastCheck;
        if (!_callbackTimedOut)
            return;
    }
    // The error is set first: forciblyStopFileWriting and cancelAllOperations read it as their
    // reason, and new requests are turned away while it stands. It is cleared at the end, so that
    // recording can begin again.
    setStopError(error(LVErrorMediaDiscontinuity));
    forciblyStopFileWriting();
    cancelAllOperations();
    refreshRecordingState();
    std::lock_guard lock(_mutex);
    _stopError.reset();
    _callbackTimedOut = false;
}

// Reports requests that never got a file, so both closing notices go out together without waiting
// for a completion. Pauses and stop requests have no file to report and are passed over. Without a
// stop error the reason is LVErrorNoDataCaptured.
void LVCaptureMovieFileOutput::handleCanceledOperations(const LVCaptureOperationDescriptorQueue::Descriptors& cancelled)
{
    auto stop = stopError();
    auto reason = unfinished(stop);
    auto connections = this->connections();
    for (auto& descriptor : cancelled)
        if (auto recording = std::dynamic_pointer_cast<Descriptor>(descriptor);
            recording && recording->outputFileURL()) {
            tell(&LVCaptureFileOutputDelegate::willFinishRecording, *recording->outputFileURL(), connections, reason);
            tell(&LVCaptureFileOutputDelegate::didFinishRecording, *recording->outputFileURL(), connections, reason);
        }
}

void LVCaptureMovieFileOutput::cancelAllOperations()
{
    LVCaptureOperationDescriptorQueue::Descriptors all;
    {
        // The queue is emptied under the lock and reported after it, as the delegate may make a
        // new request in reply.
        std::lock_guard lock(_queueMutex);
        all = _queue.dequeueAllOperationDescriptors();
    }
    handleCanceledOperations(all);
}

// Keeps the time with which requests from other threads are stamped. A single connection sets it,
// the first one at the session's start, so that the times of several streams don't mix. A buffer
// without a numeric time leaves the last one standing.
void LVCaptureMovieFileOutput::compressorDidRender(const Connection& connection, const TLSampleBuffer& buffer)
{
    if (!buffer.presentationTime.isNumeric())
        return;
    std::lock_guard lock(_mutex);
    if (_syncTimeConnection.lock() == connection)
        _syncTime = buffer.presentationTime;
}

// The session's run.

void LVCaptureMovieFileOutput::graphWillStartForSession(LVCaptureSession&)
{
    auto connections = this->connections();
    std::lock_guard lock(_mutex);
    _syncTimeConnection = connections.empty() ? nullptr : connections.front();
    // Until a first buffer is noted, requests are stamped with negative infinity and so don't wait
    // for a particular time.
    _syncTime = kTLTimeNegativeInfinity;
    _stopError.reset();
    // Active connections count as silent until their first data, so a request made before that
    // doesn't wait for a callback.
    _noDataConnections = _activeConnections;
    if (_noDataConnections->empty())
        _noDataConnections.reset();
}

void LVCaptureMovieFileOutput::graphWillStopForSession(LVCaptureSession&, const std::shared_ptr<ZKError>& error)
{
    // The timer goes first, so that it doesn't fire for a session that has stopped. The error is
    // set before the queue is emptied, so that cancelled requests carry it and, unless it is null,
    // new ones are refused.
    cancelWatchdog();
    setStopError(error);
    cancelAllOperations();
    if (auto running = runningDescriptor(); running && removeRunningDescriptor(running)) {
        if (running->setDidStartWritingIfNotAlreadyStarted()) {
            // No file was opened, so no completion will come: finish it here.
            auto failed = unfinished(error);
            running->setStopError(failed);
            if (running->outputFileURL())
                tell(&LVCaptureFileOutputDelegate::willFinishRecording, *running->outputFileURL(), connections(),
                    failed);
            ZKThread::mainThread()->perform([output = shared(this), running] { output->operationFailed(running); });
        } else if (running->outputFileURL()) {
            // Writing had already begun, so didFinishRecording is left to the file's completion.
            tell(&LVCaptureFileOutputDelegate::willFinishRecording, *running->outputFileURL(), connections(), error);
        }
    }
    ZKThread::mainThread()->perform(weakly(this, &LVCaptureMovieFileOutput::refreshRecordingState));
    std::lock_guard lock(_mutex);
    _noDataConnections.reset();
}

const KeyTable& LVCaptureMovieFileOutput::keyTable() const
{
    // Built on the base class's table, so that its keys are found through this one as well.
    static const KeyTable table(&LVCaptureOutput::keyTable(),
        {
            key("outputFileURL", &LVCaptureMovieFileOutput::outputFileURL),
            key("recordingPaused", &LVCaptureMovieFileOutput::isRecordingPaused),
            key("recordedFileSize", &LVCaptureMovieFileOutput::recordedFileSize),
        });
    return table;
}

} // namespace lumavex
