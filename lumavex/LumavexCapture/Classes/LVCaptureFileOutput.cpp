/*
 * Keeps the settings and limits of a file output and leaves recording to subclasses. The fields
 * are read and written under one mutex, so a setting made on one thread can be read on another.
 * Compression options are stored per connection, after a check that the connection belongs to this
 * output.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureFileOutput.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKException.h>

#include <algorithm>

namespace lumavex {

LVCaptureFileOutput::~LVCaptureFileOutput() = default;

// Does nothing here, so a subclass that records must override it; the one-argument overload in the
// header arrives here with a destination of 1.
void LVCaptureFileOutput::recordToOutputFileURL(const std::optional<ZKURL>&, std::uint64_t) { }

std::shared_ptr<LVCompressionOptions> LVCaptureFileOutput::compressionOptionsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection)
{
    if (!connection)
        return nullptr;
    // Ownership is checked before the mutex is taken, so neither connections() nor the exception's
    // text runs under the lock.
    if (!std::ranges::count(connections(), connection))
        throw ZKException(ZKInvalidArgumentException,
            formatString("*** -[%@ compressionOptionsForConnection:] - Could not get compression options for a "
                         "connection because the connection %@ is not owned by the receiver.",
                className(), connection->description()));
    std::lock_guard lock(_mutex);
    auto found = _compressionOptions.find(connection);
    // Null means that no options were set for the connection, which is a normal answer and not an
    // error.
    return found == _compressionOptions.end() ? nullptr : found->second;
}

void LVCaptureFileOutput::setCompressionOptions(
    const std::shared_ptr<LVCompressionOptions>& options, const std::shared_ptr<LVCaptureConnection>& connection)
{
    if (!connection)
        return;
    if (!std::ranges::count(connections(), connection))
        throw ZKException(ZKInvalidArgumentException,
            formatString("*** -[%@ setCompressionOptions:forConnection:] - Could not set compression options for a "
                         "connection because the connection %@ is not owned by the receiver.",
                className(), connection->description()));
    // Null options skip this test, because they only clear an entry and have no media type to
    // compare.
    if (options && options->mediaType() != connection->mediaType())
        throw ZKException(ZKInvalidArgumentException,
            formatString("*** -[%@ setCompressionOptions:forConnection:] - Could not set compression options for a "
                         "connection because the media type for the compression options %@ does not match the "
                         "media type of the connection %@.",
                className(), options->description(), connection->description()));
    std::lock_guard lock(_mutex);
    // The map's key is a shared pointer, so an entry keeps its connection alive until null options
    // erase it or the output is destroyed.
    if (options)
        _compressionOptions[connection] = options;
    else
        _compressionOptions.erase(connection);
}

DWSize LVCaptureFileOutput::maximumVideoSize() const
{
    // The size is returned as a copy made under the lock, so a caller can't see one half of an old
    // size and one half of a new one.
    std::lock_guard lock(_mutex);
    return _maximumVideoSize;
}

void LVCaptureFileOutput::setMaximumVideoSize(DWSize size)
{
    std::lock_guard lock(_mutex);
    _maximumVideoSize = size;
}

double LVCaptureFileOutput::minimumVideoFrameInterval() const
{
    std::lock_guard lock(_mutex);
    return _minimumVideoFrameInterval;
}

void LVCaptureFileOutput::setMinimumVideoFrameInterval(double seconds)
{
    std::lock_guard lock(_mutex);
    _minimumVideoFrameInterval = seconds;
}

LVTime LVCaptureFileOutput::maximumRecordedDuration() const
{
    std::lock_guard lock(_mutex);
    return _maximumRecordedDuration;
}

void LVCaptureFileOutput::setMaximumRecordedDuration(LVTime duration)
{
    std::lock_guard lock(_mutex);
    _maximumRecordedDuration = duration;
}

std::uint64_t LVCaptureFileOutput::maximumRecordedFileSize() const
{
    std::lock_guard lock(_mutex);
    return _maximumRecordedFileSize;
}

void LVCaptureFileOutput::setMaximumRecordedFileSize(std::uint64_t bytes)
{
    std::lock_guard lock(_mutex);
    _maximumRecordedFileSize = bytes;
}

std::shared_ptr<LVCaptureFileOutputDelegate> LVCaptureFileOutput::delegate() const
{
    std::lock_guard lock(_mutex);
    // The result is null once the delegate is gone. Otherwise the caller holds it strongly and it
    // can't disappear during use.
    return _delegate.lock();
}

void LVCaptureFileOutput::setDelegate(const std::shared_ptr<LVCaptureFileOutputDelegate>& delegate)
{
    std::lock_guard lock(_mutex);
    // Only a weak reference is stored, so whoever sets the delegate must keep it alive.
    _delegate = delegate;
}

} // namespace lumavex
