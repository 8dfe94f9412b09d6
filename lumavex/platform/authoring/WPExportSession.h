#pragma once

#include <lumavex/platform/authoring/WPExport.h>

#include <mutex>

namespace lumavex {

/// A session posts these with itself as the object. The progress carries
/// {"ProgressValue": fraction}; the completion {"CompletionStatusValue": status}, once, after which
/// the session posts nothing more.
inline constexpr std::string_view kWPExportSession_ProgressNotification = "WPExportSession_Progress";
inline constexpr std::string_view kWPExportSession_ExportCompleteNotification = "WPExportSession_ExportComplete";

/// Delivers a session's notifications to listeners, on the thread that posts them.
class WPNotificationCenter {
public:
    using Callback = std::function<void(std::string_view name, const void* object, const Value& payload)>;
    using ListenerID = WPListenerID;

    /// Hears `name` posted by `object`.
    ListenerID addListener(std::string_view name, const void* object, Callback callback);
    /// Once this returns no call reaches the listener, and any call in flight on another thread has
    /// ended. A listener may remove itself from within its call.
    void removeListener(ListenerID listener);

    void post(std::string_view name, const void* object, const Value& payload);

private:
    struct Listener;

    std::mutex _mutex;
    std::map<ListenerID, std::shared_ptr<Listener>> _listeners;
    ListenerID _last = 0;
};

[[nodiscard]] WPNotificationCenter& WPExportSessionGetNotificationCenter();

/// Runs one export on a thread of its own: decoding, scaling and encoding overlap, sound is mixed
/// beside the picture, and the file appears at the destination, whole, only when all went well.
/// Nothing it writes in the meantime outlives it. Any thread may call it.
class WPExportSession {
public:
    ~WPExportSession();

    /// Once only.
    WPStatus start();
    /// Answers the fraction done, and whether the export has ended.
    WPStatus progress(float* progress, bool* isComplete) const;
    /// The export ends with `kWPStatusCancelled` unless it has already ended.
    WPStatus cancel();
    /// Blocks until the export ends, and answers its status. Answers at once if it never started.
    WPStatus wait();
    /// Why the export failed, where a failure to read or write said more than the status: the
    /// file's error, such as a full disk's. Nothing before the end, after success or a cancel.
    [[nodiscard]] std::shared_ptr<ZKError> error() const;

private:
    friend WPStatus WPExportSessionCreateFromExport(
        const WPExport&, const Dictionary&, std::shared_ptr<WPExportSession>*);
    struct Run;
    explicit WPExportSession(WPExport exportRef);

    std::shared_ptr<Run> _run;
};

/// Fails when the export has no destination or no source.
WPStatus WPExportSessionCreateFromExport(
    const WPExport& exportRef, const Dictionary& options, WPExportSessionRef* session);

} // namespace lumavex
