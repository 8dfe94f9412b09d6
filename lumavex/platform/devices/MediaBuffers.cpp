/*
 * Builds the samples that carry uncompressed pictures and sound, and turns samples back into
 * pixels or float frames. The two directions mirror each other: a picture goes in by its image
 * buffer, and sound is packed as interleaved 32-bit floats whose rate and channel count stand in
 * the format. The readers accept more than the builders make, such as pictures held as plain bytes
 * or integer and planar sound, and return null or nothing for a sample that they can't read. No
 * state is kept between calls.
 */
#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/devices/MediaBuffers.h>

#include <cstring>

namespace lumavex {

TLFormatDescriptionRef pictureFormat(int width, int height, PixelFormat format)
{
    TLFormatDescription description;
    description.mediaType = kTLMediaType_Video;
    description.mediaSubType = format;
    description.video.width = width;
    description.video.height = height;
    return std::make_shared<const TLFormatDescription>(std::move(description));
}

TLSampleBuffer pictureBuffer(PXPixelBufferRef pixels, TLTime time, TLTime duration)
{
    TLSampleBuffer sample;
    sample.format = pictureFormat(pixels->width(), pixels->height(), pixels->pixelFormat());
    sample.imageBuffer = std::move(pixels);
    sample.presentationTime = time;
    // Decode and presentation times are equal because uncompressed pictures need no reordering.
    sample.decodeTime = time;
    sample.duration = duration;
    return sample;
}

PXPixelBufferRef picturePixels(const TLSampleBuffer& sample)
{
    // An image buffer of another class fails this cast, and the sample is then tried by its bytes.
    if (auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(sample.imageBuffer))
        return pixels;
    if (!sample.format || sample.format->mediaType != kTLMediaType_Video || sample.data.size() == 0)
        return nullptr;
    auto& video = sample.format->video;
    auto layout = PXPixelBuffer::Layout::of(video.width, video.height, sample.format->mediaSubType);
    if (!layout)
        return nullptr;
    // The Data object handed over as the last argument lets the rows outlive this call, in which
    // `bytes` is a local. The const_cast only satisfies the parameter's type: the rows may be the
    // sample's own memory, so treat the result as read only.
    auto bytes = sample.data.contiguous();
    // Foreign rows: the buffer takes them only if every row fits inside the bytes.
    return PXPixelBuffer::createWithBytes(video.width, video.height, sample.format->mediaSubType,
        std::span(const_cast<std::uint8_t*>(bytes.bytes().data()), bytes.size()), *layout,
        std::make_shared<Data>(bytes));
}

TLFormatDescriptionRef floatSoundFormat(double sampleRate, std::uint32_t channels)
{
    TLFormatDescription description;
    description.mediaType = kTLMediaType_Audio;
    description.mediaSubType = kAudioFormatLinearPCM;
    description.audio.stream
        = AudioStreamBasicDescription::linearPCM(sampleRate, channels, 32, kAudioFormatFlagIsFloat);
    return std::make_shared<const TLFormatDescription>(std::move(description));
}

TLSampleBuffer soundBuffer(const AudioFrames& frames)
{
    TLSampleBuffer sample;
    sample.format = floatSoundFormat(frames.sampleRate, std::uint32_t(frames.channelCount));
    std::vector<std::uint8_t> bytes(frames.samples.size() * sizeof(float));
    std::memcpy(bytes.data(), frames.samples.data(), bytes.size());
    sample.data = TLBlockBuffer(Data(std::move(bytes)));
    sample.presentationTime = frames.time;
    sample.decodeTime = frames.time;
    sample.sampleCount = frames.frameCount();
    // With the sample rate as time scale the duration is exact: 480 frames at 48000 give
    // 480/48000, which is 10 ms.
    sample.duration = TLTimeMake(std::int64_t(frames.frameCount()), frames.sampleRate);
    return sample;
}

std::optional<AudioFrames> soundFrames(const TLSampleBuffer& sample)
{
    if (!sample.format || sample.format->mediaType != kTLMediaType_Audio)
        return std::nullopt;
    auto& stream = sample.format->audio.stream;
    if (stream.mFormatID != kAudioFormatLinearPCM || !stream.mChannelsPerFrame || stream.mSampleRate <= 0)
        return std::nullopt;
    bool isFloat = stream.mFormatFlags & kAudioFormatFlagIsFloat;
    bool isPlanar = stream.mFormatFlags & kAudioFormatFlagIsNonInterleaved;
    auto bits = stream.mBitsPerChannel;
    // Big-endian samples, 24-bit samples and 64-bit integers end here, so the loop below needs no
    // byte swapping and no packed sizes.
    if (stream.mFormatFlags & kAudioFormatFlagIsBigEndian || !(bits == 16 || bits == 32 || (bits == 64 && isFloat)))
        return std::nullopt;
    auto data = sample.data.contiguous();
    auto bytes = data.bytes();
    std::size_t channels = stream.mChannelsPerFrame;
    std::size_t sampleSize = bits / 8;
    // The division drops an incomplete frame at the end: 10 bytes of 16-bit stereo give 2 frames,
    // and the last 2 bytes are ignored.
    std::size_t frames = bytes.size() / (sampleSize * channels);

    AudioFrames result;
    result.channelCount = int(channels);
    result.sampleRate = int(stream.mSampleRate);
    result.time = sample.presentationTime;
    result.samples.resize(frames * channels);
    for (std::size_t frame = 0; frame < frames; ++frame)
        for (std::size_t channel = 0; channel < channels; ++channel) {
            // With 2 channels of 4 frames, channel 1 of frame 2 is sample 1 * 4 + 2 = 6 when
            // planar and 2 * 2 + 1 = 5 when interleaved.
            std::size_t index = isPlanar ? channel * frames + frame : frame * channels + channel;
            const std::uint8_t* at = bytes.data() + index * sampleSize;
            float value = 0;
            // The values are copied out with memcpy because the bytes needn't be aligned for their
            // type.
            if (isFloat && bits == 32)
                std::memcpy(&value, at, 4);
            else if (isFloat) {
                double wide;
                std::memcpy(&wide, at, 8);
                value = float(wide);
            } else if (bits == 16) {
                std::int16_t integer;
                std::memcpy(&integer, at, 2);
                // Full scale is 32768, so -32768 becomes -1.0 and 32767 stays just below 1.0.
                value = float(integer) / 32768.0f;
            } else {
                std::int32_t integer;
                std::memcpy(&integer, at, 4);
                value = float(double(integer) / 2147483648.0);
            }
            result.samples[frame * channels + channel] = value;
        }
    return result;
}

// The tick count is kept whole and the clock's rate becomes the time scale, so nothing is rounded.
TLTime hostTimeAsMediaTime(HostTime hostTime) { return TLTimeMake(std::int64_t(hostTime), hostTicksPerSecond); }

} // namespace lumavex
