/*
 * Mixes the sound tracks of a movie into interleaved float samples. Each render clears the mix,
 * cuts every track's share of it into stretches that lie in one edit, and adds each stretch after
 * it has gone through the track's speed changer. The sum is then routed to the output's channels,
 * and the effects come last. The channel count of the mix follows from both the movie and the
 * settings, so it is chosen anew whenever either of them changes.
 */
#include <lumavex/platform/playback/AudioMixer.h>

#include <lumavex/platform/playback/RecentReaders.h>
#include <lumavex/platform/playback/SoundEffects.h>
#include <lumavex/platform/playback/SpeedChanger.h>
#include <lumavex/platform/playback/Timeline.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace lumavex {
namespace {

constexpr double fastestSpeed = 16;
constexpr float mostSemitones = 24;
constexpr int lowestSampleRate = 8000;
constexpr int highestSampleRate = 192000;
constexpr int mostChannels = 32;

/// The edit that a track is in at `time`. Before and after the track there is a long empty one.
PlacedEdit editAround(const Track& track, TLTime time)
{
    // 2^30 seconds, about 34 years. Before the movie the empty edit starts that far back and so
    // ends at zero; after it, it starts at the track's end. Callers thus get an edge to work
    // towards at any time.
    constexpr TLTime ages = TLTimeMake(1 << 30, 1);
    return track.edits.editAt(time).value_or(
        PlacedEdit {Edit::empty(ages), time < kTLTimeZero ? -ages : track.duration()});
}

} // namespace

struct AudioMixer::State {
    struct Voice {
        Track track;
        RecentReaders<MediaSoundReader> readers;
        SpeedChanger changer;
    };

    // Declared first, because the effects and the mix format are initialised from it.
    const SoundFormat format;
    SoundEffects effects {format};
    SoundSettings settings;
    std::map<TrackID, Voice> voices;
    int movieChannelCount = 2;
    /// In which the tracks are mixed: the output's, unless a channel map takes the movie's own to that.
    SoundFormat mixFormat = format;
    // Scratch for one stretch of one track, which is then added to the mix. Both buffers are
    // interleaved in the mix format.
    std::vector<float> part;
    std::vector<float> mix;

    void chooseMixFormat()
    {
        // A channel map picks from the movie's own channels, so they have to stay apart until the
        // routing.
        int channelCount = settings.channelMap.empty() ? format.channelCount : movieChannelCount;
        if (std::exchange(mixFormat.channelCount, channelCount) == channelCount)
            return;
        // Readers and speed changers were set up for the old channel count, so each voice starts
        // afresh with just its track.
        for (auto& [id, voice] : voices)
            voice = {voice.track};
    }

    /// Adds what one edit presents from `time` to `samples`.
    bool addEdit(Voice& voice, const PlacedEdit& edit, TLTime time, double rate, std::span<float> samples,
        std::shared_ptr<ZKError>* error)
    {
        // Rates multiply: an edit at rate 0.5 in a movie at rate 2 runs at speed 1. An empty edit
        // gets speed 0, which the next check turns into silence.
        double speed = edit.isEmpty() ? 0 : rate * edit.rate();
        // Written as a negation so that a speed that isn't a number also ends here. Adding nothing
        // counts as success.
        if (!(std::abs(speed) >= 1 / fastestSpeed && std::abs(speed) <= fastestSpeed))
            return true;
        // Semitones become a factor of frequency: 12 give 2, and the limits of 24 either way give
        // 4 and 0.25.
        double shift = std::exp2(std::fmax(std::fmin(settings.pitchShift, mostSemitones), -mostSemitones) / 12.0);
        // Going backwards, the first frame heard is the one that ends at the time.
        double position = edit.toMediaTime(time).seconds() * format.sampleRate - (speed < 0 ? 1 : 0);
        // Below 2^50 a double can still tell eighths of a frame apart, so fractional positions
        // keep their meaning.
        if (constexpr double farthest = 0x1p50; !(std::abs(position) < farthest))
            return true;

        part.resize(samples.size());
        // Without keeping the pitch it follows the speed, as on a tape: speed 2 sounds an octave
        // higher. The speed's sign is dropped, as it just gives the direction.
        SpeedChanger::Motion motion {position, speed, settings.keepsPitch ? shift : shift * std::abs(speed)};
        if (!voice.changer.render(voice.readers.readerOf(edit.media, mixFormat), motion, part, error))
            return false;
        for (int channel = 0; channel < mixFormat.channelCount; ++channel) {
            float gain = std::max(voice.track.volume, 0.0f)
                * balanceGain(voice.track.balance, channel, mixFormat.channelCount);
            for (std::size_t index = channel; index < samples.size(); index += mixFormat.channelCount)
                samples[index] += gain * part[index];
        }
        return true;
    }

    /// A frame of sound belongs to the edit that its middle is in.
    bool addTrack(Voice& voice, TLTime start, double rate, std::shared_ptr<ZKError>* error)
    {
        const std::size_t channelCount = mixFormat.channelCount;
        const std::size_t frameCount = mix.size() / channelCount;
        // Counts in half frames, so that 2 * n is the start of frame n and 2 * n + 1 its middle.
        // At 48000 Hz the first middle is 1/96000 of a second on.
        auto timeAfter = [&](std::size_t halfFrames) {
            return start + TLTimeMultiplyByFloat(TLTimeMake(std::int64_t(halfFrames), 2 * format.sampleRate), rate);
        };
        for (std::size_t done = 0; done < frameCount;) {
            PlacedEdit edit = editAround(voice.track, timeAfter(2 * done + 1));
            // Counted from the start of the buffer, not from `done`. With an edge half a second
            // ahead, rate 2 and 48000 Hz it is 0.5 / 2 * 48000 = 12000. Backwards, the distance
            // and the rate are both negative, so the count is positive again.
            double framesToEdge = ((rate > 0 ? edit.end() : edit.start) - start).seconds() / rate * format.sampleRate;
            // At least one frame is taken, or an edge that rounds to `done` would keep the loop
            // from ending.
            auto end = std::clamp(saturatingCast<std::size_t>(std::round(framesToEdge)), done + 1, frameCount);
            auto samples = std::span(mix).subspan(done * channelCount, (end - done) * channelCount);
            if (!addEdit(voice, edit, timeAfter(2 * done), rate, samples, error))
                return false;
            done = end;
        }
        return true;
    }

    void route(std::span<float> samples) const
    {
        const auto& map = settings.channelMap;
        if (map.empty()) {
            std::ranges::copy(mix, samples.begin());
            return;
        }
        // With 2 output and 6 mixed channels, index 5 is channel 1 of frame 2; if the map sends
        // that to source 0, it reads mix[2 * 6 + 0].
        for (std::size_t index = 0; index < samples.size(); ++index) {
            std::size_t channel = index % format.channelCount;
            int source = channel < map.size() ? map[channel] : SoundSettings::silentChannel;
            samples[index] = source < mixFormat.channelCount
                ? mix[index / format.channelCount * mixFormat.channelCount + source]
                : 0;
        }
    }
};

AudioMixer::AudioMixer(const Composition& movie, SoundFormat format)
    : _state(new State {format})
{
    setComposition(movie);
}

AudioMixer::~AudioMixer() = default;

std::optional<SoundFormat> AudioMixer::naturalFormat(const Composition& movie)
{
    auto tracks = presentedTracks(movie, kTLMediaType_Audio);
    if (tracks.empty())
        return std::nullopt;
    double sampleRate = lowestSampleRate;
    std::uint32_t channelCount = 1;
    for (const Track* track : tracks) {
        for (const MediaRef& media : track->allMedia()) {
            for (const auto& [format, source] : media->storage()) {
                sampleRate = std::max(sampleRate, format->audio.stream.mSampleRate);
                channelCount = std::max(channelCount, format->audio.stream.mChannelsPerFrame);
            }
        }
    }
    return SoundFormat {int(std::min<double>(std::round(sampleRate), highestSampleRate)),
        int(std::min<std::uint32_t>(channelCount, mostChannels))};
}

SoundFormat AudioMixer::format() const { return _state->format; }

void AudioMixer::setComposition(const Composition& movie)
{
    _state->effects.reset();
    auto old = std::exchange(_state->voices, {});
    for (const Track* track : presentedTracks(movie, kTLMediaType_Audio)) {
        // A track that is still there brings its readers along under its ID. For a new one the
        // extracted node is empty, the insertion does nothing, and the next line makes the voice.
        _state->voices.insert(old.extract(track->id));
        _state->voices[track->id].track = *track;
    }
    _state->movieChannelCount = std::max(naturalFormat(movie).value_or(SoundFormat {}).channelCount, 2);
    // Comes after the voices and the movie's channel count are set, since it reads the count and
    // may reset the voices.
    _state->chooseMixFormat();
}

void AudioMixer::setSettings(const SoundSettings& settings)
{
    _state->settings = settings;
    _state->chooseMixFormat();
}

bool AudioMixer::render(TLTime start, double rate, std::span<float> samples, std::shared_ptr<ZKError>* error)
{
    State& state = *_state;
    if (!start.isNumeric() || !std::isfinite(rate))
        return failWith(error, ZKError::errorWithStatus(errInvalidTime, "The time or the rate is not a number."));
    const std::size_t frameCount = samples.size() / state.format.channelCount;
    samples = samples.first(frameCount * state.format.channelCount);
    state.mix.assign(frameCount * state.mixFormat.channelCount, 0);
    for (auto& [id, voice] : state.voices) {
        // At rate 0 the mix stays silent, and addTrack, which divides by the rate, isn't called. A
        // failure returns before the routing, so `samples` is left unwritten.
        if (rate != 0 && !state.addTrack(voice, start, rate, error))
            return false;
    }
    state.route(samples);
    state.effects.apply(state.settings, samples);
    return true;
}

} // namespace lumavex
