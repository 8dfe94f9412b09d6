#include <lumavex/platform/playback/VideoReader.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/playback/FrameComposer.h>
#include <lumavex/platform/playback/MediaFrameReader.h>
#include <lumavex/platform/playback/RecentReaders.h>

#include <cmath>
#include <list>
#include <map>

namespace lumavex {
namespace {

enum class Side { At, Before };

std::shared_ptr<ZKError> outOfMemory()
{
    return ZKError::errorWithStatus(errOutOfMemory, "A picture of this size can't be made.");
}

/// Each thread sets up a scaler of its own, one after another, which for a 1080p picture costs a
/// quarter of what it saves, so a few do best.
constexpr unsigned stillConversionThreads = 4;

/// Every picture that is seen at once is held until they are all drawn, and each track that is seen
/// keeps a decoder.
constexpr std::size_t mostPicturesAtOnce = 6;

std::shared_ptr<ZKError> tooManyPictures()
{
    return ZKError::errorWithStatus(errOutOfMemory,
        "The movie shows more than " + std::to_string(mostPicturesAtOnce) + " pictures at once, which is too many.");
}

/// Whether any of the track's media has a sample to show, through its edits or, in media that lasts no
/// time, without them.
bool holdsAnyPicture(const Track& track)
{
    auto hasSamples = [](const MediaRef& media) { return media && media->frameAt(kTLTimeZero).has_value(); };
    return track.edits.empty() ? hasSamples(track.media) : std::ranges::any_of(track.edits.media(), hasSamples);
}

VideoDecoder::Purpose decoderPurposeFor(VideoReader::Purpose purpose)
{
    switch (purpose) {
    case VideoReader::Purpose::Sequence:
        return VideoDecoder::Purpose::Throughput;
    case VideoReader::Purpose::Playing:
        return VideoDecoder::Purpose::Playing;
    case VideoReader::Purpose::Stills:
        return VideoDecoder::Purpose::Still;
    }
    return VideoDecoder::Purpose::Throughput;
}

} // namespace

struct VideoReader::State {
    explicit State(Purpose purpose)
        : decoderPurpose(decoderPurposeFor(purpose))
        , drawingQuality(purpose == Purpose::Stills ? PixelTransfer::Quality::Best : PixelTransfer::Quality::Fast)
        , imageTransfer(PixelTransfer::Quality::Best, purpose == Purpose::Stills ? stillConversionThreads : 1)
    {
    }

    const VideoDecoder::Purpose decoderPurpose;
    const PixelTransfer::Quality drawingQuality;
    TLTime duration;
    std::optional<FrameComposer> composer;
    std::map<TrackID, RecentReaders<MediaFrameReader>> readers;
    /// The tracks that have readers, the latest to be read first.
    std::list<TrackID> recentTracks;
    PixelTransfer imageTransfer;

    /// Each reader holds a decoder and its pictures, so only the tracks that were read last keep theirs,
    /// however many a movie has.
    RecentReaders<MediaFrameReader>& readersOf(TrackID track)
    {
        std::erase(recentTracks, track);
        recentTracks.push_front(track);
        while (recentTracks.size() > mostPicturesAtOnce) {
            readers.erase(recentTracks.back());
            recentTracks.pop_back();
        }
        return readers[track];
    }

    /// Its pixels are null where the track shows nothing.
    std::optional<MovieFrame> frameOfTrack(const Track& track, TLTime time, Side side, std::shared_ptr<ZKError>* error)
    {
        auto edit = side == Side::At ? track.edits.editAt(time) : track.edits.editBefore(time);
        // Media whose samples all start at 0 lasts no time, and so has no edit to present it; still, it
        // shows its first picture there, as other players show it.
        if (!edit && track.edits.empty() && duration == kTLTimeZero && track.media->frameAt(kTLTimeZero))
            edit = PlacedEdit {Edit::of(track.media, {}), kTLTimeZero};
        if (!edit || edit->isEmpty())
            return MovieFrame {nullptr, edit ? edit->range() : TLTimeRange::between(track.duration(), duration)};

        MediaFrameReader& reader = readersOf(track.id).readerOf(edit->media, decoderPurpose);
        TLTime mediaTime = edit->toMediaTime(time);
        bool isHeld = edit->mediaRange.isEmpty();
        auto frame
            = side == Side::At || isHeld ? reader.frameAt(mediaTime, error) : reader.frameBefore(mediaTime, error);
        if (!frame)
            return std::nullopt;
        TLTime start = isHeld || frame->start <= edit->mediaRange.start ? edit->start : edit->toTrackTime(frame->start);
        TLTime end = isHeld || frame->end >= edit->mediaRange.end() ? edit->end() : edit->toTrackTime(frame->end);
        // Where times have to be rounded, a reader that goes from frame to frame must still get on.
        constexpr TLTime leastProgress = TLTimeMake(1, 1'000'000);
        if (side == Side::At && end <= time)
            end = time + leastProgress;
        if (side == Side::Before && start >= time)
            start = time - leastProgress;
        return MovieFrame {frame->pixels, TLTimeRange::between(start, end)};
    }

    /// A still is refused where it would leave out pictures; a movie that plays shows the front ones,
    /// so that it goes on to its end.
    std::optional<MovieFrame> frame(TLTime time, Side side, bool isStill, std::shared_ptr<ZKError>* error)
    {
        if (composer->size().isEmpty())
            return failWith(error, ZKError::errorWithStatus(errUnsupported, "The movie has no picture."));
        if (!time.isValid())
            return failWith(error, ZKError::errorWithStatus(errInvalidTime, "The time is not valid."));
        time = std::clamp(time, kTLTimeZero, duration);
        side = time == kTLTimeZero ? Side::At : time == duration ? Side::Before : side;

        // From the front, so that the tracks that a picture hides are neither decoded nor drawn.
        const auto& layers = composer->layers();
        TLTimeRange range {kTLTimeZero, duration};
        std::vector<PXPixelBufferRef> pictures(layers.size());
        std::size_t shownCount = 0;
        for (std::size_t layer = layers.size(); layer-- > 0;) {
            auto part = frameOfTrack(layers[layer].track, time, side, error);
            if (!part)
                return std::nullopt;
            range = range.intersection(part->range);
            pictures[layer] = std::move(part->pixels);
            if (pictures[layer] && ++shownCount > mostPicturesAtOnce) {
                if (isStill)
                    return failWith(error, tooManyPictures());
                pictures[layer] = nullptr;
                break;
            }
            if (pictures[layer] && composer->hidesAllBelow(layer, *pictures[layer]))
                break;
        }
        // A still made of the background alone would pass for the movie's picture.
        if (isStill && shownCount == 0
            && std::ranges::none_of(layers, [](const auto& layer) { return holdsAnyPicture(layer.track); }))
            return failWith(error,
                ZKError::errorWithStatus(
                    errUnsupported, formatString("The movie holds no picture at %g s.", time.seconds())));
        if (auto pixels = composer->compose(pictures))
            return MovieFrame {std::move(pixels), range};
        return failWith(error, outOfMemory());
    }
};

VideoReader::VideoReader(const Composition& movie, const VideoSettings& settings, Purpose purpose)
    : _state(std::make_unique<State>(purpose))
{
    setComposition(movie, settings);
}

VideoReader::~VideoReader() = default;

DWSize VideoReader::sizeOf(const Composition& movie, ApertureMode mode)
{
    return FrameComposer(movie, {.apertureMode = mode}).size();
}

void VideoReader::setComposition(const Composition& movie, const VideoSettings& settings)
{
    _state->duration = movie.duration();
    // A still is kept, so its pictures are converted at their best even where they are turned or layered.
    _state->composer.emplace(movie, settings, _state->drawingQuality);
    std::erase_if(_state->readers, [&](const auto& entry) {
        const Track* track = movie.track(entry.first);
        return !track || !track->isEnabled;
    });
    std::erase_if(_state->recentTracks, [&](TrackID track) { return !_state->readers.contains(track); });
}

DWSize VideoReader::size() const { return _state->composer->size(); }

std::optional<MovieFrame> VideoReader::frameAt(TLTime time, std::shared_ptr<ZKError>* error)
{
    return _state->frame(time, Side::At, false, error);
}

std::optional<MovieFrame> VideoReader::frameBefore(TLTime time, std::shared_ptr<ZKError>* error)
{
    return _state->frame(time, Side::Before, false, error);
}

std::optional<MovieFrame> VideoReader::imageAt(
    TLTime time, PixelFormat format, DWSize size, std::shared_ptr<ZKError>* error)
{
    if (size.isEmpty())
        size = this->size();
    if (auto refusal = FrameComposer::refusalOfSize(size))
        return failWith(error, refusal);
    auto frame = _state->frame(time, Side::At, true, error);
    if (!frame)
        return std::nullopt;
    auto side = [](double length) { return std::max(saturatingCast<int>(std::round(length)), 1); };
    auto image = PXPixelBuffer::create(side(size.width), side(size.height), format);
    if (!image)
        return failWith(error, outOfMemory());

    const ColorDescription& color = frame->pixels->traits().color;
    bool isYCbCr = PixelFormatDescription::of(format)->isYCbCr;
    std::uint16_t matrix = isYCbCr ? usualColorMatrix(image->width(), image->height()) : ColorDescription::unspecified;
    image->setTraits({.color = {color.primaries, color.transfer, matrix, !isYCbCr}});
    if (Errstat status
        = _state->imageTransfer.transfer(*frame->pixels, frame->pixels->cleanRect(), *image, image->cleanRect()))
        return failWith(error, ZKError::errorWithStatus(status, "The picture can't be converted to this format."));
    return MovieFrame {std::move(image), frame->range};
}

} // namespace lumavex
