/*
 * Finds the frame for a moment by keeping a window of decoded frames, sorted by time, and sending
 * samples until the window reaches past that moment. A request first settles whether to read on or
 * to seek, then decodes, then looks the frame up. `_wantedFrom` says from where the window is
 * complete, `_latestSent` and `_isAtEnd` how far the stream was read, so they must change along
 * with the frames.
 */
#include <lumavex/platform/playback/MediaFrameReader.h>

#include <lumavex/platform/playback/DecodingDamage.h>

#include <algorithm>

namespace lumavex {
namespace {

/// Going back keeps as many frames as fit in this, at 12 bits a pixel.
constexpr double bytesKeptGoingBack = 80e6;
constexpr double mostFramesKeptGoingBack = 120;
/// A request that is this little before the last one is taken for a step, which others will follow.
constexpr TLTime longestStep = TLTimeMake(1, 8);
/// A stream that gives no picture for this many samples is taken to have none.
constexpr int mostFruitlessSamples = 600;

} // namespace

MediaFrameReader::MediaFrameReader(MediaRef media, VideoDecoder::Purpose purpose)
    : _media(std::move(media))
    , _purpose(purpose)
    , _cursor(_media->cursor())
{
}

std::optional<MediaFrameReader::Frame> MediaFrameReader::frameAt(TLTime time, std::shared_ptr<ZKError>* error)
{
    return read(time, time < _lastAsked && _lastAsked - time <= longestStep, error);
}

std::optional<MediaFrameReader::Frame> MediaFrameReader::frameBefore(TLTime time, std::shared_ptr<ZKError>* error)
{
    // Rounding up before taking one tick away gives the last tick before `time`, even when it
    // falls between ticks: 1000.3 becomes 1001, then 1000.
    return read(_media->time(time.ticks(_media->timescale(), TLTimeRounding::Up) - 1), true, error);
}

std::optional<MediaFrameReader::Frame> MediaFrameReader::read(
    TLTime time, bool isGoingBack, std::shared_ptr<ZKError>* error)
{
    if (time < _wantedFrom || (time > _latestSent && !_isAtEnd))
        aimAt(time, isGoingBack);
    if (!decodePast(time, error))
        return std::nullopt;
    if (std::exchange(_lastAsked, time) < time && !isGoingBack)
        dropFramesBefore(time);

    // The search skips the first frame, so `next[-1]` exists even when all frames lie after
    // `time`. With frames at 0, 40 and 80, a request for 50 finds 80 and shows 40. The start isn't
    // put before `_wantedFrom`, as frames before that may have been skipped.
    auto next = std::ranges::upper_bound(_frames.begin() + 1, _frames.end(), time, {}, &VideoFrame::time);
    const VideoFrame& shown = next[-1];
    return Frame {shown.pixels, shown.time <= time ? std::max(shown.time, _wantedFrom) : _wantedFrom,
        next == _frames.end() ? kTLTimePositiveInfinity : next->time};
}

void MediaFrameReader::aimAt(TLTime time, bool isGoingBack)
{
    TLTime keyTime = _media->syncTimeAtOrBefore(time).value_or(kTLTimeNegativeInfinity);
    // With samples sent up to 3 s, a request for 10 s seeks if the last key frame before it is at
    // 8 s, but decodes on if that is at 2 s.
    if (time < _wantedFrom || keyTime > _latestSent || _cursor->error())
        restartAt(time);

    TLTime earliest = isGoingBack ? std::max(keyTime, time - spanKeptGoingBack()) : time;
    // Samples before this frame's start are then decoded as references alone. The bound is raised
    // and not lowered, since earlier frames may be gone.
    auto frame = _media->frameAt(earliest);
    if (frame && frame->start <= earliest)
        _wantedFrom = std::max(_wantedFrom, frame->start);
}

void MediaFrameReader::restartAt(TLTime time)
{
    _frames.clear();
    _cursor->seek(time);
    if (_decoder)
        _decoder->reset();
    _wantedFrom = _latestSent = kTLTimeNegativeInfinity;
    _isAtEnd = false;
}

/// Until the frame after the one at `time` is there, which tells how long that one lasts.
bool MediaFrameReader::decodePast(TLTime time, std::shared_ptr<ZKError>* error)
{
    int fruitlessCount = 0;
    // One frame isn't enough even if it lies after `time`: another must follow to tell when it
    // ends.
    while (!_isAtEnd && (_frames.size() < 2 || _frames.back().time <= time)) {
        // Cancelling leaves the window as it is for a later request, unlike the failures below,
        // which make `_wantedFrom` invalid.
        if (ByteSource::Cancellation::current().stop_requested())
            return failWith(error, ZKError::errorWithStatus(errCancelled, "Decoding was cancelled."));
        if (!decodeNextSample(error)) {
            _wantedFrom = kTLTimeInvalid;
            return false;
        }
        if (_frames.empty() && _latestSent > time && ++fruitlessCount > mostFruitlessSamples)
            break;
    }
    if (!_frames.empty())
        return true;
    _wantedFrom = kTLTimeInvalid;
    return failWith(error, ZKError::errorWithStatus(errBadMediaData, "The video has no frame that can be decoded."));
}

bool MediaFrameReader::decodeNextSample(std::shared_ptr<ZKError>* error)
{
    auto sample = _cursor->nextBuffer();
    if (_cursor->error())
        return failWith(error, _cursor->error());

    bool keepsFormat
        = sample && _decoder && (sample->format == _decoder->format() || *sample->format == *_decoder->format());
    // Pictures that the decoder still holds back must be collected before it is replaced or the
    // stream ends.
    if (_decoder && !keepsFormat) {
        _decoder->finish();
        collectFrames();
    }
    _isAtEnd = !sample;
    if (_isAtEnd)
        return true;
    if (!keepsFormat)
        _decoder = VideoDecoder::create(sample->format, _purpose, _media->reorderDepth(), error);
    if (!_decoder)
        return false;

    // Samples come in decoding order, so their times can step back: after 0, 120 and 40 the latest
    // is still 120.
    _latestSent = std::max(_latestSent, sample->presentationTime);
    bool isWanted = sample->presentationTime >= _wantedFrom;
    if (!_decoder->send(*sample, isWanted ? VideoDecoder::Need::Picture : VideoDecoder::Need::ReferenceOnly)
        && isWanted)
        DecodingDamage::report(*_media, {sample->presentationTime, sample->duration});
    collectFrames();
    return true;
}

void MediaFrameReader::collectFrames()
{
    while (auto frame = _decoder->receive()) {
        if (!frame->time.isNumeric())
            continue;
        if (frame->isDamaged && frame->time >= _wantedFrom)
            DecodingDamage::report(*_media, {frame->time, frameDuration()});
        auto place = std::ranges::lower_bound(_frames, frame->time, {}, &VideoFrame::time);
        if (place == _frames.end() || place->time != frame->time)
            _frames.insert(place, *std::move(frame));
        dropFramesBefore(_wantedFrom);
    }
}

void MediaFrameReader::dropFramesBefore(TLTime time)
{
    // Testing the second frame keeps the one that holds `time`, and the window doesn't become
    // empty.
    while (_frames.size() > 1 && _frames[1].time <= time) {
        _frames.pop_front();
        _wantedFrom = std::max(_wantedFrom, _frames.front().time);
    }
}

TLTime MediaFrameReader::frameDuration() const
{
    return TLTimeMakeWithSeconds(1 / std::max(_media->nominalFrameRate(), 1.0), _media->timescale());
}

TLTime MediaFrameReader::spanKeptGoingBack() const
{
    DWSize size = _media->format()->encodedSize();
    // A picture of 1920 by 1080 takes 3,110,400 bytes, so about 25 fit, or some 0.86 s at 30
    // frames a second.
    double count
        = std::min(bytesKeptGoingBack / (std::max(size.width * size.height, 1.0) * 1.5), mostFramesKeptGoingBack);
    return TLTimeMakeWithSeconds(count / std::max(_media->nominalFrameRate(), 1.0), _media->timescale());
}

} // namespace lumavex
