#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/playback/SoundLevels.h>

#include <cmath>
#include <deque>

namespace lumavex {
namespace {

float decibels(float amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : -120.0f; }

/// Mixes its inputs into one stream of float sound with the channel count of its OutputFormatOptions
/// (the first input's, without them). Each input has volumes for its channels, a channel map that
/// says which of its channels feeds each output channel, and meters read after the volumes. Input 0
/// sets the pace: each of its buffers takes as much as has come from the others.
class MixerUnit final : public MediaUnit {
public:
    MixerUnit()
        : MediaUnit(graph::MixerUnit)
    {
        constexpr std::uint32_t inputs = 1u << kGraphInputScope;
        declareProperties({{graph::ElementCount, inputs}, {graph::MixerVolumes, inputs}, {graph::MixerAttached, inputs},
            {graph::MixerPeakHoldLevels, inputs, true}, {graph::MixerAveragePowerLevels, inputs, true},
            {graph::ChannelMap, inputs | 1u}, {graph::OutputFormatOptions, 1u << kGraphOutputScope}});
    }

    Errstat start() override
    {
        std::lock_guard lock(_lock);
        _pending.clear();
        return noErr;
    }

    void receive(std::uint32_t input, const TLSampleBuffer& buffer) override
    {
        auto frames = soundFrames(buffer);
        if (!frames)
            return;
        auto shaped = shape(input, *frames);
        if (input != 0) {
            std::lock_guard lock(_lock);
            auto& pending = _pending[input];
            pending.insert(pending.end(), shaped.samples.begin(), shaped.samples.end());
            // Never more than a second behind: a stalled pace-setter mustn't grow memory.
            std::size_t limit = std::size_t(shaped.sampleRate) * std::size_t(std::max(1, shaped.channelCount));
            if (pending.size() > limit)
                pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(pending.size() - limit));
            return;
        }
        {
            std::lock_guard lock(_lock);
            for (auto& [other, pending] : _pending) {
                std::size_t count = std::min(pending.size(), shaped.samples.size());
                for (std::size_t at = 0; at < count; ++at)
                    shaped.samples[at] += pending[at];
                pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(count));
            }
        }
        emit(0, soundBuffer(shaped));
    }

private:
    /// The input's sound after its volumes and channel map, with its meters updated.
    AudioFrames shape(std::uint32_t input, const AudioFrames& frames)
    {
        auto volumes = property({graph::MixerVolumes, kGraphInputScope, input}).as<std::vector<double>>();
        AudioFrames loud = frames;
        if (volumes && !volumes->empty())
            for (std::size_t at = 0; at < loud.samples.size(); ++at) {
                std::size_t channel = at % std::size_t(loud.channelCount);
                if (channel < volumes->size())
                    loud.samples[at] *= float((*volumes)[channel]);
            }
        std::vector<double> peaks, powers;
        for (float level : peakLevels(loud))
            peaks.push_back(decibels(level));
        for (float level : powerLevels(loud))
            powers.push_back(decibels(level));
        storeProperty({graph::MixerPeakHoldLevels, kGraphInputScope, input}, Value(peaks));
        storeProperty({graph::MixerAveragePowerLevels, kGraphInputScope, input}, Value(powers));

        auto map = property({graph::ChannelMap, kGraphInputScope, input}).as<std::vector<std::int64_t>>();
        if (!map || map->empty())
            map = property({graph::ChannelMap}).as<std::vector<std::int64_t>>();
        auto options = property({graph::OutputFormatOptions, kGraphOutputScope, 0}).dictionaryValue();
        auto outputChannels
            = int(options[kGraphAudioFormatKey_Stream].to<AudioStreamBasicDescription>().mChannelsPerFrame);
        if (!outputChannels)
            outputChannels = map && !map->empty() ? int(map->size()) : loud.channelCount;
        if (outputChannels == loud.channelCount && (!map || map->empty()))
            return loud;

        AudioFrames mixed;
        mixed.channelCount = outputChannels;
        mixed.sampleRate = loud.sampleRate;
        mixed.time = loud.time;
        std::size_t count = loud.frameCount();
        mixed.samples.assign(count * std::size_t(outputChannels), 0);
        for (int channel = 0; channel < outputChannels; ++channel) {
            // Unmapped, the channels go across in order, and a mono input feeds them all.
            std::int64_t from = map && std::size_t(channel) < map->size() ? (*map)[std::size_t(channel)]
                : loud.channelCount == 1                                  ? 0
                                                                          : channel;
            if (from < 0 || from >= loud.channelCount)
                continue;
            for (std::size_t frame = 0; frame < count; ++frame)
                mixed.samples[frame * std::size_t(outputChannels) + std::size_t(channel)]
                    = loud.samples[frame * std::size_t(loud.channelCount) + std::size_t(from)];
        }
        return mixed;
    }

    std::mutex _lock;
    std::map<std::uint32_t, std::deque<float>> _pending;
};

} // namespace

std::shared_ptr<MediaUnit> makeMixerUnit() { return std::make_shared<MixerUnit>(); }

} // namespace lumavex
