/*
 * Serves the picture side of the movie: size, matrix, aperture mode, frame statistics and still
 * images. A still starts in `frameImageAtTime`, which checks the time, gets an item from
 * `itemForFrameImage`, lets the engine copy the picture, and has `imageOfRequestedType` convert
 * it. That item belongs either to this movie or to `_sessionClone`, a second opening of it that
 * lives across calls only in session mode.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/core/ImageConversions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/platform/graphics/DWImage.h>

namespace lumavex {
namespace {

// Read in both directions. `apertureMode` dereferences the row it finds, so each mode that the
// engine can report needs a row here.
constexpr std::pair<std::string_view, ApertureMode> apertureModes[] = {
    {LVMovieApertureModeClean, ApertureMode::Clean},
    {LVMovieApertureModeProduction, ApertureMode::Production},
    {LVMovieApertureModeEncodedPixels, ApertureMode::EncodedPixels},
};

std::shared_ptr<ZKImage> imageWithRepresentations(const DWImageRef& picture, DWSize size, const Value& wanted)
{
    // The default applies only when no list is given; an empty list gives an image without
    // representations. A name that is listed twice still adds one representation, since only a
    // nonzero count matters.
    auto names = wanted.as<std::vector<std::string>>().value_or(std::vector<std::string> {"ZKBitmapImageRep"});
    auto image = std::make_shared<ZKImage>(size);
    if (std::ranges::count(names, "ZKBitmapImageRep"))
        image->addRepresentation(ZKBitmapImageRepFromDWImageRef(picture));
    if (std::ranges::count(names, "ZKDWImageRep"))
        image->addRepresentation(ZKDWImageRepFromDWImageRef(picture));
    if (std::ranges::count(names, "ZKPDFImageRep"))
        image->addRepresentation(ZKPDFImageRepFromDWImageRef(picture));
    return image;
}

PXPixelBufferRef pixelBufferWithTime(const DWImageRef& picture, TLTime time)
{
    auto buffer = PXPixelBufferRefFromDWImageRef(picture);
    // The time is attached as value and scale, so 4 s at a scale of 600 is stored as 2400 and 600.
    // A buffer whose time is not valid is returned without it.
    if (buffer && time.isValid())
        buffer->setAttachment(kPXBufferMovieTimeKey,
            Dictionary {{kPXBufferTimeValueKey, time.value}, {kPXBufferTimeScaleKey, time.timescale}});
    return buffer;
}

Value imageOfRequestedType(const DWImageRef& picture, TLTime time, DWSize size, const Dictionary& attributes)
{
    auto type = attributes[LVMovieFrameImageType].as<std::string_view>().value_or(LVMovieFrameImageTypeZKImage);
    if (type == LVMovieFrameImageTypeZKImage)
        return imageWithRepresentations(picture, size, attributes[LVMovieFrameImageRepresentationsType]);
    if (type == LVMovieFrameImageTypeDWImageRef)
        return picture;
    if (type == LVMovieFrameImageTypeSBImage)
        return SBImageFromDWImageRef(picture);
    if (type == LVMovieFrameImageTypePXPixelBufferRef)
        return pixelBufferWithTime(picture, time);
    if (type == LVMovieFrameImageTypePXOpenGLTextureRef) {
        return PXOpenGLTextureRefFromDWImageRef(picture, attributes[LVMovieFrameImageOpenGLContext].to<ROXContextObj>(),
            attributes[LVMovieFrameImagePixelFormat].to<ROXPixelFormatObj>());
    }
    // An unknown type gives an empty value, which `frameImageAtTime` returns as no image, without
    // setting an error.
    return {};
}

} // namespace

DWSize LVMovie_OxilMedia::naturalSize()
{
    auto item = loadedItem();
    return item ? item->dimensions() : Base::naturalSize();
}

MatrixRecord LVMovie_OxilMedia::originalMovieMatrix()
{
    auto item = loadedItem();
    // The cast copies the bits unchanged and compiles only while both matrix types have the same
    // size.
    return item ? std::bit_cast<MatrixRecord>(item->movie()->matrix) : Base::originalMovieMatrix();
}

LVMovie_OxilMedia::Text LVMovie_OxilMedia::apertureMode()
{
    if (auto item = loadedItem())
        return std::string(
            std::ranges::find(apertureModes, item->apertureMode(), [](const auto& row) { return row.second; })->first);
    return _mostRecentlySetApertureMode ? _mostRecentlySetApertureMode : Base::apertureMode();
}

void LVMovie_OxilMedia::setApertureMode(const Text& mode)
{
    // Remembered first, even without an item. The loop then changes the engine only for a name in
    // the table, so null or an unknown name leaves its mode as it was. It asks for the item
    // whether loaded or not, so that a mode can be set early.
    _mostRecentlySetApertureMode = mode;
    auto item = oxilPlaybackItem();
    for (auto [name, engineMode] : apertureModes) {
        if (item && mode == name)
            item->setApertureMode(engineMode);
    }
}

double LVMovie_OxilMedia::dynamicFrameRate()
{
    auto player = oxilPlayer();
    return player && isPlaying() ? player->frameStatistics().framesPerSecond : 0;
}

std::uint64_t LVMovie_OxilMedia::droppedVideoFrameCount()
{
    auto player = oxilPlayer();
    return player ? player->frameStatistics().droppedCount : 0;
}

std::shared_ptr<ZKObject> LVMovie_OxilMedia::frameImageAtTime(
    LVTime time, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    // Before loading, or after it failed, there is nothing to show: say so, as the default does.
    if (!loadedItem())
        return LVMovieMediaHelper::frameImageAtTime(time, attributes, error);
    // Both ends are allowed: with a duration of 10 s, a request for 10 s goes on and one for 10.1
    // s returns null. The error is not set in that case.
    if (LVTimeCompare(time, LVZeroTime) < 0 || LVTimeCompare(time, duration()) > 0)
        return nullptr;
    DWSize size = attributes[LVMovieFrameImageSize].as<DWSize>().value_or(naturalSize());
    auto item = itemForFrameImage(attributes);
    // The status is preset so that a missing item, for example when the clone could not be opened,
    // ends in the same failure path as a failed copy.
    OxilPlaybackItem::Image still {.status = errUnresolvedReference};
    if (item)
        still = item->copyImageAtTime(
            LVTimeToOxilTime(time), size, attributes[LVMovieFrameImagePreviousKeyframeOK].boolValue());
    // Outside session mode a clone serves one image only and is dropped here.
    if (!attributes[LVMovieFrameImageSessionMode].boolValue())
        _sessionClone = nullptr;
    // The engine's own reason is preferred, and the bare status is turned into an error only when
    // there is none.
    if (!still.pixels)
        return failWith(error, still.reason ? still.reason : LVErrorFromErrstat(still.status));
    // Passes on the time of the picture that was found, which can differ from the requested one,
    // for instance when an earlier keyframe is accepted.
    return imageOfRequestedType(DWImage::createWithPixelBuffer(still.pixels), still.actualTime, size, attributes)
        .objectValue();
}

std::shared_ptr<OxilPlaybackItem> LVMovie_OxilMedia::itemForFrameImage(const Dictionary& attributes)
{
    // A call outside session mode ends the session, so a clone from earlier calls is not reused
    // even if this call asks for a clone.
    if (!attributes[LVMovieFrameImageSessionMode].boolValue())
        _sessionClone = nullptr;
    // Session mode alone makes no clone. If the first call asks for both session and clone, a
    // second call that asks only for the session still uses that clone.
    if (!_sessionClone && !attributes[LVMovieFrameImageCloneMovie].boolValue())
        return oxilPlaybackItem();

    if (!_sessionClone) {
        // Inactive, so that it can never be heard.
        Dictionary reopening = attributesForReopening();
        reopening.set(LVMovieIsActiveAttribute, false);
        _sessionClone = initWithAttributes(reopening, nullptr);
    }
    if (!_sessionClone)
        return nullptr;
    // Done at each use and not just after opening, because this movie may have changed between two
    // images of a session.
    _sessionClone->copyStateFromMediaHelper(*this);
    return _sessionClone->loadedItem();
}

} // namespace lumavex
