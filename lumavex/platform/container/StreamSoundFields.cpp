#include <lumavex/platform/container/StreamSoundFields.h>

#include <lumavex/platform/media/Decoder.h>

namespace lumavex {

bool soundFieldsComeFromStream(const TLFormatDescription& format)
{
    return format.mediaType == kTLMediaType_Audio && format.mediaSubType == fourCC("mp4a") && !format.codec.empty()
        && format.codec != "aac";
}

void takeSoundFieldsFromStream(TLFormatDescription& format, std::span<const Data> packets)
{
    auto decoder = AudioDecoder::create(std::make_shared<TLFormatDescription>(format));
    if (!decoder)
        return;
    // An MP3 decoder learns the rate from the first packet but stamps that packet's frames with the
    // one it was given, so the last frame decoded is the one to believe.
    std::optional<std::pair<int, int>> decoded;
    for (const Data& packet : packets) {
        decoder->send({.format = decoder->format(), .data = packet, .presentationTime = kTLTimeZero});
        while (auto frames = decoder->receive()) {
            if (frames->channelCount > 0 && frames->sampleRate > 0)
                decoded = {frames->channelCount, frames->sampleRate};
        }
    }
    if (!decoded)
        return;
    auto [channels, rate] = *decoded;
    if (!format.audio.layout || std::cmp_not_equal(format.audio.layout->channelCount(), channels))
        format.audio.layout = AudioChannelLayout::standard(std::uint32_t(channels));
    format.audio.stream.mChannelsPerFrame = std::uint32_t(channels);
    format.audio.stream.mSampleRate = rate;
}

} // namespace lumavex
