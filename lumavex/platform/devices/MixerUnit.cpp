#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/playback/SoundLevels.h>

#include <cmath>
#include <deque>

namespace lumavex {
namespace {

float decibels(float amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : -120.0f; }

/// Mixes its inputs into one stream of float sound with the channel count of its OutputFormatOptions
/// (the first input's, without them). Input 0 sets the pace: each of its buffers takes as much as
/// has come from the others.
///
/// The channels of all inputs form one sequence, input 0's first, as their formats give them; the
/// volumes and meters (input scope, element 0) and the channel map (global) speak of that sequence.
/// A volume below 0 leaves that channel's volume as it was, and the map lists the channels that
/// are heard: the unit offers every channel at volume 1 in the map until someone writes one. An
/// input may also have its own map (input scope, its element): entry k is which of its channels
/// feeds output channel k.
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
        {
            std::lock_guard lock(_lock);
            _inputsSeen = std::max(_inputsSeen, input + 1);
        }
        offerChannels();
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

protected:
    void propertyDidChange(GraphProperty property, const Value& value) override
    {
        if (property.number == graph::ChannelMap && property.scope == kGraphGlobalScope) {
            std::lock_guard lock(_lock);
            _mapIsWritten = true;
            return;
        }
        if (property.number != graph::MixerVolumes || property.scope != kGraphInputScope || property.element != 0)
            return;
        std::vector<double> merged;
        {
            std::lock_guard lock(_lock);
            auto wanted = value.as<std::vector<double>>().value_or(std::vector<double>());
            if (_volumes.size() < wanted.size())
                _volumes.resize(wanted.size(), 1.0);
            for (std::size_t channel = 0; channel < wanted.size(); ++channel)
                if (wanted[channel] >= 0)
                    _volumes[channel] = wanted[channel];
            merged = _volumes;
        }
        storeProperty({graph::MixerVolumes, kGraphInputScope, 0}, Value(merged));
    }

private:
    [[nodiscard]] std::size_t channelCountOf(std::uint32_t input) const
    {
        auto format = property({graph::StreamFormat, kGraphInputScope, input}).object<GraphFormat>();
        return format && format->format ? format->format->audio.stream.mChannelsPerFrame : 0;
    }

    [[nodiscard]] std::uint32_t inputCount()
    {
        auto stated = std::uint32_t(property({graph::ElementCount, kGraphInputScope, 0}).unsignedValue());
        std::lock_guard lock(_lock);
        return std::max(stated, _inputsSeen);
    }

    /// Where an input's channels start in the sequence of all inputs' channels.
    [[nodiscard]] std::size_t firstChannelOf(std::uint32_t input) const
    {
        std::size_t first = 0;
        for (std::uint32_t before = 0; before < input; ++before)
            first += channelCountOf(before);
        return first;
    }

    /// Gives a channel that has just appeared volume 1 and, until a map is written, a place in the map.
    void offerChannels()
    {
        // Inputs deliver on threads of their own: one offer at a time, so that an offer made from an
        // older count of channels can't be stored after a newer one.
        std::lock_guard offering(_offering);
        std::size_t total = 0;
        for (std::uint32_t input = 0, count = inputCount(); input < count; ++input)
            total += channelCountOf(input);
        std::optional<std::vector<double>> volumes;
        std::optional<std::vector<std::int64_t>> map;
        {
            std::lock_guard lock(_lock);
            if (total == _channelCount)
                return;
            _channelCount = total;
            _volumes.resize(total, 1.0);
            _peaks.resize(total, -120.0);
            _powers.resize(total, -120.0);
            volumes = _volumes;
            if (!_mapIsWritten) {
                map.emplace(total);
                for (std::size_t channel = 0; channel < total; ++channel)
                    (*map)[channel] = std::int64_t(channel);
            }
        }
        storeProperty({graph::MixerVolumes, kGraphInputScope, 0}, Value(*volumes));
        if (map)
            storeProperty({graph::ChannelMap}, Value(*map));
    }

    /// The input's sound after its volumes and channel maps, with the meters updated.
    AudioFrames shape(std::uint32_t input, const AudioFrames& frames)
    {
        std::size_t first = firstChannelOf(input);
        std::size_t channels = std::size_t(std::max(1, frames.channelCount));
        auto heard = property({graph::ChannelMap}).as<std::vector<std::int64_t>>();
        std::vector<float> gains(channels, 1.0f);
        {
            std::lock_guard lock(_lock);
            for (std::size_t channel = 0; channel < channels; ++channel) {
                if (first + channel < _volumes.size())
                    gains[channel] = float(_volumes[first + channel]);
                if (_mapIsWritten && heard && !std::ranges::count(*heard, std::int64_t(first + channel)))
                    gains[channel] = 0;
            }
        }
        AudioFrames loud = frames;
        for (std::size_t at = 0; at < loud.samples.size(); ++at)
            loud.samples[at] *= gains[at % channels];
        auto peaks = peakLevels(loud), powers = powerLevels(loud);
        std::vector<double> allPeaks, allPowers;
        {
            std::lock_guard lock(_lock);
            for (std::size_t channel = 0; channel < peaks.size() && first + channel < _peaks.size(); ++channel)
                _peaks[first + channel] = decibels(peaks[channel]);
            for (std::size_t channel = 0; channel < powers.size() && first + channel < _powers.size(); ++channel)
                _powers[first + channel] = decibels(powers[channel]);
            allPeaks = _peaks;
            allPowers = _powers;
        }
        storeProperty({graph::MixerPeakHoldLevels, kGraphInputScope, 0}, Value(allPeaks));
        storeProperty({graph::MixerAveragePowerLevels, kGraphInputScope, 0}, Value(allPowers));

        auto map = property({graph::ChannelMap, kGraphInputScope, input}).as<std::vector<std::int64_t>>();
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

    std::mutex _offering;
    std::mutex _lock;
    std::map<std::uint32_t, std::deque<float>> _pending;
    /// Over all inputs' channels.
    std::size_t _channelCount = 0;
    std::vector<double> _volumes, _peaks, _powers;
    bool _mapIsWritten = false;
    std::uint32_t _inputsSeen = 0;
};

} // namespace

std::shared_ptr<MediaUnit> makeMixerUnit() { return std::make_shared<MixerUnit>(); }

} // namespace lumavex
