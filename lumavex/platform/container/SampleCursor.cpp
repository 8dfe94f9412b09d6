/*
 * Joins a cursor's next sample with its bytes and format, its times converted by the media.
 */
#include <lumavex/platform/container/SampleCursor.h>

#include <lumavex/platform/container/Media.h>

namespace lumavex {

std::optional<TLSampleBuffer> SampleCursor::nextBuffer()
{
    // The order matters: data() answers for the sample that next() gave last.
    auto sample = next();
    auto bytes = sample ? data() : std::nullopt;
    if (!bytes)
        return std::nullopt;

    TLSampleBuffer buffer;
    buffer.format = _media->format(sample->formatIndex);
    buffer.data = *bytes;
    buffer.presentationTime = _media->time(sample->presentationTime());
    buffer.decodeTime = _media->time(sample->decodeTime);
    buffer.duration = _media->time(sample->duration);
    buffer.isSync = sample->isSync;
    // A packet size of 0 would divide by zero; 4096 bytes in 4-byte packets count as 1024.
    if (std::uint32_t packetSize = buffer.format->audio.stream.mBytesPerPacket)
        buffer.sampleCount = bytes->size() / packetSize;
    return buffer;
}

} // namespace lumavex
