#include <lumavex/platform/container/DemuxedMedia.h>

#include <lumavex/platform/container/Demuxer.h>
#include <lumavex/platform/container/DemuxerPool.h>
#include <lumavex/platform/container/PictureOrder.h>
#include <lumavex/platform/container/SubtitlePackets.h>
#include <lumavex/platform/container/TimedText.h>

namespace lumavex {
class DemuxedMedia::Cursor final : public SampleCursor {
public:
    explicit Cursor(const DemuxedMedia& media)
        : SampleCursor(media.shared_from_this())
        , _owner(media)
        , _clock(media._clock)
    {
        restart();
    }

    ~Cursor() override { _owner._pool->giveBack(std::move(_demuxer)); }

    void seek(TLTime mediaTime) override
    {
        _error = nullptr;
        std::int64_t target = std::min(mediaTime, _owner.duration()).ticks(_clock.timescale(), TLTimeRounding::Down);
        if (!landBefore(target))
            restart();
        if (!_owner._estimates.hasUsableTimestamps)
            passOverSound(target);
    }

    std::optional<Sample> next() override
    {
        if (!_ahead)
            _ahead = read();
        // A subtitle is shown until the next sample, so the time between two is filled with a blank.
        if (_owner.type() == kTLMediaType_Subtitle && !_error) {
            std::int64_t gapEnd
                = _ahead ? _ahead->sample.presentationTime() : _owner.duration().ticks(_clock.timescale());
            if (std::int64_t gap = gapEnd - _givenUntil; gap > 0) {
                _data = sampleWithText("");
                return given({.decodeTime = _givenUntil,
                    .duration = saturatingCast<std::uint32_t>(gap),
                    .size = std::uint32_t(_data.size())});
            }
        }
        auto packet = std::exchange(_ahead, std::nullopt);
        if (!packet)
            return std::nullopt;
        _data = std::move(packet->data);
        return given(packet->sample);
    }

    std::optional<Data> data() override { return _data; }

private:
    struct Packet {
        Sample sample;
        Data data;
        bool hasOwnTime;
        /// Where the container's own packet or page is that it came in; negative if that isn't known.
        std::int64_t unitOffset;
    };

    Sample given(const Sample& sample)
    {
        _givenUntil = sample.presentationEnd();
        return sample;
    }

    void restart()
    {
        _owner._pool->giveBack(std::move(_demuxer));
        _ahead.reset();
        _pictureOrder.reset();
        _givenUntil = 0;
        _expectedTime = _clock.start();
    }

    bool borrow(DemuxerPool::Position position)
    {
        if (!_demuxer && !_error)
            _demuxer = _owner._pool->take(position, &_error);
        return !_error;
    }

    /// The container's seeking is only an aim, so it aims ever earlier until it finds a sync sample in time.
    bool landBefore(std::int64_t target)
    {
        if (target <= _clock.start() || !_owner._estimates.hasUsableTimestamps)
            return false;
        for (std::int64_t lead = 0; !land(target - lead, target); lead = lead * 4 + _clock.timescale() / 2 + 1) {
            if (_error || target - lead < _clock.start())
                return false;
        }
        return true;
    }

    /// In a broadcast-style stream, what is found first may be the tail of a packet with the next one's
    /// time, and sound data can pass for the start of a packet. The times on an Ogg page, and those of
    /// Vorbis anywhere, are sure only once what comes before has been seen.
    void passOverSuspects()
    {
        const AVFormatContext& context = _demuxer->context();
        bool isSound = _owner.type() == kTLMediaType_Audio;
        int suspectUnits = 0;
        if (std::string_view(context.iformat->name) == "ogg")
            suspectUnits = isSound ? 2 : 0;
        else if (context.iformat->flags & AVFMT_TS_DISCONT)
            suspectUnits = isSound ? 4 : 2;
        else if (context.streams[_owner._stream]->codecpar->codec_id == AV_CODEC_ID_VORBIS)
            suspectUnits = 2;

        for (std::int64_t unit = -1; suspectUnits > 0;) {
            auto packet = read();
            if (!packet)
                return;
            if (packet->unitOffset > unit) {
                unit = packet->unitOffset;
                --suspectUnits;
            }
        }
    }

    /// Never passes the last sample.
    void passOverSound(std::int64_t target)
    {
        std::int64_t end = _owner.duration().ticks(_clock.timescale());
        if (!_ahead && target > _clock.start())
            _ahead = read();
        while (_ahead && _ahead->sample.presentationEnd() <= target && _ahead->sample.presentationEnd() < end)
            _ahead = read();
    }

    bool land(std::int64_t aim, std::int64_t target)
    {
        if (!borrow(DemuxerPool::Position::Any) || !_demuxer->seek(_owner._stream, _clock.timestamp(aim)))
            return false;
        _pictureOrder.reset();
        passOverSuspects();
        while ((_ahead = read()) && _ahead->hasOwnTime) {
            if (_ahead->sample.isSync || _ahead->sample.decodeTime > target) {
                _givenUntil = _ahead->sample.presentationTime();
                return _ahead->sample.isSync && _givenUntil <= target;
            }
        }
        return false;
    }

    std::optional<Packet> read()
    {
        if (!borrow(DemuxerPool::Position::Start))
            return std::nullopt;
        PacketHandle packet = _demuxer->read(_owner._stream);
        if (!packet) {
            _error = _demuxer->failure();
            if (_error)
                _demuxer.reset();
            return std::nullopt;
        }

        const AVStream& stream = *_demuxer->context().streams[_owner._stream];
        if (!_owner._estimates.hasUsableTimestamps)
            packet->pts = packet->dts = AV_NOPTS_VALUE;
        Data data = dataOfPacket(*packet);
        if (_owner.type() == kTLMediaType_Subtitle)
            data = textSampleOfPacket(stream.codecpar->codec_id, data);
        Sample sample = timingOf(*packet, stream);
        sample.size = std::uint32_t(data.size());
        sample.isSync = _owner.type() != kTLMediaType_Video || (packet->flags & AV_PKT_FLAG_KEY);
        return Packet {
            sample, std::move(data), packet->pts != AV_NOPTS_VALUE || packet->dts != AV_NOPTS_VALUE, packet->pos};
    }

    Sample timingOf(const AVPacket& packet, const AVStream& stream)
    {
        auto timeOr = [&](std::int64_t stamp, std::int64_t otherwise) {
            return stamp == AV_NOPTS_VALUE ? otherwise : _clock.mediaTime(stamp);
        };
        auto duration = saturatingCast<std::uint32_t>(durationOf(packet, stream.codecpar));
        std::int64_t decodeTime = timeOr(packet.dts, timeOr(packet.pts, _expectedTime));
        std::int64_t presentationTime = timeOr(packet.pts, decodeTime);
        _expectedTime = decodeTime + duration;

        if (!_pictureOrder && PictureOrder::isNeededFor(_demuxer->context(), stream))
            _pictureOrder.emplace(*stream.codecpar);
        if (_pictureOrder) {
            // An AVI packet lasts one tick of its stream, and empty packets fill the rest of the frame.
            if (AVRational rate = stream.r_frame_rate; rate.num > 0)
                duration = saturatingCast<std::uint32_t>(av_rescale(_clock.timescale(), rate.den, rate.num));
            presentationTime = _pictureOrder->presentationTime(packet, decodeTime, duration);
            decodeTime -= std::int64_t(stream.codecpar->video_delay) * duration;
        } else if (stream.codecpar->video_delay > 0 && PictureOrder::keepsOnlyDecodeOrder(_demuxer->context())) {
            // The times that libavformat works out for reordered pictures begin late by the
            // decoder's delay, where the first picture is meant to be seen.
            std::int64_t delay = std::int64_t(stream.codecpar->video_delay) * duration;
            presentationTime -= delay;
            decodeTime -= delay;
        }
        decodeTime = std::min(decodeTime, presentationTime);
        return {0, decodeTime, saturatingCast<std::int32_t>(presentationTime - decodeTime), duration};
    }

    std::int64_t durationOf(const AVPacket& packet, AVCodecParameters* codec) const
    {
        if (codec->codec_type == AVMEDIA_TYPE_AUDIO && av_get_exact_bits_per_sample(codec->codec_id) > 0)
            return av_get_audio_frame_duration2(codec, packet.size);
        // Trimming the end of a stream can take a duration below zero, where it wraps.
        if (packet.duration > INT32_MAX)
            return 0;
        if (packet.duration > 0 || !(_owner.nominalFrameRate() > 0))
            return _clock.mediaDuration(packet.duration);
        return saturatingCast<std::uint32_t>(_clock.timescale() / _owner.nominalFrameRate() + 0.5);
    }

    const DemuxedMedia& _owner;
    const StreamClock& _clock;
    /// Null until a packet is needed, and then it starts at the start.
    std::unique_ptr<Demuxer> _demuxer;
    std::optional<Packet> _ahead;
    std::optional<PictureOrder> _pictureOrder;
    Data _data;
    std::int64_t _givenUntil = 0;
    std::int64_t _expectedTime = 0;
};

DemuxedMedia::DemuxedMedia(std::shared_ptr<DemuxerPool> pool, int stream, const StreamClock& clock,
    TLFormatDescriptionRef format, const Estimates& estimates)
    : Media(format->mediaType, clock.timescale(), {{format, pool->source()}})
    , _pool(std::move(pool))
    , _stream(stream)
    , _clock(clock)
    , _estimates(estimates)
{
}

/// Without an index, time is taken to be spread evenly over the bytes.
std::vector<TLTimeRange> DemuxedMedia::loadedRanges() const
{
    auto size = std::int64_t(_pool->source()->size().value_or(0));
    std::vector<TLTimeRange> ranges;
    auto timeAt = [&](std::uint64_t offset) { return TLTimeMultiplyByRatio(duration(), std::int64_t(offset), size); };
    for (ByteRange range : size > 0 ? _pool->source()->loadedRanges() : std::vector<ByteRange>())
        ranges.push_back(TLTimeRange::between(timeAt(range.offset), timeAt(range.end())));
    return ranges;
}

std::unique_ptr<SampleCursor> DemuxedMedia::cursor() const { return std::make_unique<Cursor>(*this); }

const SampleTable* DemuxedMedia::samples(std::shared_ptr<ZKError>* error) const
{
    std::lock_guard lock(_mutex);
    if (_samples)
        return &*_samples;
    std::vector<Sample> scanned;
    Cursor reader(*this);
    while (auto sample = reader.next())
        scanned.push_back(*sample);
    if (reader.error()) {
        failWith(error, reader.error());
        return nullptr;
    }
    deriveDecodeTimes(scanned);
    return &_samples.emplace(scanned);
}

} // namespace lumavex
