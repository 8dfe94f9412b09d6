#pragma once

#include <lumavex/platform/devices/GraphTypes.h>

#include <string>
#include <vector>

namespace lumavex {

/// What the file writer unit offers its control callback for one buffer on one input. The writer
/// never starts, ends or pauses a file by itself: the callback decides, for every buffer, through
/// these calls. A token is good only during the callback that it was given to.
///
/// A file starts at a sync sample: when the first buffer that a start is asked for isn't one, the
/// writer holds the request until the next that is (`unitCanStartWriting` says so). Pausing closes
/// up the time: a resumed file goes on where it paused. Stopping puts the buffer in hand into the
/// next file, unless the stop flags have bit 0x2, when it goes into the old file.
class FileWritingControlToken {
public:
    virtual ~FileWritingControlToken() = default;

    [[nodiscard]] virtual const TLSampleBuffer& sampleBuffer() const = 0;
    /// kTLIOSampleBufferDiscontinuityFlag_… bits.
    [[nodiscard]] virtual std::uint32_t discontinuityFlags() const = 0;
    [[nodiscard]] virtual bool unitIsWriting() const = 0;
    [[nodiscard]] virtual bool unitIsPaused() const = 0;
    /// Whether a file could start, or go on after a pause, with this buffer.
    [[nodiscard]] virtual bool unitCanStartWriting() const = 0;
    /// The buffer's format differs from what the open file's track can hold.
    [[nodiscard]] virtual bool bufferIsIncompatibleWithCurrentFile() const = 0;
    [[nodiscard]] virtual bool allVolumesAreOutOfDiskSpace() const = 0;
    [[nodiscard]] virtual bool currentVolumeIsOutOfDiskSpace() const = 0;
    [[nodiscard]] virtual bool maximumFileSizeHasBeenReached() const = 0;
    [[nodiscard]] virtual bool maximumRecordDurationHasBeenReached() const = 0;
    /// The options that started the open file; nil when none is open.
    [[nodiscard]] virtual std::optional<Dictionary> fileWriterOptions() const = 0;
    [[nodiscard]] virtual TLTime fileDuration() const = 0;
    [[nodiscard]] virtual std::uint64_t fileSize() const = 0;

    /// The file given by kTLIOFileWritingOptionsKey_OutputFilePath starts with this buffer.
    virtual Errstat startWriting(const Dictionary& options) = 0;
    /// The open file ends here; the completion callback reports it once it is on the disk.
    virtual Errstat stopWriting(std::uint32_t stopFlags) = 0;
    virtual Errstat pauseWriting(std::uint32_t stopFlags) = 0;
    virtual Errstat resumeWriting() = 0;
};

// Stop flags.
/// The buffer in hand follows on from the file, so the file may end cleanly with it.
inline constexpr std::uint32_t kTLIOFileWritingStopFlag_Clean = 0x1;
/// The buffer in hand still goes into the file that ends.
inline constexpr std::uint32_t kTLIOFileWritingStopFlag_IncludeBuffer = 0x2;

/// The file writer's per-buffer callback, on one input element (property WriterControlCallback,
/// scope 1). Calls for all the writer's inputs come from one thread, one at a time, in the order
/// of the buffers' arrival, so a callback never runs twice at once.
class GraphFileControl final : public ZKObject {
public:
    using Function = std::function<void(std::uint32_t busNumber, FileWritingControlToken& token)>;
    explicit GraphFileControl(Function control)
        : control(std::move(control))
    {
    }
    const Function control;
};

/// The writer's report that a file is on the disk: its paths (one) and a status for each, 0 when it
/// is complete. Called once for every file that started, on the writer's thread.
class GraphFileCompletion final : public ZKObject {
public:
    using Function = std::function<void(std::vector<std::string> paths, std::vector<Errstat> statuses)>;
    explicit GraphFileCompletion(Function completed)
        : completed(std::move(completed))
    {
    }
    const Function completed;
};

// The options dictionary of startWriting.
/// String: the file's path. Its extension chooses the file's type.
inline constexpr std::string_view kTLIOFileWritingOptionsKey_OutputFilePath = "OutputFilePath";
inline constexpr std::string_view kTLIOFileWritingOptionsKey_VideoEnabled = "VideoEnabled";
inline constexpr std::string_view kTLIOFileWritingOptionsKey_AudioEnabled = "AudioEnabled";
/// Whether a file with a picture also gets a time code track, counting its frames from 00:00:00:00.
inline constexpr std::string_view kTLIOFileWritingOptionsKey_TimecodeEnabled = "TimecodeEnabled";
/// GraphFileCompletion.
inline constexpr std::string_view kTLIOFileWritingOptionsKey_FileCompletionCallback = "FileCompletionCallback";
/// TLTime.
inline constexpr std::string_view kTLIOFileWritingOptionsKey_MaximumRecordDuration = "MaximumRecordDuration";
/// Integer bytes.
inline constexpr std::string_view kTLIOFileWritingOptionsKey_MaximumFileSize = "MaximumFileSize";
/// Integer bytes that must stay free on the file's volume; 0 or absent keeps 16 MB.
inline constexpr std::string_view kTLIOFileWritingOptionsKey_MinimumFreeDiskSpace = "MinimumFreeDiskSpace";

/// Where the file writer asks how much room a volume has left. Tests install their own.
using FreeDiskSpaceProbe = std::function<std::optional<std::uint64_t>(const std::string& path)>;
void setFreeDiskSpaceProbe(FreeDiskSpaceProbe probe);

} // namespace lumavex
