/*
 * Runs an export either on a session's own thread or, through `WPExportComposition`, on the
 * caller's. `start` spawns a thread for `Run::work`, which calls `transcode` and stores its
 * progress and result in the `Run` under its mutex, where `progress`, `error` and `wait` read
 * them. Cancelling only raises the stop source, which reaches `transcode` through the token and
 * through the progress callback's answer. Listeners are called on the posting thread, so a
 * session's are called on the export's thread.
 */
#include <lumavex/platform/authoring/Transcode.h>
#include <lumavex/platform/authoring/WPExportSession.h>

#include <condition_variable>
#include <thread>

namespace lumavex {

// Shared by the map and by each `post` that has copied it, so a listener removed in the middle of
// a post stays alive until that post lets go of it.
struct WPNotificationCenter::Listener {
    std::string name;
    // Null hears the name from every object. It is only compared as an address.
    const void* object = nullptr;
    Callback callback;
    /// Held while a call is made, so that removal can wait for it; recursive for a listener that
    /// removes itself.
    std::recursive_mutex calling;
    bool isRemoved = false;
};

WPNotificationCenter::ListenerID WPNotificationCenter::addListener(
    std::string_view name, const void* object, Callback callback)
{
    auto listener = std::make_shared<Listener>();
    listener->name = name;
    listener->object = object;
    listener->callback = std::move(callback);
    std::lock_guard lock(_mutex);
    _listeners.emplace(++_last, std::move(listener));
    return _last;
}

void WPNotificationCenter::removeListener(ListenerID id)
{
    std::shared_ptr<Listener> listener;
    {
        // The map's lock is let go before the listener's own is taken. A call in flight may itself
        // add or remove listeners, and would deadlock with a removal that held both.
        std::lock_guard lock(_mutex);
        if (auto found = _listeners.find(id); found != _listeners.end()) {
            listener = std::move(found->second);
            _listeners.erase(found);
        }
    }
    if (!listener)
        return;
    // Waits for a call on another thread to end. The flag then stops a post that had copied this
    // listener before it left the map.
    std::lock_guard calling(listener->calling);
    listener->isRemoved = true;
}

void WPNotificationCenter::post(std::string_view name, const void* object, const Value& payload)
{
    // Copied out so that the callbacks run without the map's lock and may add, remove or post
    // themselves. A listener added meanwhile doesn't hear this post.
    std::vector<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(_mutex);
        for (const auto& listener : _listeners | std::views::values)
            if (listener->name == name && (!listener->object || listener->object == object))
                listeners.push_back(listener);
    }
    for (const auto& listener : listeners) {
        std::lock_guard calling(listener->calling);
        if (!listener->isRemoved)
            listener->callback(name, object, payload);
    }
}

WPNotificationCenter& WPExportSessionGetNotificationCenter()
{
    static WPNotificationCenter center;
    return center;
}

// Held by the session and by the thread's closure, so it outlives a session that is let go from
// within a notification.
struct WPExportSession::Run {
    WPExport exportRef;
    // The session's address, only passed on as the notifications' object. It isn't dereferenced
    // here, as a detached thread can outlast the session.
    const void* owner = nullptr;
    std::stop_source stop;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable ended;
    bool isStarted = false;
    bool isComplete = false;
    WPStatus status = noErr;
    std::shared_ptr<ZKError> error;
    float fraction = 0;

    void work(const std::shared_ptr<Run>& self)
    {
        // Below any fraction, so that the first report is posted even when it is 0. After a post
        // at 0.100, one at 0.103 is held back and one at 0.106 goes out.
        float lastPosted = -1;
        auto progress = [&](double done) {
            {
                // Released before posting, so that a listener may ask the session for its
                // progress, which takes the same lock.
                std::lock_guard lock(mutex);
                fraction = float(done);
            }
            // About two hundred notifications for a whole export are plenty.
            // The completion stands for the last step.
            if (done - lastPosted >= 0.005 && done < 1) {
                lastPosted = float(done);
                WPExportSessionGetNotificationCenter().post(
                    kWPExportSession_ProgressNotification, owner, Dictionary {{"ProgressValue", done}});
            }
            return !stop.stop_requested();
        };
        std::shared_ptr<ZKError> failure;
        WPStatus result = transcode(exportRef, stop.get_token(), progress, &failure);
        {
            // Stored under one lock, so whoever sees `isComplete` also sees the final status and
            // error.
            std::lock_guard lock(mutex);
            status = result;
            if (result != noErr && result != kWPStatusCancelled)
                error = std::move(failure);
            isComplete = true;
            // A failed or cancelled export keeps the fraction it had reached.
            if (result == noErr)
                fraction = 1;
        }
        // Waiters wake before the completion is posted, so `wait` may return while listeners are
        // still being told.
        ended.notify_all();
        WPExportSessionGetNotificationCenter().post(
            kWPExportSession_ExportCompleteNotification, owner, Dictionary {{"CompletionStatusValue", result}});
        (void)self;
    }
};

WPExportSession::WPExportSession(WPExport exportRef)
    : _run(std::make_shared<Run>())
{
    _run->exportRef = std::move(exportRef);
    _run->owner = this;
}

WPExportSession::~WPExportSession()
{
    // Destroying a session cancels its export, and then blocks until the thread has noticed and
    // ended.
    _run->stop.request_stop();
    if (!_run->thread.joinable())
        return;
    // The last owner may let go from within a notification, on the export's own thread.
    if (_run->thread.get_id() == std::this_thread::get_id())
        _run->thread.detach();
    else
        _run->thread.join();
}

WPStatus WPExportSession::start()
{
    std::lock_guard lock(_run->mutex);
    if (_run->isStarted)
        return errInvalidArgument;
    _run->isStarted = true;
    // The closure's own reference keeps the `Run` alive until the thread is done.
    _run->thread = std::thread([run = _run] { run->work(run); });
    return noErr;
}

WPStatus WPExportSession::progress(float* progress, bool* isComplete) const
{
    std::lock_guard lock(_run->mutex);
    if (progress)
        *progress = _run->fraction;
    if (isComplete)
        *isComplete = _run->isComplete;
    // Still `noErr` while the export runs, so it takes `isComplete` to tell success from work in
    // progress.
    return _run->isComplete ? _run->status : WPStatus(noErr);
}

WPStatus WPExportSession::cancel()
{
    // Only a request, which doesn't wait for the end. Made before `start`, it is remembered, and
    // the export then begins with its stop already requested.
    _run->stop.request_stop();
    return noErr;
}

std::shared_ptr<ZKError> WPExportSession::error() const
{
    std::lock_guard lock(_run->mutex);
    return _run->error;
}

WPStatus WPExportSession::wait()
{
    std::unique_lock lock(_run->mutex);
    if (!_run->isStarted)
        return errInvalidArgument;
    // Returns at once if the export has already ended. A progress listener must not wait here,
    // since it would hold up the very thread it waits for.
    _run->ended.wait(lock, [&] { return _run->isComplete; });
    return _run->status;
}

// The session gets its own copy of the export, so later changes by the caller don't reach it. The
// preset is copied as a bare pointer and has to outlive the run.
WPStatus WPExportSessionCreateFromExport(const WPExport& exportRef, const Dictionary&, WPExportSessionRef* session)
{
    if (!session)
        return errInvalidArgument;
    *session = nullptr;
    if (!exportRef.preset || !exportRef.destination)
        return errInvalidArgument;
    if (exportRef.sources.empty())
        return kWPStatusInvalidSource;
    *session = WPExportSessionRef(new WPExportSession(exportRef));
    return noErr;
}

WPStatus WPExportComposition(const Composition& movie, std::string_view templateName, std::string_view presetName,
    const std::string& path, const std::function<bool(double)>& progress)
{
    WPExportRef exportRef;
    if (WPStatus status = WPExportCreateFromTemplateName(templateName, presetName, {}, &exportRef))
        return status;
    exportRef->destination = path;
    constexpr std::pair<Tetrakind, std::string_view> ports[]
        = {{fourCC("vide"), kWPExportPort_Video}, {fourCC("soun"), kWPExportPort_Audio},
            {fourCC("sbtl"), kWPExportPort_Subtitle}, {fourCC("clcp"), kWPExportPort_ClosedCaption}};
    const TLTimeRange all {kTLTimeZero, kTLTimePositiveInfinity};
    for (auto [type, port] : ports) {
        WPExportSourceRef source;
        // A movie without tracks of this type just leaves the port empty: one without sound
        // exports its picture alone.
        if (WPExportSourceCreateWithComposition(movie, type, -1, all, &source) == noErr)
            WPExportAddSource(*exportRef, source, port);
    }
    // The chapters too, which are the first text track that serves as such.
    int textIndex = 0;
    // `textIndex` counts text tracks only, as the source's index does. With tracks of video,
    // sound, text and a text chapter track, the last is found at index 1.
    for (const Track& track : movie.tracks) {
        if (track.type() != kTLMediaType_Text)
            continue;
        if (WPExportSourceRef source; movie.isChapterTrack(track.id)
            && WPExportSourceCreateWithComposition(movie, kTLMediaType_Text, textIndex, all, &source) == noErr) {
            WPExportAddSource(*exportRef, source, kWPExportPort_TextChapter);
            break;
        }
        ++textIndex;
    }
    if (exportRef->sources.empty())
        return kWPStatusInvalidSource;
    exportRef->metadata.clear();
    std::stop_source stop;
    // The caller's false becomes a stop request, which a later true can't take back.
    return transcode(*exportRef, stop.get_token(), [&](double done) {
        if (progress && !progress(done))
            stop.request_stop();
        return !stop.stop_requested();
    });
}

} // namespace lumavex
