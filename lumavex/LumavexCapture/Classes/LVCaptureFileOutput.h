#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureOutput.h>
#include <lumavex/core/LVCompressionOptions.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/core/LVTime.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/ZKURL.h>

#include <mutex>

namespace lumavex {

class LVCaptureFileOutput;

/// What a file output tells its delegate. Each member is optional; the output holds the delegate
/// weakly. Unless a member says otherwise, it is called on the thread that writes the file.
struct LVCaptureFileOutputDelegate {
    using Connections = std::vector<std::shared_ptr<LVCaptureConnection>>;
    using FileEvent = std::function<void(LVCaptureFileOutput&, const ZKURL&, const Connections&)>;
    using FileError
        = std::function<void(LVCaptureFileOutput&, const ZKURL&, const Connections&, const std::shared_ptr<ZKError>&)>;

    /// Each buffer that goes into the file. The buffer's data is there only during the call.
    std::function<void(
        LVCaptureFileOutput&, const std::shared_ptr<LVSampleBuffer>&, const std::shared_ptr<LVCaptureConnection>&)>
        didOutputSampleBuffer;
    FileEvent willStartRecording;
    FileEvent didStartRecording;
    FileEvent didPauseRecording;
    FileEvent didResumeRecording;
    /// A limit or a break in the media was met; true to end the file. Answering false pauses,
    /// except across a break, where the file goes on.
    std::function<bool(LVCaptureFileOutput&, const ZKURL&, const Connections&, const std::shared_ptr<ZKError>&)>
        shouldChangeOutputFile;
    /// The file can't go on. Asking for another file here switches to it at this very buffer.
    FileError mustChangeOutputFile;
    /// Once for every recording that was asked for, with the error that ended it, if any.
    FileError willFinishRecording;
    /// Once for every recording that was asked for, on the main thread, once the file is complete.
    /// An error's LVErrorRecordingSuccesfullyFinishedKey says whether the file is usable.
    FileError didFinishRecording;
};

/// The settings and limits of an output that records into files. The recording itself is the
/// subclass's. Any thread may use it.
class LVCaptureFileOutput : public LVCaptureOutput {
public:
    ~LVCaptureFileOutput() override;

    /// The newest file asked for, or nothing.
    [[nodiscard]] virtual std::optional<ZKURL> outputFileURL() const { return std::nullopt; }
    /// Starts, switches or (with nothing) stops recording at the next buffer that can take it.
    virtual void recordToOutputFileURL(const std::optional<ZKURL>& url, std::uint64_t bufferDestination);
    void recordToOutputFileURL(const std::optional<ZKURL>& url) { recordToOutputFileURL(url, 1); }
    [[nodiscard]] virtual bool isRecordingPaused() const { return false; }
    virtual void pauseRecording() { }
    virtual void resumeRecording() { }
    [[nodiscard]] virtual LVTime recordedDuration() const { return LVZeroTime; }
    [[nodiscard]] virtual std::uint64_t recordedFileSize() const { return 0; }

    /// Raises ZKInvalidArgumentException for a connection of another output.
    [[nodiscard]] std::shared_ptr<LVCompressionOptions> compressionOptionsForConnection(
        const std::shared_ptr<LVCaptureConnection>& connection);
    /// Null options record the media as it comes. Raises ZKInvalidArgumentException for a
    /// connection of another output, or options of another media type.
    virtual void setCompressionOptions(
        const std::shared_ptr<LVCompressionOptions>& options, const std::shared_ptr<LVCaptureConnection>& connection);
    /// The zero size sets no limit.
    [[nodiscard]] DWSize maximumVideoSize() const;
    virtual void setMaximumVideoSize(DWSize size);
    /// In seconds; 0 sets no limit.
    [[nodiscard]] double minimumVideoFrameInterval() const;
    virtual void setMinimumVideoFrameInterval(double seconds);
    /// These take effect when the next file starts. Zero sets no limit.
    [[nodiscard]] LVTime maximumRecordedDuration() const;
    void setMaximumRecordedDuration(LVTime duration);
    [[nodiscard]] std::uint64_t maximumRecordedFileSize() const;
    void setMaximumRecordedFileSize(std::uint64_t bytes);

    [[nodiscard]] std::shared_ptr<LVCaptureFileOutputDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<LVCaptureFileOutputDelegate>& delegate);

protected:
    LVCaptureFileOutput() = default;

private:
    mutable std::mutex _mutex;
    std::map<std::shared_ptr<LVCaptureConnection>, std::shared_ptr<LVCompressionOptions>> _compressionOptions;
    DWSize _maximumVideoSize;
    double _minimumVideoFrameInterval = 0;
    LVTime _maximumRecordedDuration {};
    std::uint64_t _maximumRecordedFileSize = 0;
    std::weak_ptr<LVCaptureFileOutputDelegate> _delegate;
};

} // namespace lumavex
