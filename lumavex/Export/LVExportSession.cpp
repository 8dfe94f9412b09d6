/*
 * Runs one export from source to destination file and reports its progress and outcome to a weakly
 * held delegate. `initWithOptions` checks the options and destination, `run` creates the authoring
 * session, listens to it and starts it, and each way of ending leads to `setExportCompleted`,
 * which acts once. The run state, progress, completion error and listeners are shared between the
 * caller's threads and the export's, so `_mutex` guards them, and delegate methods are called
 * without it. `waitUntilFinished` relies on `_isOutcomeKnown`, because the state reads finished a
 * little before the error is stored.
 */
#include <lumavex/Export/LVExportSession.h>

#include <lumavex/core/LVError.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/platform/authoring/WPExportSession.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/TypeIdentifiers.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {
namespace {

/// `reason`, where there is one, says what in the movie stood in the way. A reason that lies in a
/// source names the file that holds it, and so does the error, for the fault isn't the destination's.
std::shared_ptr<ZKError> exportError(
    LVErrorCode code, std::string_view name, const std::shared_ptr<ZKError>& reason = nullptr)
{
    // The name is the tail of both text keys: "LVErrorExportIOError" looks up
    // "LumavexErrorDomain_LVErrorExportIOError" for the description and the same key with
    // "RecoverySuggestion" appended for the suggestion.
    std::string key = "LumavexErrorDomain_" + std::string(name);
    std::string description = LVLocalizedStringFromKey(key);
    Dictionary userInfo {{ZKLocalizedRecoverySuggestionErrorKey, LVLocalizedStringFromKey(key + "RecoverySuggestion")}};
    if (reason) {
        description += " " + reason->localizedDescription();
        userInfo.set(ZKLocalizedFailureReasonErrorKey, reason->localizedDescription());
        // Only a reason that carries a path as a string becomes the underlying error. Any other
        // reason adds its text to the description and the failure reason, nothing more.
        if (auto path = reason->userInfo()[ZKFilePathErrorKey]; path.isString()) {
            userInfo.set(ZKFilePathErrorKey, path);
            userInfo.set(ZKUnderlyingErrorKey, reason);
        }
    }
    userInfo.set(ZKLocalizedDescriptionKey, description);
    return ZKError::errorWithDomain(LumavexErrorDomain, code, std::move(userInfo));
}

/// A failure to read or write. One that lies in a source says why; a failure to write stays the
/// general one.
std::shared_ptr<ZKError> ioErrorFor(const std::shared_ptr<ZKError>& reason)
{
    // A null reason, or one without a file path, is dropped here, which leaves the error with its
    // general text.
    bool isTheSources = reason && reason->userInfo()[ZKFilePathErrorKey].isString();
    return exportError(LVErrorExportIOError, "LVErrorExportIOError", isTheSources ? reason : nullptr);
}

/// Calls a delegate's method; whatever it throws is logged and goes no further.
void tell(std::string_view method, const std::function<void()>& call) noexcept
{
    auto ignore = [&](std::string_view what) {
        logLine(formatString("*** Ignoring exception raised during %@ delegate method (%@)", method, what));
    };
    // The function is noexcept, so an exception that got out of it would end the process. The
    // second handler takes what doesn't derive from `std::exception`.
    try {
        call();
    } catch (const std::exception& exception) {
        ignore(exception.what());
    } catch (...) {
        ignore("unknown");
    }
}

} // namespace

std::shared_ptr<LVExportSession> LVExportSession::initWithOptions(
    const std::shared_ptr<LVExportOptions>& options, const ZKURL& outputURL, std::shared_ptr<ZKError>* error)
{
    // The constructor is private, which rules out `std::make_shared`.
    std::shared_ptr<LVExportSession> session(new LVExportSession);
    session->_exportOptions
        = options ? options->mutableCopy() : LVMutableExportOptions::initWithIdentifier(std::nullopt);
    session->_destination = outputURL;
    std::shared_ptr<ZKError> failure;
    // The destination is checked only once the source has passed, so `failure` holds at most one
    // error and the source's comes first.
    if (session->_exportOptions->validateSourceForExportIdentifier(&failure))
        session->validateDestinationFileType(&failure);
    // The error is kept as well as handed out. `setExportCompleted` replaces it only with another
    // error, never with null.
    session->_completionError = failure;
    if (error)
        *error = failure;
    return session;
}

std::shared_ptr<LVExportSession> LVExportSession::initWithMovie(const LVMovie& movie,
    const std::shared_ptr<LVExportOptions>& exportOptions, const ZKURL& outputURL, std::shared_ptr<ZKError>* error)
{
    // Missing arguments are mistakes of the caller and throw before a session exists; a failed
    // check is reported through `error` instead.
    if (!exportOptions)
        throw ZKException(ZKInternalInconsistencyException, "Invalid parameter not satisfying: exportOptions != nil");
    if (outputURL.absoluteString().empty())
        throw ZKException(ZKInternalInconsistencyException, "Invalid parameter not satisfying: outputURL != nil");
    auto session = initWithOptions(exportOptions, outputURL, error);
    // This happens whether or not the checks passed, and those checks saw the options' own source
    // rather than this movie.
    session->_exportOptions->setMovieSource(movie);
    return session;
}

// The listeners hold the session weakly, so it can be destroyed while they are still registered.
LVExportSession::~LVExportSession() { removeListeners(); }

void LVExportSession::removeListeners()
{
    std::vector<WPNotificationCenter::ListenerID> listeners;
    {
        std::lock_guard lock(_mutex);
        // The exchange leaves an empty list, so a later call, such as the destructor's after a
        // completed export, has nothing left to remove. The removals themselves run without the
        // lock.
        listeners = std::exchange(_listeners, {});
    }
    for (auto listener : listeners)
        WPExportSessionGetNotificationCenter().removeListener(listener);
}

std::shared_ptr<LVExportSessionDelegate> LVExportSession::delegate() const
{
    std::lock_guard lock(_mutex);
    // The caller gets a strong pointer that keeps the delegate alive through the call it is about
    // to make, or null once the delegate is gone.
    return _delegate.lock();
}

void LVExportSession::setDelegate(const std::shared_ptr<LVExportSessionDelegate>& delegate)
{
    std::lock_guard lock(_mutex);
    _delegate = delegate;
}

double LVExportSession::progress() const
{
    std::lock_guard lock(_mutex);
    return _progress;
}

std::int32_t LVExportSession::runState() const
{
    std::lock_guard lock(_mutex);
    return _runState;
}

std::shared_ptr<ZKError> LVExportSession::completionError() const
{
    std::lock_guard lock(_mutex);
    return _completionError;
}

void LVExportSession::setProgress(double progress)
{
    {
        // The lock ends before the delegate is told: the delegate may ask for `progress()`, which
        // takes the same mutex, and that mutex isn't recursive.
        std::lock_guard lock(_mutex);
        _progress = progress;
    }
    if (auto delegate = this->delegate(); delegate && delegate->exportSessionDidReachProgress)
        tell("exportSession:didReachProgress:", [&] { delegate->exportSessionDidReachProgress(*this, progress); });
}

void LVExportSession::setRunState(std::int32_t state)
{
    // Setting the same state again announces nothing to observers.
    if (runState() == state)
        return;
    // Declared before the lock, so it is destroyed after the lock has been released. Whatever its
    // end sets off can then read the new state through `runState()` without a deadlock.
    std::optional<ChangingKey> changing;
    if (state == Running)
        changing.emplace(*this, "running");
    else if (state == Cancelled)
        changing.emplace(*this, "cancelled");
    std::lock_guard lock(_mutex);
    _runState = state;
}

std::shared_ptr<ZKError> LVExportSession::errorForDunmossError(WPStatus status, const std::shared_ptr<ZKError>& reason)
{
    // Only the input/output case and the default pass the reason on. `noErr` falls to the default
    // as well, and `waitUntilFinished` uses that when it must report a failure but no error was
    // stored.
    switch (status) {
    case kWPStatusNoSuchFile:
        return exportError(LVErrorExportNoSuchDirectory, "LVErrorExportNoSuchDirectory");
    case kWPStatusInputOutput:
        return ioErrorFor(reason);
    case kWPStatusNoSpace:
        return exportError(LVErrorExportInsufficientSpace, "LVErrorExportInsufficientSpace");
    default:
        return exportError(LVErrorExportExecutionFailed, "LVErrorExportExecutionFailed", reason);
    }
}

void LVExportSession::setExportCompleted(WPStatus status)
{
    {
        std::lock_guard lock(_mutex);
        // The completion notification, a failed start in `run` and a waiting thread can all arrive
        // here. The first does the work and the rest return at once, so the delegate hears one
        // outcome.
        if (std::exchange(_hasCompleted, true))
            return;
    }
    // Progress reaches 1.0 on failure and cancellation too, and the delegate hears that before it
    // hears the outcome.
    setProgress(1.0);
    // A cancelled session stays cancelled when the export confirms it.
    if (!(status == kWPStatusCancelled && runState() == Cancelled))
        setRunState(Finished);
    removeListeners();
    // Before the export began, a fault that the movie was found to have is the reason.
    auto reason = _exportSessionRef ? _exportSessionRef->error() : _exportOptions->sourceFailure();
    // With no authoring session the reason comes from the options, and it counts only if it names
    // a file.
    if (!_exportSessionRef && reason && !reason->userInfo()[ZKFilePathErrorKey].isString())
        reason = nullptr;
    auto error = status == noErr ? nullptr : errorForDunmossError(status, reason);
    {
        std::lock_guard lock(_mutex);
        // A success makes no error and so leaves an error from the initial checks in place. A
        // cancelled export does store one, although the delegate is only told that it was
        // cancelled.
        _completionError = error ? error : _completionError;
        _isOutcomeKnown = true;
    }
    // Waiters are released before the delegate is told, so `waitUntilFinished` can return while
    // the delegate's method is still running. A delegate that calls it from its own method doesn't
    // block either.
    _outcomeKnown.notify_all();
    auto delegate = this->delegate();
    if (status == noErr) {
        if (delegate && delegate->exportSessionDidSucceed)
            tell("exportSessionDidSucceed:", [&] { delegate->exportSessionDidSucceed(*this); });
    } else if (status == kWPStatusCancelled) {
        if (delegate && delegate->exportSessionWasCancelled)
            tell("exportSessionWasCancelled:", [&] { delegate->exportSessionWasCancelled(*this); });
    } else if (delegate && delegate->exportSessionDidFailWithError) {
        tell("exportSession:didFailWithError:", [&] { delegate->exportSessionDidFailWithError(*this, error); });
    }
}

void LVExportSession::run()
{
    {
        std::lock_guard lock(_mutex);
        // A session runs once; in any state but `Made` the call returns without telling the
        // delegate.
        if (_runState != Made)
            return;
    }
    // A known fault in the source settles the status first, and each later step is taken only
    // while the status is still `noErr`.
    WPStatus status = _exportOptions->sourceFailure() ? WPStatus(kWPStatusInvalidSource) : WPStatus(noErr);
    const WPExportRef& exportRef = _exportOptions->exportRef();
    if (status == noErr)
        status = exportRef ? WPExportSetDestination(*exportRef, _destination) : kWPStatusInvalidSource;
    WPExportSessionRef session;
    if (status == noErr)
        status = WPExportSessionCreateFromExport(*exportRef, {}, &session);
    // The session goes from `Made` straight to `Finished` here without having been running, and
    // `_exportSessionRef` is still null, which `setExportCompleted` uses to pick the reason.
    if (status != noErr)
        return setExportCompleted(status);
    // Stored before the start, since `setExportCompleted`, `cancel` and `waitUntilFinished` all
    // look at it.
    _exportSessionRef = session;

    auto& center = WPExportSessionGetNotificationCenter();
    // The weak reference keeps the registration from holding the session alive; the strong one
    // taken inside lasts for one notification.
    auto listener = [self = weak(this)](std::string_view name, const void*, const Value& payload) {
        auto session = self.lock();
        if (!session)
            return;
        // The payload may be a dictionary that holds the value under the key, or the bare value
        // itself.
        auto entry = [&](std::string_view key) {
            auto dictionary = payload.as<Dictionary>();
            return dictionary ? (*dictionary)[key] : payload;
        };
        if (name == kWPExportSession_ProgressNotification) {
            // Anything but a number leaves the progress as it was, though the delegate still hears it.
            Value value = entry("ProgressValue");
            session->setProgress(value.isNumber() ? value.doubleValue() : session->progress());
        } else if (name == kWPExportSession_ExportCompleteNotification) {
            Value value = entry("CompletionStatusValue");
            // A completion without a numeric status counts as success.
            session->setExportCompleted(value.isNumber() ? WPStatus(value.integerValue()) : WPStatus(noErr));
        }
    };
    {
        // Both listeners are in place before `start`, so an export that ends at once is still
        // heard.
        std::lock_guard lock(_mutex);
        _listeners.push_back(center.addListener(kWPExportSession_ProgressNotification, session.get(), listener));
        _listeners.push_back(center.addListener(kWPExportSession_ExportCompleteNotification, session.get(), listener));
    }
    // Running before the export starts, so that a quick end finds the session running.
    setRunState(Running);
    // A refused start ends like a finished export, with the error going to the delegate.
    if (WPStatus started = session->start())
        setExportCompleted(started);
}

void LVExportSession::cancel()
{
    // Cancelled before the export is told, so that its answer finds the session cancelled, and an
    // export that ends meanwhile isn't taken for cancelled.
    if (runState() != Running)
        return;
    bool isCancelled = false;
    {
        ChangingKey changing(*this, "cancelled");
        std::lock_guard lock(_mutex);
        // The state is tested again under the lock, as the export may have ended since the first
        // look. Running (1) becomes Cancelled (3) and the old value 1 gives true; Finished (2)
        // stays 2 and gives false.
        isCancelled = std::exchange(_runState, _runState == Running ? Cancelled : _runState) == Running;
    }
    // Called without the lock, because the export's answer comes back to `setExportCompleted`,
    // which takes it.
    if (isCancelled && _exportSessionRef)
        _exportSessionRef->cancel();
}

bool LVExportSession::waitUntilFinished(std::shared_ptr<ZKError>* error)
{
    std::int32_t state = runState();
    // A session that was never run matches neither branch and returns false at once, without
    // blocking.
    if ((state == Running || state == Cancelled) && _exportSessionRef) {
        WPStatus status = _exportSessionRef->wait();
        // The export's own thread may be telling of the outcome; it is kept before it is told.
        setExportCompleted(status);
        std::unique_lock lock(_mutex);
        // If another thread got to `setExportCompleted` first, the call above returned immediately
        // and the error may not be stored yet.
        _outcomeKnown.wait(lock, [&] { return _isOutcomeKnown; });
        // `completionError()` below takes the same mutex.
        lock.unlock();
        if (status == noErr)
            return true;
    } else if (state == Finished) {
        // The session is marked finished before its error is kept: a failure is known only once the outcome is.
        std::unique_lock lock(_mutex);
        _outcomeKnown.wait(lock, [&] { return _isOutcomeKnown; });
        if (!_completionError)
            return true;
    }
    // The error is written only on failure; on success the caller's pointer is left as it was.
    if (error) {
        auto stored = completionError();
        *error = stored ? stored : errorForDunmossError(noErr);
    }
    return false;
}

std::string LVExportSession::localizedExportSessionOutputSummary() const
{
    return "This is not yet a localized string amounting to an export session output summary";
}

bool LVExportSession::validateDestinationFileType(std::shared_ptr<ZKError>* error)
{
    if (_destination.absoluteString().empty())
        throw ZKException(
            ZKInternalInconsistencyException, "Invalid parameter not satisfying: [_internal destination] != nil");
    std::string extension = _destination.pathExtension();
    std::string type = typeIdentifierForFileType(extension);
    // Without a list of recommended types the list is empty, and then no extension is accepted.
    auto recommended = _exportOptions->recommendedFileTypesForExportedFile().value_or(std::vector<std::string> {});
    // The comparison is between type identifiers, not extensions, so two extensions that map to
    // one identifier are treated alike. A mismatch is reported through `error`, which must not be
    // null.
    if (std::ranges::count(recommended, type) == 0) {
        std::string list;
        for (const auto& each : recommended)
            list += (list.empty() ? "" : ", ") + each;
        logLine(formatString(
            "LVExportSession:checkDestinationExtension  currentType:%@, is not found in recommendedTypes:%@", type,
            list));
        *error = exportError(LVErrorInvalidDestinationFileTypeForExport, "LVErrorInvalidDestinationFileTypeForExport");
    }
    return true;
}

const KeyTable& LVExportSession::keyTable() const
{
    // One table serves all sessions. It holds member functions rather than values, so a lookup
    // reads the current state, and "finished" is true of a cancelled session too.
    static const KeyTable table(nullptr,
        {
            key("running", &LVExportSession::isRunning),
            key("finished", &LVExportSession::isFinished),
            key("cancelled", &LVExportSession::isCancelled),
            key("progress", &LVExportSession::progress),
        });
    return table;
}

} // namespace lumavex
