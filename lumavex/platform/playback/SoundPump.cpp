/*
 * Renders a performance block by block, writes the blocks to an output, and works out from the
 * output's latency when second 0 is heard. `run` first prepares an output and a mixer, which later
 * runs reuse where they fit, and then feeds them; a full output makes `write` wait, which sets the
 * pace. Settings and recent blocks are shared with other threads under `_mutex`. The output,
 * device and mixer belong to the running thread and aren't locked.
 */
#include <lumavex/platform/playback/SoundPump.h>

#include <lumavex/platform/playback/Timeline.h>
#include <lumavex/platform/playback/VirtualSoundOutput.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

constexpr double blockSeconds = 0.045;
// About 0.18 seconds of sound.
constexpr int blocksBetweenMeasurements = 4;
/// Enough to reach back to what is being heard, on a slow device too.
constexpr std::size_t mostRecentBlocks = 24;
/// An output that won't say where it is after this much sound is taken to have just begun.
constexpr double mostUnmeasuredSeconds = 1;
/// How much of a download must be there before playing starts or goes on.
constexpr double secondsLoadedAhead = 1;

/// Reads a track's samples in `range`, which waits for them. A failure is met again when they are played.
void load(const Track& track, TLTimeRange range)
{
    for (const PlacedEdit& edit : track.edits.slice(range).edits()) {
        if (edit.isEmpty())
            continue;
        auto cursor = edit.media->cursor();
        cursor->seek(edit.mediaRange.start);
        // Asking for the data is what fetches it; the bytes themselves are dropped. The loop ends
        // at the range's end or at the first sample that can't be read.
        for (auto sample = cursor->next(); sample && edit.media->time(sample->decodeTime) < edit.mediaRange.end();)
            sample = cursor->data() ? cursor->next() : std::nullopt;
    }
}

void loadOpening(const Performance& performance)
{
    Course::Lap lap = performance.course.lap(0);
    TLTime reach = lap.timeAt(secondsLoadedAhead);
    for (Tetrakind type : {kTLMediaType_Audio, kTLMediaType_Video}) {
        // Played backwards, the reach lies before the start, so the two are put in order.
        for (const Track* track : presentedTracks(*performance.movie, type))
            load(*track, TLTimeRange::between(std::min(lap.from, reach), std::max(lap.from, reach)));
    }
}

} // namespace

SoundPump::SoundPump(SoundOutput::Maker makeOutput)
    : _makeOutput(std::move(makeOutput))
{
}

std::shared_ptr<ZKError> SoundPump::run(const Job& job)
{
    if (job.replaced.stop_requested())
        return nullptr;
    Performance& performance = *job.performance;
    ByteSource::Cancellation untilReplaced(job.replaced);
    auto format = performance.showsEveryFrame ? std::nullopt : AudioMixer::naturalFormat(*performance.movie);
    // The output is opened before waiting for the picture, so that this delay doesn't come after
    // it.
    if (format)
        prepare(job, format->sampleRate);
    if (!performance.waitForFirstPicture(job.replaced))
        return nullptr;
    if (performance.isRemote)
        loadOpening(performance);

    std::shared_ptr<ZKError> error;
    if (format)
        feed(job, &error);
    performance.setReadyUntil(Performance::Part::Sound, Performance::finished);
    // Without sound, or when the sound ended before a measurement succeeded, the performance
    // begins now.
    if (!error && !performance.origin())
        job.didMeasureOrigin(currentHostTime());
    return error;
}

/// A device that has gone gives way to the default one, and that to the host clock.
void SoundPump::prepare(const Job& job, int sampleRate)
{
    if (!_output || _device != job.device || _output->format().sampleRate != sampleRate) {
        _output = _makeOutput(job.device, sampleRate, job.replaced);
        _device = _output ? std::optional(job.device) : std::nullopt;
    }
    if (!_output && !job.device.empty())
        _output = _makeOutput({}, sampleRate, job.replaced);
    if (!_output)
        _output = std::make_unique<VirtualSoundOutput>(SoundFormat {sampleRate});

    if (_mixer && _mixer->format() == _output->format())
        _mixer->setComposition(*job.performance->movie);
    else
        _mixer.emplace(*job.performance->movie, _output->format());
}

void SoundPump::feed(const Job& job, std::shared_ptr<ZKError>* error)
{
    Performance& performance = *job.performance;
    std::int64_t writtenCount = 0;
    // The condition makes a new block each time round, so the one moved below is never seen again.
    // NOLINTNEXTLINE(bugprone-use-after-move)
    for (int untilMeasurement = 0; auto block = render(performance.course, writtenCount, error);) {
        // A failure without a stop means that the device is lost. Forgetting it makes the code
        // below drop the output, and the next run opens a new one.
        if (!_output->write(block->samples, job.replaced)) {
            if (!job.replaced.stop_requested())
                _device.reset();
            break;
        }
        writtenCount += std::int64_t(block->frameCount());
        double writtenSeconds = double(writtenCount) / block->sampleRate;
        performance.setReadyUntil(Performance::Part::Sound, writtenSeconds);
        // Starts at 0, so the first block is measured at once. A failed measurement is repeated
        // after the next block, a successful one after four.
        if (--untilMeasurement <= 0 && measureOrigin(job, writtenSeconds))
            untilMeasurement = blocksBetweenMeasurements;

        std::scoped_lock lock(_mutex);
        _recentBlocks.push_back(*std::move(block));
        if (_recentBlocks.size() > mostRecentBlocks)
            _recentBlocks.pop_front();
    }
    // A real device stays open, silenced, for the next run.
    if (_device)
        _output->silence();
    else
        _output = nullptr;
    std::scoped_lock lock(_mutex);
    _recentBlocks.clear();
}

/// Silence follows the last lap, which keeps the device's clock going until all has been heard.
std::optional<AudioFrames> SoundPump::render(
    const Course& course, std::int64_t firstFrame, std::shared_ptr<ZKError>* error)
{
    const auto [sampleRate, channelCount] = _mixer->format();
    const auto frameCount = std::int64_t(blockSeconds * sampleRate);
    AudioFrames block {
        std::vector<float>(frameCount * channelCount), channelCount, sampleRate, TLTimeMake(firstFrame, sampleRate)};
    // Read once for each block, so a change is heard from the next block on.
    _mixer->setSettings(settings());
    for (std::int64_t done = 0; done < frameCount;) {
        const auto frame = double(firstFrame + done);
        // Half a frame is added so that rounding can't pick the lap that ends at this very frame.
        // At 48000 Hz, frame 96000 belongs to the lap after one that ends at 2 seconds.
        Course::Lap lap = course.lapAt((frame + 0.5) / sampleRate);
        auto count
            = std::min(saturatingCast<std::int64_t>(std::round(lap.ends() * sampleRate - frame)), frameCount - done);
        // The rest of the block keeps its initial zeros. A finished course still gives whole
        // blocks; only an error gives none.
        if (count <= 0 && !course.repeats())
            break;
        // A repeated lap may be shorter than a frame, and the loop must still advance.
        count = std::max<std::int64_t>(count, 1);
        auto samples = std::span(block.samples).subspan(done * channelCount, count * channelCount);
        if (!_mixer->render(lap.timeAt(frame / sampleRate), lap.rate, samples, error))
            return std::nullopt;
        done += count;
    }
    return block;
}

bool SoundPump::measureOrigin(const Job& job, double writtenSeconds)
{
    auto latency = _output->latency(job.replaced);
    // The guess is that a full buffer lies ahead. It is made only while there is no origin, so
    // that it can't displace a measured one.
    if (!latency && writtenSeconds > mostUnmeasuredSeconds && !job.performance->origin())
        latency = {SoundOutput::bufferSeconds, currentHostTime()};
    if (!latency)
        return false;
    // With 0.9 seconds written and a latency of 0.15, the end is heard 0.15 seconds after the
    // measurement, so the origin lies 0.75 before it.
    job.didMeasureOrigin(
        latency->measuredAt + hostTicksFromSeconds(latency->seconds) - hostTicksFromSeconds(writtenSeconds));
    return true;
}

SoundSettings SoundPump::settings() const
{
    std::scoped_lock lock(_mutex);
    return _settings;
}

void SoundPump::setSettings(const SoundSettings& settings)
{
    std::scoped_lock lock(_mutex);
    _settings = settings;
}

AudioFrames SoundPump::soundAt(double seconds) const
{
    std::scoped_lock lock(_mutex);
    // Blocks are in order of time, so the first that ends later is the right one. A moment before
    // the oldest block gets that block, one past the newest gets nothing.
    auto found = std::ranges::find_if(
        _recentBlocks, [&](const AudioFrames& block) { return seconds < block.time.seconds() + blockSeconds; });
    return found == _recentBlocks.end() ? AudioFrames {} : *found;
}

} // namespace lumavex
