/*
 * Converts between a demuxed stream's own time base and ticks of one chosen scale, counted from
 * the movie's origin. The constructor settles scale, beat, origin and start, and the other methods
 * only read them. Times coming in are scaled, shifted and put back on the beat; timestamp() goes
 * the other way and doesn't undo that last step.
 */
#include <lumavex/platform/container/StreamClock.h>

#include <lumavex/platform/container/Demuxer.h>

#include <numeric>

namespace lumavex {
namespace {

constexpr std::int64_t finestTimescale = 1'200'000;
/// Leaves room for sums of times.
constexpr std::int64_t latestTime = 1ll << 52;
constexpr int milliseconds = 1000;
/// Every Opus packet is a multiple of this many frames.
constexpr int shortestOpusPacket = 120;

} // namespace

StreamClock::StreamClock(const AVStream& stream, std::int64_t origin)
    : _baseNumerator(stream.time_base.num)
    , _baseDenominator(stream.time_base.den)
    , _timescale(std::int32_t(std::clamp<std::int64_t>(_baseDenominator, 1, finestTimescale)))
{
    const AVCodecParameters& codec = *stream.codecpar;
    bool isRounded = _baseNumerator == 1 && _baseDenominator == milliseconds;
    if (codec.codec_type == AVMEDIA_TYPE_AUDIO) {
        _timescale = codec.sample_rate;
        if (isRounded)
            _beat = codec.codec_id == AV_CODEC_ID_OPUS ? shortestOpusPacket : std::max(codec.frame_size, 0);
    } else if (auto [frames, seconds] = stream.r_frame_rate;
        codec.codec_type == AVMEDIA_TYPE_VIDEO && frames > 0 && seconds > 0) {
        // At 30 frames a second and a base of 1/1000 the scale becomes 3000 and the beat 100.
        // Frame 2, stamped 67, scales to 201 and is put back to 200, which is 2/30.
        if (std::int64_t common = std::lcm<std::int64_t>(frames, _timescale); common <= finestTimescale) {
            _timescale = std::int32_t(common);
            _beat = isRounded ? common / frames * seconds : 0;
        }
    }
    _origin = std::clamp(av_rescale(origin, _timescale, AV_TIME_BASE), -latestTime, latestTime);
    if (stream.start_time != AV_NOPTS_VALUE)
        _start = scaled(stream.start_time) - _origin;
}

std::int64_t StreamClock::scaled(std::int64_t timestamp) const
{
    return std::clamp(
        av_rescale_q(timestamp, {_baseNumerator, _baseDenominator}, {1, _timescale}), -latestTime, latestTime);
}

std::int64_t StreamClock::onBeat(std::int64_t ticks) const
{
    std::int64_t nearest = _beat ? av_rescale(ticks, 1, _beat) * _beat : ticks;
    // A time more than a millisecond from the beat is taken as meant and left alone.
    return std::abs(nearest - ticks) <= _timescale / milliseconds ? nearest : ticks;
}

std::int64_t StreamClock::mediaTime(std::int64_t timestamp) const
{
    // The beat is counted from the stream's start, which needn't lie on a multiple of it.
    return _start + onBeat(scaled(timestamp) - _origin - _start);
}

std::int64_t StreamClock::mediaDuration(std::int64_t duration) const { return onBeat(scaled(duration)); }

std::int64_t StreamClock::timestamp(std::int64_t mediaTime) const
{
    std::int64_t ticks = std::clamp(mediaTime, -latestTime, latestTime) + _origin;
    return av_rescale_q(ticks, {1, _timescale}, {_baseNumerator, _baseDenominator});
}

} // namespace lumavex
