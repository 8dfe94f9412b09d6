/*
 * Converts sound between FFmpeg frames and interleaved floats with full scale at 1. Both
 * directions share one walker, which picks the sample type from the frame's format and passes
 * samples by reference, so the same loop can read a decoded frame or fill one for an encoder. The
 * visitors step their own pointer through the float array and so depend on the walker's order.
 */
#include <lumavex/platform/media/FFmpegSound.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

/// Calls `visit(sample, zero, scale)` with the frame's samples, of their own type, in interleaved order.
template <class Visit>
void forEachSample(const AVFrame& frame, Visit visit)
{
    auto format = AVSampleFormat(frame.format);
    auto walk = [&]<class Sample>(Sample zero, double scale) {
        bool isPlanar = av_sample_fmt_is_planar(format);
        int channelCount = frame.ch_layout.nb_channels;
        for (int index = 0; index < frame.nb_samples; ++index) {
            for (int channel = 0; channel < channelCount; ++channel) {
                // Planar sound has a plane per channel; packed sound has one plane, where in
                // stereo sample 3 of channel 1 is at 3 * 2 + 1 = 7.
                auto* plane = reinterpret_cast<Sample*>(frame.extended_data[isPlanar ? channel : 0]);
                visit(plane[isPlanar ? index : index * channelCount + channel], zero, scale);
            }
        }
    };
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
        return walk(std::uint8_t(128), 0x1p7);
    case AV_SAMPLE_FMT_S16:
        return walk(std::int16_t(0), 0x1p15);
    case AV_SAMPLE_FMT_S32:
        return walk(std::int32_t(0), 0x1p31);
    case AV_SAMPLE_FMT_S64:
        return walk(std::int64_t(0), 0x1p63);
    case AV_SAMPLE_FMT_DBL:
        return walk(0.0, 1);
    default:
        return walk(0.0f, 1);
    }
}

} // namespace

AudioFrames audioFramesOf(const AVFrame& frame)
{
    int channelCount = frame.ch_layout.nb_channels;
    AudioFrames frames {
        std::vector<float>(std::size_t(frame.nb_samples) * channelCount), channelCount, frame.sample_rate};
    // Taking the zero away first centres unsigned sound: a U8 sample of 192 gives 64 / 128 = 0.5.
    forEachSample(frame, [next = frames.samples.data()](auto sample, auto zero, double scale) mutable {
        *next++ = float(sample - zero) * float(1 / scale);
    });
    return frames;
}

FrameHandle frameForEncoder(std::span<const float> samples, const AVCodecContext& encoder)
{
    FrameHandle frame(av_frame_alloc());
    frame->format = encoder.sample_fmt;
    frame->sample_rate = encoder.sample_rate;
    frame->nb_samples = int(samples.size() / encoder.ch_layout.nb_channels);
    // FFmpeg sizes the buffer from the format, sample count and layout, so these must be set
    // first.
    if (av_channel_layout_copy(&frame->ch_layout, &encoder.ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    forEachSample(*frame, [next = samples.data()]<class Sample>(Sample& sample, Sample zero, double scale) mutable {
        // At 16 bits, 1.0 scales to 32768, one above the largest value, so the cast must saturate.
        if constexpr (std::integral<Sample>)
            sample = saturatingCast<Sample>(std::round(*next++ * scale) + double(zero));
        else
            sample = *next++;
    });
    return frame;
}

} // namespace lumavex
