/*
 * Splits a sample's bytes into aligned buffers, copying one when its start is off. Planar PCM is
 * cut into equal runs, one for each channel; other sound, compressed too, stays whole.
 */
#include <lumavex/platform/media/AudioBufferList.h>

#include <algorithm>

namespace lumavex {
namespace {

Data aligned(const Data& bytes, std::size_t alignment)
{
    // Negating the unsigned address gives the distance up to the next multiple of a power of two:
    // address 20 with alignment 16 gives 12.
    auto gapAfter = [alignment](const void* start) { return -reinterpret_cast<std::uintptr_t>(start) % alignment; };
    if (gapAfter(bytes.data()) == 0)
        return bytes;
    std::vector<std::uint8_t> roomy(bytes.size() + alignment);
    std::size_t gap = gapAfter(roomy.data());
    std::ranges::copy(bytes, roomy.data() + gap);
    return Data(std::move(roomy)).slice(gap, bytes.size());
}

} // namespace

std::optional<AudioBufferList> AudioBufferList::of(const TLSampleBuffer& sample, std::size_t alignment)
{
    Data bytes = sample.data.contiguous();
    if (!sample.format || sample.format->mediaType != kTLMediaType_Audio || bytes.empty())
        return std::nullopt;
    const AudioStreamBasicDescription& stream = sample.format->audio.stream;
    if (stream.mFormatID != kAudioFormatLinearPCM || !(stream.mFormatFlags & kAudioFormatFlagIsNonInterleaved))
        return AudioBufferList {{{stream.mChannelsPerFrame, aligned(bytes, alignment)}}};

    // An uneven split is refused. As `bytes` isn't empty, `channelSize` is then at least 1 and the
    // loop ends: 4096 bytes of 2 channels make two slices of 2048.
    if (stream.mChannelsPerFrame == 0 || bytes.size() % stream.mChannelsPerFrame != 0)
        return std::nullopt;
    AudioBufferList list;
    std::size_t channelSize = bytes.size() / stream.mChannelsPerFrame;
    for (std::size_t offset = 0; offset < bytes.size(); offset += channelSize)
        list.mBuffers.push_back({1, aligned(bytes.slice(offset, channelSize), alignment)});
    return list;
}

} // namespace lumavex
