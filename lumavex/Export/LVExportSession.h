#pragma once

#include <lumavex/Export/LVExportOptions.h>

#include <condition_variable>
#include <mutex>

namespace lumavex {

class LVExportSession;

/// Told of an export's progress and outcome, on the thread that the export runs on; the outcome may
/// instead come on a thread that waits in `waitUntilFinished`, whichever learns of it first. Held weakly.
struct LVExportSessionDelegate : ZKObject {
    std::function<void(LVExportSession&, double progress)> exportSessionDidReachProgress;
    std::function<void(LVExportSession&)> exportSessionDidSucceed;
    std::function<void(LVExportSession&)> exportSessionWasCancelled;
    std::function<void(LVExportSession&, const std::shared_ptr<ZKError>&)> exportSessionDidFailWithError;
};

/// Exports one movie, or the sources of a set of options, to one file. Make it, set a delegate, run
/// it, and perhaps cancel it or wait for it. Any thread may call it; its delegate hears from the
/// export's own thread. "running" and "cancelled" can be observed.
class LVExportSession : public ZKObject {
public:
    enum RunState : std::int32_t { Made = 0, Running = 1, Finished = 2, Cancelled = 3 };

    /// Checks the source against the preset (1502) and then the destination's extension (1501). A
    /// session that fails that is still made, with the error as its `completionError`, but mustn't run.
    [[nodiscard]] static std::shared_ptr<LVExportSession> initWithOptions(
        const std::shared_ptr<LVExportOptions>& options, const ZKURL& outputURL,
        std::shared_ptr<ZKError>* error = nullptr);
    /// The movie, as it stands, becomes the source, after the checks.
    [[nodiscard]] static std::shared_ptr<LVExportSession> initWithMovie(const LVMovie& movie,
        const std::shared_ptr<LVExportOptions>& exportOptions, const ZKURL& outputURL,
        std::shared_ptr<ZKError>* error = nullptr);
    ~LVExportSession() override;

    /// The session's own copy.
    [[nodiscard]] const std::shared_ptr<LVMutableExportOptions>& exportOptions() const { return _exportOptions; }
    [[nodiscard]] std::shared_ptr<LVExportSessionDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LVExportSessionDelegate>& delegate);
    [[nodiscard]] double progress() const;
    [[nodiscard]] std::int32_t runState() const;
    [[nodiscard]] bool isRunning() const { return runState() == Running; }
    [[nodiscard]] bool isFinished() const { return runState() > Running; }
    [[nodiscard]] bool isCancelled() const { return runState() == Cancelled; }
    [[nodiscard]] std::shared_ptr<ZKError> completionError() const;

    /// Failures come through the delegate, as the outcome.
    void run();
    /// Only while running; the delegate then hears that the export was cancelled.
    void cancel();
    /// Blocks until a running export ends. True once it has succeeded; otherwise false, with the
    /// completion error, or one of code 1503.
    bool waitUntilFinished(std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] std::string localizedExportSessionOutputSummary() const;

    /// The error of our domain for an authoring status; a failure of the export itself tells `reason` too.
    [[nodiscard]] static std::shared_ptr<ZKError> errorForDunmossError(
        WPStatus status, const std::shared_ptr<ZKError>& reason = nullptr);

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    LVExportSession() = default;

    void setProgress(double progress);
    void setRunState(std::int32_t state);
    void setExportCompleted(WPStatus status);
    bool validateDestinationFileType(std::shared_ptr<ZKError>* error);
    void removeListeners();

    std::shared_ptr<LVMutableExportOptions> _exportOptions;
    ZKURL _destination;
    WPExportSessionRef _exportSessionRef;

    mutable std::mutex _mutex;
    std::weak_ptr<LVExportSessionDelegate> _delegate;
    std::shared_ptr<ZKError> _completionError;
    std::int32_t _runState = Made;
    double _progress = 0;
    bool _hasCompleted = false;
    bool _isOutcomeKnown = false;
    std::condition_variable _outcomeKnown;
    std::vector<WPListenerID> _listeners;
};

} // namespace lumavex
