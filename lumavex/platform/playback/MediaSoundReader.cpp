/*
 * Serves any stretch of a media's sound by decoding packets into runs of converted samples,
 * numbered in frames of the wanted format, and copying the parts that overlap the request. A read
 * first decides whether to seek, then decodes until `_decodedEnd` reaches the end of the stretch,
 * then drops runs that lie far behind. `_keptFrom` marks where the runs begin to be complete;
 * clearing it makes the next read start over.
 */
#include <lumavex/platform/playback/MediaSoundReader.h>

#include <lumavex/platform/playback/DecodingDamage.h>

#include <algorithm>

namespace lumavex {
namespace {

/// Codecs need what comes before a packet to decode it properly.
constexpr double leadInSeconds = 0.25;
/// How much is kept behind the reader, and how far ahead it decodes rather than seeks.
constexpr double nearSeconds = 1;
/// Some containers round their packets' times. Packets that are this near to meeting do meet.
constexpr double jitterSeconds = 0.01;
/// Longer than any codec's delay: samples that give no sound for this long are damaged.
constexpr TLTime longestSilentDecoding = TLTimeMake(1, 2);

} // namespace

MediaSoundReader::MediaSoundReader(MediaRef media, SoundFormat format)
    : _media(std::move(media))
    , _format(format)
    , _cursor(_media->cursor())
    , _converter(format.sampleRate, format.channelCount)
{
}

bool MediaSoundReader::read(std::int64_t first, std::span<float> samples, std::shared_ptr<ZKError>* error)
{
    const int channelCount = _format.channelCount;
    const std::int64_t end = first + std::ssize(samples) / channelCount;
    const std::int64_t near = framesIn(nearSeconds);
    // A small step back restarts a second early, so that further steps back find their sound kept.
    // At 48 kHz, with sound kept from 96000, a read at 91200 restarts at 43200, but one at 10000
    // restarts right there.
    if (_keptFrom && first < *_keptFrom)
        restartAt(first + near > *_keptFrom ? first - near : first);
    else if (!_keptFrom || (!_isAtEnd && first > _decodedEnd.value_or(*_keptFrom) + near))
        restartAt(first);

    // An empty `_decodedEnd` compares as less than any number, so decoding goes on until there is
    // some sound or the media ends.
    while (!_isAtEnd && _decodedEnd < end) {
        if (!decodeNextSample(error)) {
            _keptFrom.reset();
            return false;
        }
    }
    for (; !_runs.empty() && _runs.front().end < first - near; _runs.pop_front())
        _keptFrom = std::max(*_keptFrom, _runs.front().end);

    // Gaps between runs stay silent because nothing is copied over these zeros.
    std::ranges::fill(samples, 0.0f);
    for (const Run& run : _runs) {
        std::int64_t from = std::max(first, run.first);
        if (std::int64_t count = std::min(end, run.end) - from; count > 0)
            std::copy_n(&run.samples[(from - run.first) * channelCount], count * channelCount,
                &samples[(from - first) * channelCount]);
    }
    return true;
}

void MediaSoundReader::restartAt(std::int64_t first)
{
    // The lead-in is decoded but not kept: `append` drops what ends at or before `_keptFrom`,
    // which is set to `first` and not to the place of the seek.
    _cursor->seek(TLTimeMake(first - framesIn(leadInSeconds), _format.sampleRate));
    // Some decoders carry state through a reset, and the same stretch should always sound the same.
    _decoder = nullptr;
    std::ignore = _converter.finish();
    _runs.clear();
    _keptFrom = first;
    _decodedEnd.reset();
    _silentFrom.reset();
    _isAtEnd = false;
}

bool MediaSoundReader::decodeNextSample(std::shared_ptr<ZKError>* error)
{
    auto sample = _cursor->nextBuffer();
    if (_cursor->error())
        return failWith(error, _cursor->error());

    bool keepsFormat = sample && _decoder && sample->format == _decoder->format();
    // The decoder is emptied first, since its last sound still has to go through the converter
    // before that is finished too.
    if (_decoder && !keepsFormat) {
        _decoder->finish();
        collectRuns();
        append(_converter.finish());
    }
    _isAtEnd = !sample;
    if (_isAtEnd)
        return true;
    if (!keepsFormat)
        _decoder = AudioDecoder::create(sample->format, error);
    if (!_decoder)
        return false;
    const TLTimeRange range {sample->presentationTime, sample->duration};
    if (!_decoder->send(*sample))
        DecodingDamage::report(*_media, range);
    // Codecs may take in some samples before they give sound, so silence counts as damage once it
    // has lasted over half a second.
    if (collectRuns()) {
        _silentFrom.reset();
    } else if (range.start.isNumeric()) {
        _silentFrom = _silentFrom.value_or(range.start);
        if (range.end() - *_silentFrom > longestSilentDecoding)
            DecodingDamage::report(*_media, TLTimeRange::between(*_silentFrom, range.end()));
    }
    return true;
}

bool MediaSoundReader::collectRuns()
{
    bool hasGiven = false;
    while (auto frames = _decoder->receive()) {
        hasGiven = hasGiven || !frames->samples.empty();
        append(_converter.convert(*std::move(frames)));
    }
    return hasGiven;
}

void MediaSoundReader::append(AudioFrames frames)
{
    if (frames.samples.empty())
        return;
    // Keeps the sum with the frame count below from overflowing.
    constexpr std::int64_t farthest = std::int64_t(1) << 60;
    std::int64_t first = std::clamp(frames.time.ticks(_format.sampleRate), -farthest, farthest);
    // At 48 kHz a packet within 480 frames of the last one's end is moved to meet it, so rounded
    // times leave no short gaps or overlaps.
    if (_decodedEnd && (!frames.time.isNumeric() || std::abs(first - *_decodedEnd) <= framesIn(jitterSeconds)))
        first = *_decodedEnd;
    _decodedEnd = first + std::int64_t(frames.frameCount());
    if (_decodedEnd > _keptFrom)
        _runs.push_back({first, *_decodedEnd, std::move(frames.samples)});
}

} // namespace lumavex
