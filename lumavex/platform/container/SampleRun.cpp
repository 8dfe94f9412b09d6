#include <lumavex/platform/container/SampleRun.h>

#include <lumavex/platform/container/SampleDescription.h>

namespace lumavex {
namespace {

/// The size of a frame, if the media is sound that can be cut between any two ticks; else 0.
std::uint32_t soundFrameSize(const Media& media)
{
    auto packing = SoundPacking::of(*media.format());
    bool isCuttable = packing && packing->frames == 1 && media.storage().size() == 1
        && media.format()->audio.stream.mSampleRate == media.timescale();
    return isCuttable ? packing->bytes : 0;
}

/// Compressed sound is right only once its decoder has had the packets just before.
TLTime preRollOf(const Media& media)
{
    constexpr std::int64_t frames = 4096;
    if (media.type() != kTLMediaType_Audio || soundFrameSize(media))
        return kTLTimeZero;
    auto rate = saturatingCast<std::int32_t>(media.format()->audio.stream.mSampleRate);
    return TLTimeConvertScale(TLTimeMake(frames, std::max(rate, 8000)), media.timescale());
}

/// How many samples after the range must be seen to know that none of it is still to come.
std::size_t lookAheadOf(const Media& media)
{
    return media.type() == kTLMediaType_Video ? Media::deepestReordering + 1
        : media.type() == kTLMediaType_Audio  ? 3
                                              : 1;
}

void closeUpSound(std::vector<Sample>& samples, std::uint32_t frameSize)
{
    std::int64_t time = samples.front().presentationTime();
    for (Sample& sample : samples) {
        sample.duration = sample.size / frameSize;
        sample.decodeTime = std::exchange(time, time + sample.duration);
        sample.presentationOffset = 0;
    }
}

void trim(SampleRun& run, std::int64_t start, std::int64_t end, std::uint32_t bytesPerTick)
{
    auto shorten = [&](Sample& sample, std::int64_t excess) {
        std::uint32_t ticks = excess > 0 && excess < sample.duration ? std::uint32_t(excess) : 0;
        std::uint32_t bytes = saturatingCast<std::uint32_t>(std::uint64_t(ticks) * bytesPerTick);
        sample.duration -= ticks;
        sample.size -= std::min(bytes, sample.size);
        return ticks;
    };
    Sample& first = run.samples.front();
    std::uint32_t sizeBefore = first.size;
    first.decodeTime += shorten(first, start - first.presentationTime());
    run.trimmedBytes = sizeBefore - first.size;
    first.offset += run.trimmedBytes;
    shorten(run.samples.back(), run.samples.back().presentationEnd() - end);
}

} // namespace

std::optional<SampleRun> SampleRun::covering(
    const Media& media, TLTimeRange range, const Inspector& inspect, std::shared_ptr<ZKError>* error)
{
    // Outward to the ticks that cover the range, so that a picture on show for only a part of a tick at
    // either end still comes.
    std::int64_t start = range.start.ticks(media.timescale(), TLTimeRounding::Down);
    std::int64_t end = std::max(range.end().ticks(media.timescale(), TLTimeRounding::Up), start + 1);
    SampleRun run {.seekTime = media.time(start) - preRollOf(media)};
    std::int64_t seekTicks = run.seekTime.ticks(media.timescale());
    std::vector<Sample>& samples = run.samples;

    auto cursor = media.cursor();
    cursor->seek(run.seekTime);
    std::size_t needed = 0;
    std::size_t lookAhead = lookAheadOf(media);
    for (std::optional<Sample> sample; lookAhead > 0 && (sample = cursor->next());) {
        if (!inspect(*sample, *cursor))
            return failWith(error,
                cursor->error() ? cursor->error() : ZKError::errorWithStatus(errCancelled, "Saving was cancelled."));
        if (sample->isSync && sample->presentationTime() <= seekTicks) {
            run.passedOver += samples.size();
            samples.clear();
        }
        samples.push_back(*sample);
        if (sample->presentationTime() < end || sample->presentationEnd() == end)
            needed = samples.size();
        else
            --lookAhead;
    }
    if (cursor->error())
        return failWith(error, cursor->error());
    if (samples.empty())
        return run;

    std::uint32_t frameSize = soundFrameSize(media);
    if (media.demuxedStream() && frameSize)
        closeUpSound(samples, frameSize);
    else if (media.demuxedStream())
        deriveDecodeTimes(samples);

    // An encoder's padding, which the edit hides, stays with the sound. A picture stands in before its time.
    if (media.type() == kTLMediaType_Audio && !frameSize && lookAhead > 0 && needed > 0)
        needed = samples.size();
    samples.resize(media.type() == kTLMediaType_Video ? std::max<std::size_t>(needed, 1) : needed);
    run.isWholeMedia = !media.demuxedStream() && samples.size() == media.samples()->size();

    bool isText = media.type() == kTLMediaType_Text || media.type() == kTLMediaType_Subtitle;
    if (!samples.empty() && (frameSize || isText))
        trim(run, start, end, frameSize);
    return run;
}

} // namespace lumavex
