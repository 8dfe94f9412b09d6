/*
 * Puts the pictures of a movie's video tracks together into one frame. The constructor works out
 * where each track goes, moves everything so that the frame's corner is at zero, and sorts the
 * layers from the bottom up; the pictures handed to compose are matched to layers by that order. A
 * lone picture that needs no change is passed through, and otherwise each is prepared, scaled and
 * painted onto a canvas. Scalers are kept per layer and shared by these steps.
 */
#include <lumavex/platform/playback/FrameComposer.h>

#include <lumavex/platform/playback/Painting.h>
#include <lumavex/platform/playback/Timeline.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

// Placements map this square to where a picture goes, so they don't depend on how many pixels the
// picture has.
constexpr DWRect unitSquare {0, 0, 1, 1};
/// A larger picture is drawn at this size, and left to be enlarged when it is shown.
constexpr double longestSide = 8192;

DWSize sizeOfTrack(const Track& track, ApertureMode mode)
{
    const TLFormatDescription& format = *track.media->format();
    DWSize own = track.size.isEmpty() ? format.displaySize() : track.size;
    // A track that just repeats the size of its stored pictures has left their shape to the format.
    ApertureSizes sizes = track.apertures.value_or(ApertureSizes {
        own == format.encodedSize() ? format.displaySize() : own, format.displaySize(false), format.encodedSize()});
    DWSize size = mode == ApertureMode::Clean ? sizes.clean
        : mode == ApertureMode::Production    ? sizes.production
        : mode == ApertureMode::EncodedPixels ? sizes.encoded
                                              : own;
    return size.isEmpty() ? own : size;
}

// At least 1, so that a picture squeezed almost flat still gets a buffer.
int sideInPixels(double length) { return int(std::clamp(std::round(length), 1.0, longestSide)); }

/// The shape of pixel with which `stored` has the proportions of `shown`.
PixelAspectRatio pixelShape(DWSize stored, DWSize shown)
{
    constexpr std::uint32_t precision = 1 << 16;
    // For 720 by 576 stored and 1024 by 576 shown this is 1024 / 576 * 576 / 720 = 1.4222, given
    // as 93207 / 65536.
    double ratio = shown.width / shown.height * stored.height / stored.width;
    return {saturatingCast<std::uint32_t>(std::round(ratio * precision)), precision};
}

/// Makes the part `shown` of the buffer stand for a picture of that size.
void shape(PXPixelBuffer& buffer, const DWRect& shown, DWSize size)
{
    PictureTraits traits = buffer.traits();
    // The aperture describes the part shown until now, so it can't stay when another part is
    // chosen.
    if (shown != buffer.cleanRect())
        traits.cleanAperture.reset();
    // Fits if the part, brought to the wanted height, comes within a pixel of the wanted width.
    // The buffer's own pixel shape is tried first, then square pixels, and a computed ratio is the
    // last resort, so that rounding alone doesn't replace an exact one.
    auto fits = [&](PixelAspectRatio pixel) {
        return std::abs(pixel.squared(shown.size).width * size.height / shown.height() - size.width) < 1;
    };
    if (!fits(traits.pixelAspectRatio))
        traits.pixelAspectRatio = fits({}) ? PixelAspectRatio {} : pixelShape(shown.size, size);
    buffer.setTraits(traits);
}

bool isUpright(const DWAffineTransform& placement)
{
    return placement.a > 0 && placement.d > 0 && placement.b == 0 && placement.c == 0;
}

/// Turned by quarters or flipped, so that it fills exactly the rectangle that bounds it.
bool isAxisAligned(const DWAffineTransform& placement)
{
    return placement.a * placement.d - placement.b * placement.c != 0
        && ((placement.b == 0 && placement.c == 0) || (placement.a == 0 && placement.d == 0));
}

PixelFormatDescription describe(const PXPixelBuffer& picture)
{
    return PixelFormatDescription::of(picture.pixelFormat()).value_or(PixelFormatDescription {});
}

} // namespace

FrameComposer::FrameComposer(const Composition& movie, VideoSettings settings, PixelTransfer::Quality quality)
    : _settings(std::move(settings))
    , _quality(quality)
{
    DWRect bounds;
    for (const Track* track : presentedTracks(movie, kTLMediaType_Video)) {
        DWSize size = sizeOfTrack(*track, _settings.apertureMode);
        auto placement = DWAffineTransform::scaling(size.width, size.height)
                             .then(track->matrix.transform())
                             .then(movie.matrix.transform());
        // A matrix that can't be inverted flattens the picture to nothing. Such a track gets no
        // layer and doesn't widen the bounds, so there can be fewer layers than presented tracks.
        if (!placement.inverted())
            continue;
        bounds = bounds.unionWith(placement.apply(unitSquare));
        _layers.push_back({*track, placement, track->graphicsMode()});
    }
    // Needs a second pass, as the bounds are known only after the last track. With a leftmost edge
    // at -100, every layer moves right by 100.
    for (Layer& layer : _layers)
        layer.placement = layer.placement.then(DWAffineTransform::translation(-bounds.minX(), -bounds.minY()));
    // The highest layer number comes first and is painted first, so the lowest ends up on top.
    // Tracks with equal numbers keep their order.
    std::ranges::stable_sort(_layers, std::greater(), [](const Layer& layer) { return layer.track.layer; });
    // Scalers and profile conversions are found by layer index, so they are set up after the sort.
    _scalers.resize(_layers.size());
    for (const Layer& layer : _layers)
        _fromProfiles.push_back(profileConversionFor(layer.track.colorProfile));
    _size = bounds.size;
}

FrameComposer::Scaler& FrameComposer::scalerOf(std::size_t layer)
{
    constexpr std::size_t mostScalers = 8;
    // Moves the layer to the front of the list, and whatever falls off the end gives up its scaler
    // and buffers. The layer asked for is at the front and so can't be dropped here, but a
    // reference from an earlier call ends once eight other layers have been asked for.
    std::erase(_recentScalers, layer);
    _recentScalers.push_front(layer);
    for (; _recentScalers.size() > mostScalers; _recentScalers.pop_back())
        _scalers[_recentScalers.back()].reset();
    if (!_scalers[layer]) {
        _scalers[layer].emplace(
            _layers[layer].track.pictureHints.prefersQuality ? PixelTransfer::Quality::Best : _quality);
    }
    return *_scalers[layer];
}

std::shared_ptr<ZKError> FrameComposer::refusalOfSize(DWSize size)
{
    // Twice the side of the largest pictures that are recorded, and as many pixels as a square of 8192.
    constexpr double longestPicture = 16384;
    constexpr double mostPixels = longestSide * longestSide;
    // Both limits count: 16384 by 4096 just passes, while 16384 by 8192 has short enough sides but
    // twice the pixels allowed.
    if (size.width <= longestPicture && size.height <= longestPicture && size.width * size.height <= mostPixels)
        return nullptr;
    auto side = [](double length) { return std::to_string(saturatingCast<std::int64_t>(std::round(length))); };
    return ZKError::errorWithStatus(errOutOfMemory,
        "The picture would be " + side(size.width) + " by " + side(size.height) + " pixels, which is too large.");
}

bool FrameComposer::hidesAllBelow(std::size_t layer, const PXPixelBuffer& picture) const
{
    const Layer& over = _layers[layer];
    // A picture turned by, say, 10 degrees leaves corners of its bounding rectangle open, so the
    // comparison of rectangles below holds just for aligned ones.
    if (!isAxisAligned(over.placement) || !over.mode.drawsByAlpha() || describe(picture).containsAlpha)
        return false;
    DWRect placed = over.placement.apply(unitSquare);
    return placed.minX() <= 0 && placed.minY() <= 0 && placed.maxX() >= _size.width && placed.maxY() >= _size.height;
}

PXPixelBufferRef FrameComposer::compose(const std::vector<PXPixelBufferRef>& pictures)
{
    bool isAdjusted = _settings.adjustments != ColorAdjustments {};
    if (pictures.size() == 1 && pictures[0] && !isAdjusted && !needsDrawing(0))
        return passedThrough(*pictures[0]);

    auto canvas = blankCanvas();
    // A null picture leaves its layer out, while one that can't be drawn fails the whole frame.
    for (std::size_t layer = 0; canvas && layer < pictures.size(); ++layer) {
        if (pictures[layer] && !draw(layer, *pictures[layer], *canvas))
            return nullptr;
    }
    // Done once all layers are down, so the adjustments reach the background too.
    if (canvas && isAdjusted)
        adjustColors(*canvas, _settings.adjustments);
    return canvas;
}

/// A lone picture goes out as it is, to be scaled where it is shown, unless something here has to change it.
bool FrameComposer::needsDrawing(std::size_t layer) const
{
    const Layer& drawn = _layers[layer];
    const PictureHints& hints = drawn.track.pictureHints;
    const DWSize size = sizeOfTrack(drawn.track, _settings.apertureMode);
    const bool isScaled = size != drawn.track.media->format()->encodedSize();
    // A wish for quality matters just when the size changes; the scaling is then done here, with
    // the layer's best scaler, and not left to whoever shows the picture.
    return !isUpright(drawn.placement) || !drawn.mode.drawsByAlpha() || drawn.track.sourceRect || hints.changesFields()
        || (hints.prefersQuality && isScaled) || _fromProfiles[layer];
}

PXPixelBufferRef FrameComposer::prepared(std::size_t layer, const PXPixelBuffer& picture)
{
    const PictureHints& hints = _layers[layer].track.pictureHints;
    const ProfileConversion& fromProfile = _fromProfiles[layer];
    if (!hints.changesFields() && !fromProfile)
        return picture.alias();
    auto& [transfer, pool, unscaled, unscaledPool] = scalerOf(layer);
    // Copied at its own size, since scaling first would blend the lines of the two fields. The
    // caller's picture stays as it was.
    auto copy = unscaledPool.createPixelBuffer(picture.width(), picture.height(), kPXPixelFormatType_32BGRA);
    if (!copy || unscaled.transfer(picture, *copy) != noErr)
        return nullptr;
    copy->setTraits(picture.traits());
    if (hints.changesFields())
        joinFields(*copy, hints);
    if (fromProfile)
        fromProfile(*copy);
    return copy;
}

DWRect FrameComposer::shownPart(std::size_t layer, const PXPixelBuffer& picture) const
{
    const DWRect whole({}, picture.encodedSize());
    if (const auto& chosen = _layers[layer].track.sourceRect) {
        // In the pixels that the track's format describes, which a decoder may give at another size.
        DWSize described = _layers[layer].track.media->format()->encodedSize();
        // If the format says 1920 by 1080 and the decoder gives 960 by 540, both factors are 0.5,
        // and a part at 200 with width 400 becomes one at 100 with width 200.
        double across = described.isEmpty() ? 1 : whole.width() / described.width;
        double down = described.isEmpty() ? 1 : whole.height() / described.height;
        DWRect part(chosen->minX() * across, chosen->minY() * down, chosen->width() * across, chosen->height() * down);
        // A chosen part that misses the picture altogether is ignored, and the aperture mode
        // decides instead.
        if (!part.intersection(whole).isEmpty())
            return part.intersection(whole);
    }
    bool showsAll
        = _settings.apertureMode == ApertureMode::Production || _settings.apertureMode == ApertureMode::EncodedPixels;
    return showsAll ? whole : picture.cleanRect();
}

PXPixelBufferRef FrameComposer::passedThrough(const PXPixelBuffer& picture)
{
    PXPixelBufferRef result;
    if (_settings.pool) {
        PixelFormat format = describe(picture).isYCbCr ? picture.pixelFormat() : kPXPixelFormatType_32BGRA;
        result = _settings.pool->createPixelBuffer(picture.width(), picture.height(), format);
    }
    if (result)
        result->setTraits(picture.traits());
    // Without a buffer from the pool, or when the copy fails, the picture itself goes out, so
    // there is still a frame.
    if (!result || scalerOf(0).transfer.transfer(picture, *result) != noErr)
        result = picture.alias();
    shape(*result, shownPart(0, picture), _size);
    return result;
}

PXPixelBufferRef FrameComposer::blankCanvas()
{
    // However large a matrix makes the picture, it is drawn with no more pixels than this.
    constexpr double mostCanvasPixels = 4096.0 * 4096.0;
    // The root spreads the reduction over both sides: 8192 by 8192 has four times the pixels
    // allowed, so each side is halved to 4096.
    double shrinking = std::min(1.0, std::sqrt(mostCanvasPixels / (_size.width * _size.height)));
    int width = sideInPixels(_size.width * shrinking);
    int height = sideInPixels(_size.height * shrinking);
    auto canvas
        = _settings.pool ? _settings.pool->createPixelBuffer(width, height, kPXPixelFormatType_32BGRA) : nullptr;
    if (!canvas)
        canvas = _canvases.createPixelBuffer(width, height, kPXPixelFormatType_32BGRA);
    if (!canvas)
        return nullptr;
    // The canvas may have fewer pixels than the frame, so its traits have to say which size it
    // stands for.
    shape(*canvas, canvas->cleanRect(), _size);
    fill(*canvas, _settings.background, _settings.keepsAlpha);
    return canvas;
}

/// Scales the picture to the size that it will have, and then moves and turns it into place.
bool FrameComposer::draw(std::size_t layer, const PXPixelBuffer& picture, PXPixelBuffer& canvas)
{
    // Placements are in the frame's units; this takes them to the canvas's pixels, with a factor
    // for each side because each was rounded on its own.
    auto placement = _layers[layer].placement.then(
        DWAffineTransform::scaling(canvas.width() / _size.width, canvas.height() / _size.height));
    auto source = prepared(layer, picture);
    auto& scaler = scalerOf(layer);
    // The lengths of the placed square's sides, whatever the turn: 1920 by 1080 turned by a
    // quarter has a = 0 and b = 1920, and is still scaled to a width of 1920.
    auto scaled = scaler.pool.createPixelBuffer(sideInPixels(std::hypot(placement.a, placement.b)),
        sideInPixels(std::hypot(placement.c, placement.d)), kPXPixelFormatType_32BGRA);
    if (!source || !scaled
        || scaler.transfer.transfer(*source, shownPart(layer, picture), *scaled, scaled->cleanRect()) != noErr)
        return false;
    // Divides by the scaled buffer's real size to get back to the unit square, so the rounding of
    // its sides doesn't shift the edges.
    paint(*scaled, DWAffineTransform::scaling(1.0 / scaled->width(), 1.0 / scaled->height()).then(placement), canvas,
        _layers[layer].mode);
    return true;
}

} // namespace lumavex
