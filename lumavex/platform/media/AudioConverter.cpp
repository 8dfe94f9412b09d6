/*
 * Resamples and remixes float sound through an FFmpeg context that is kept while the input's rate
 * and channel count stay the same. `convert` makes it for the first input that differs from the
 * target; a later change drains it through `finish` first. The context holds frames back, so
 * `resample` works out each result's time from that delay.
 */
#include <lumavex/platform/media/AudioConverter.h>

#include <lumavex/platform/media/FFmpeg.h>

extern "C" {
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace lumavex {

struct AudioConverter::Resampler {
    FFmpegHandle<SwrContext, swr_free> context;
    int inputRate = 0;
    int inputChannelCount = 0;
    // Where the last input ended; it dates the frames that come out when no further input is
    // given.
    TLTime inputEnd;

    // Leaves `context` null if FFmpeg refuses the formats, and `resample` then returns no frames.
    Resampler(const AudioFrames& input, int outputRate, int outputChannelCount)
        : inputRate(input.sampleRate)
        , inputChannelCount(input.channelCount)
    {
        quietenFFmpeg();
        AVChannelLayout from {}, to {};
        av_channel_layout_default(&from, inputChannelCount);
        av_channel_layout_default(&to, outputChannelCount);
        SwrContext* made = nullptr;
        swr_alloc_set_opts2(&made, &to, AV_SAMPLE_FMT_FLT, outputRate, &from, AV_SAMPLE_FMT_FLT, inputRate, 0, nullptr);
        context.reset(made);
        // Channels that are mixed into fewer must not add up to more than full scale.
        av_opt_set_double(made, "rematrix_maxval", 1, 0);
        // A matrix has to be set before `swr_init`, which otherwise builds its own from the
        // speakers' positions.
        bool isKnown = from.order == AV_CHANNEL_ORDER_NATIVE && to.order == AV_CHANNEL_ORDER_NATIVE;
        if (context && (!isKnown || inputChannelCount == 1))
            mapChannelsInOrder(outputChannelCount);
        if (context && swr_init(context.get()) < 0)
            context = nullptr;
    }

    /// For layouts without a known mix. One channel goes, at full level, to both front speakers.
    void mapChannelsInOrder(int outputChannelCount) const
    {
        constexpr int mostChannels = 64;
        if (inputChannelCount < 1 || inputChannelCount > mostChannels || outputChannelCount > mostChannels)
            return;
        // One row for each output, one column for each input. Mono into 6 fills outputs 0 and 1
        // and leaves the rest silent; 3 into 2 drops the third.
        std::vector<double> matrix(std::size_t(outputChannelCount) * inputChannelCount);
        for (int output = 0; output < std::min(outputChannelCount, std::max(inputChannelCount, 2)); ++output)
            matrix[output * inputChannelCount + output % inputChannelCount] = 1;
        swr_set_matrix(context.get(), matrix.data(), inputChannelCount);
    }
};

AudioConverter::AudioConverter(int sampleRate, int channelCount)
    : _sampleRate(sampleRate)
    , _channelCount(channelCount)
{
}

AudioConverter::~AudioConverter() = default;

AudioFrames AudioConverter::convert(AudioFrames frames)
{
    // Tested before the pass-through, since the old context must be drained even when the new
    // sound already has the target format. `finish` clears the resampler, so the inner `convert`
    // goes one level deep.
    if (_resampler
        && (_resampler->inputRate != frames.sampleRate || _resampler->inputChannelCount != frames.channelCount)) {
        AudioFrames heldBack = finish();
        AudioFrames result = convert(std::move(frames));
        result.samples.insert(result.samples.begin(), heldBack.samples.begin(), heldBack.samples.end());
        // The held-back frames now lead, so the start moves back by their length: 441 frames at
        // 44100 are 0.01 s.
        result.time -= TLTimeMake(std::int64_t(heldBack.frameCount()), _sampleRate);
        return result;
    }
    if (frames.sampleRate == _sampleRate && frames.channelCount == _channelCount)
        return frames;
    if (!_resampler)
        _resampler = std::make_unique<Resampler>(frames, _sampleRate, _channelCount);
    return resample(&frames);
}

AudioFrames AudioConverter::finish()
{
    AudioFrames rest = resample(nullptr);
    _resampler = nullptr;
    return rest;
}

AudioFrames AudioConverter::resample(const AudioFrames* frames)
{
    AudioFrames result {{}, _channelCount, _sampleRate};
    SwrContext* context = _resampler ? _resampler->context.get() : nullptr;
    if (!context)
        return result;
    int inputRate = _resampler->inputRate;
    int inputCount = frames ? int(frames->frameCount()) : 0;
    TLTime inputTime = frames ? frames->time : _resampler->inputEnd;
    // The delay must be read before `swr_convert` changes it. Input at 1 s with 480 frames held at
    // 48000 gives a result that starts at 0.99 s.
    result.time = inputTime - TLTimeMake(swr_get_delay(context, inputRate), inputRate);
    _resampler->inputEnd = inputTime + TLTimeMake(inputCount, inputRate);

    // An upper bound; the buffer is cut to the real count below.
    int room = std::max(swr_get_out_samples(context, inputCount), 0);
    result.samples.resize(std::size_t(room) * _channelCount);
    auto* output = reinterpret_cast<std::uint8_t*>(result.samples.data());
    const auto* input = frames ? reinterpret_cast<const std::uint8_t*>(frames->samples.data()) : nullptr;
    int count = swr_convert(context, &output, room, frames ? &input : nullptr, inputCount);
    result.samples.resize(std::size_t(std::max(count, 0)) * _channelCount);
    return result;
}

} // namespace lumavex
