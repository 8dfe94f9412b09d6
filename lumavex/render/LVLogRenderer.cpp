/*
 * Writes a log line for each frame and flush, and keeps the frames' host times in a queue to count
 * them. The count covers the second up to the newest frame's own time, not its arrival.
 */
#include <lumavex/render/LVLogRenderer.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

namespace lumavex {

void LVLogRenderer::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    _queue.enqueueHostTime(hostTime);
    // The subtraction stops at 0 for times within the first second, where it would otherwise wrap.
    _queue.removeEarlierHostTimes(hostTime - std::min(hostTime, hostTicksPerSecond));
    // Null for a null frame or another kind of buffer, which leaves the marker out.
    const auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(buffer);
    logLine(formatString("[%@] Received image buffer <%@%@: %p> for time %f. %d frames in the last second.", _name,
        buffer ? Value(buffer->className()) : Value(), pixels && pixels->sharedMemory() ? " (Glazen)" : "",
        buffer.get(), secondsFromHostTicks(hostTime), _queue.count()));
}

void LVLogRenderer::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    _queue.removeLaterHostTimes(hostTime);
    logLine(formatString("[%@] Flushing buffers after time %f.", _name, secondsFromHostTicks(hostTime)));
}

} // namespace lumavex
