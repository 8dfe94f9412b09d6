#include <lumavex/core/ColorConversions.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/VideoFormatNames.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/graphics/DWColorSpace.h>
#include <lumavex/platform/playback/ProfileConversion.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

bool isMatte(const Data& box) { return box.size() >= 8 && box.text().substr(4, 4) == "matt"; }

ServerMovie::TrackNotes& notesOf(ServerTrack& track)
{
    (void)*track; // a removed track has none
    return track.movie->trackNotes(track.id);
}

/// Moves and stretches the track's pictures from where they fall now to `wanted`.
void stretch(ServerTrack& track, DWRect wanted)
{
    DWRect now = track->bounds();
    if (now.size.isEmpty() || wanted.size.isEmpty())
        throw Errstat {errInvalidArgument};
    auto step = DWAffineTransform::translation(-now.origin.x, -now.origin.y)
                    .then(DWAffineTransform::scaling(
                        wanted.size.width / now.size.width, wanted.size.height / now.size.height))
                    .then(DWAffineTransform::translation(wanted.origin.x, wanted.origin.y));
    track.change(
        [&](Track& changed) { changed.matrix = MovieMatrix::withTransform(changed.matrix.transform().then(step)); });
}

/// To that width or height, keeping the pictures' place, and their shape if asked.
void stretch(ServerTrack& track, std::optional<double> width, std::optional<double> height, bool preservesAspect)
{
    DWRect now = track->bounds();
    if (now.size.isEmpty())
        throw Errstat {errInvalidArgument};
    double across = width ? *width / now.size.width : 1;
    double down = height ? *height / now.size.height : 1;
    if (preservesAspect)
        (width ? down : across) = width ? across : down;
    stretch(track, {now.origin, {now.size.width * across, now.size.height * down}});
}

DWRect wholePicture(const Track& track) { return {{}, track.media->format()->encodedSize()}; }

DWRect sourceRectOf(ServerTrack& track) { return track->sourceRect.value_or(wholePicture(*track)); }

/// Only a part that lies inside the stored picture and covers some of it; all of it is no crop.
void setSourceRect(ServerTrack& track, DWRect part)
{
    const DWRect whole = wholePicture(*track);
    if (track->type() != kTLMediaType_Video || part.isEmpty() || !whole.contains(part))
        throw Errstat {errInvalidArgument};
    track.change([&](Track& changed) { changed.sourceRect = part == whole ? std::nullopt : std::optional(part); });
}

void bindGeometry(Dispatcher& on)
{
    // The part of its stored pictures that a video track shows, stretched to the track's size.
    on.on(routine::sourcePosition, [](ServerTrack& track) { return sourceRectOf(track).origin; });
    on.on(routine::sourceDimensions, [](ServerTrack& track) { return sourceRectOf(track).size; });
    on.on(routine::setSourcePosition,
        [](ServerTrack& track, DWPoint place) { setSourceRect(track, {place, sourceRectOf(track).size}); });
    on.on(routine::setSourceDimensions,
        [](ServerTrack& track, DWSize size) { setSourceRect(track, {sourceRectOf(track).origin, size}); });

    on.on(routine::trackScaledBounds, [](ServerTrack& track) { return track->bounds(); });
    on.on(routine::setScaledBounds, [](ServerTrack& track, DWRect wanted) { stretch(track, wanted); });
    on.on(routine::currentWidth, [](ServerTrack& track, std::uint32_t) { return float(track->bounds().size.width); });
    on.on(routine::currentHeight, [](ServerTrack& track, std::uint32_t) { return float(track->bounds().size.height); });
    on.on(routine::setCurrentWidth, [](ServerTrack& track, double width, std::uint32_t, bool preservesAspect) {
        stretch(track, width, std::nullopt, preservesAspect);
    });
    on.on(routine::setCurrentHeight, [](ServerTrack& track, double height, std::uint32_t, bool preservesAspect) {
        stretch(track, std::nullopt, height, preservesAspect);
    });
}

/// The sizes that each aperture mode shows a track's pictures at. The classic one is the track's own.
void bindApertures(Dispatcher& on)
{
    using Sizes = ApertureSizes;
    constexpr std::pair<std::string_view, DWSize Sizes::*> modes[] = {{LVMovieApertureModeClean, &Sizes::clean},
        {LVMovieApertureModeProduction, &Sizes::production}, {LVMovieApertureModeEncodedPixels, &Sizes::encoded}};
    auto fromFormat = [](const Track& track) {
        const TLFormatDescription& format = *track.media->format();
        DWSize own = track.size.isEmpty() ? format.displaySize() : track.size;
        return Sizes {
            own == format.encodedSize() ? format.displaySize() : own, format.displaySize(false), format.encodedSize()};
    };
    auto memberFor = [=](std::string_view mode) -> DWSize Sizes::* {
        auto named = std::ranges::find(modes, mode, &std::pair<std::string_view, DWSize Sizes::*>::first);
        return named == std::end(modes) ? nullptr : named->second;
    };
    auto changeApertures = [](ServerTrack& track, const std::function<void(Track&)>& apply) {
        if (track->type() != kTLMediaType_Video)
            throw Errstat {errInvalidArgument};
        track.change(apply);
        track.movie->post(LVMovieNaturalSizeDidChangeNotification);
    };

    on.get(selector::hasApertureModeDimensions, [](ServerTrack& track) { return track->apertures.has_value(); });
    on.on(routine::apertureModeDimensionsForMode, [=](ServerTrack& track, const std::string& mode) {
        if (mode == LVMovieApertureModeClassic)
            return track->size;
        auto member = memberFor(mode);
        return member && track->apertures ? (*track->apertures).*member : DWSize {};
    });
    on.on(routine::setApertureModeDimensionsForMode, [=](ServerTrack& track, DWSize size, const std::string& mode) {
        auto member = memberFor(mode);
        if (mode != LVMovieApertureModeClassic && !member)
            throw Errstat {errInvalidArgument};
        changeApertures(track, [&](Track& changed) {
            if (!member)
                return void(changed.size = size);
            if (!changed.apertures)
                changed.apertures = fromFormat(changed);
            (*changed.apertures).*member = size;
        });
    });
    on.on(routine::generateApertureModeDimensions, [=](ServerTrack& track) {
        changeApertures(track, [&](Track& changed) { changed.apertures = fromFormat(changed); });
    });
    on.on(routine::removeApertureModeDimensions,
        [=](ServerTrack& track) { changeApertures(track, [](Track& changed) { changed.apertures.reset(); }); });
}

/// How a video track's pictures go over those below, which its media header keeps, so that a save keeps it too.
void bindGraphicsMode(Dispatcher& on)
{
    auto changeMode = [](ServerTrack& track, const std::function<void(GraphicsMode&)>& apply) {
        track.change([&](Track& changed) {
            GraphicsMode mode = changed.graphicsMode();
            apply(mode);
            changed.setGraphicsMode(mode);
        });
    };
    auto setColor = [](GraphicsMode& mode, const ZKColor& color) {
        const RGBColor components = RGBColorFromZKColor(color);
        mode.operationColor = {components.red, components.green, components.blue};
    };
    on.property(
        selector::transferMode, [](ServerTrack& track) { return std::int64_t(track->graphicsMode().mode); },
        [=](ServerTrack& track, std::int64_t mode) {
            changeMode(track, [&](GraphicsMode& changed) { changed.mode = std::uint16_t(mode); });
        });
    on.on(routine::setTransferMode, [=](ServerTrack& track, std::uint32_t mode, wire::Color color) {
        changeMode(track, [&](GraphicsMode& changed) {
            changed.mode = std::uint16_t(mode);
            if (color)
                setColor(changed, *color);
        });
    });
    on.on(routine::operationColor, [](ServerTrack& track) {
        auto [red, green, blue] = track->graphicsMode().operationColor;
        return std::tuple(std::uint32_t(red), std::uint32_t(green), std::uint32_t(blue));
    });
    on.on(routine::setOperationColor,
        [=](ServerTrack& track, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
            changeMode(track, [&](GraphicsMode& changed) {
                changed.operationColor = {std::uint16_t(red), std::uint16_t(green), std::uint16_t(blue)};
            });
        });
    on.on(routine::setOperationColorWithZKColor, [=](ServerTrack& track, wire::Color color) {
        if (!color)
            throw Errstat {errInvalidArgument};
        changeMode(track, [&](GraphicsMode& changed) { setColor(changed, *color); });
    });
}

/// How the track's pictures are prepared, which the open movie keeps but a save doesn't: so a change to them
/// leaves the movie as saved as it was.
void bindPictureHints(Dispatcher& on)
{
    using Hint = bool PictureHints::*;
    constexpr std::pair<wire::BoolSelector, Hint> hints[]
        = {{selector::highQualityVideo, &PictureHints::prefersQuality},
            {selector::deinterlaceVideo, &PictureHints::joinsFields},
            {selector::singleFieldVideo, &PictureHints::showsOneField}};
    for (auto [hint, member] : hints) {
        on.property(
            hint, [member = member](ServerTrack& track) { return track->pictureHints.*member; },
            [member = member](ServerTrack& track, bool flag) {
                const bool wasChanged = track.movie->isChanged();
                track.change([&](Track& changed) { changed.pictureHints.*member = flag; });
                track.movie->setChanged(wasChanged);
            });
    }
}

/// The space of an RGB profile; null for any other.
DWColorSpaceRef rgbSpaceOf(const Data& profile)
{
    auto space = DWColorSpace::createWithICCProfile(profile);
    return space && space->numberOfComponents() == 3 ? space : nullptr;
}

/// Takes the BGRA pixels to be in `space` and gives them the device RGB colours that they stand for.
void convertFromSpace(const DWColorSpace& space, PXPixelBuffer& pixels, std::vector<std::uint8_t>& row)
{
    const auto width = std::size_t(pixels.width());
    row.resize(width * 6);
    std::uint8_t* components = row.data();
    std::uint8_t* converted = row.data() + width * 3;
    for (int y = 0; y < pixels.height(); ++y) {
        std::uint8_t* bgra = pixels.baseAddress() + y * pixels.bytesPerRow();
        for (std::size_t x = 0; x < width; ++x) {
            components[x * 3] = bgra[x * 4 + 2];
            components[x * 3 + 1] = bgra[x * 4 + 1];
            components[x * 3 + 2] = bgra[x * 4];
        }
        space.convertToDeviceRGB(components, converted, width);
        for (std::size_t x = 0; x < width; ++x) {
            bgra[x * 4 + 2] = converted[x * 3];
            bgra[x * 4 + 1] = converted[x * 3 + 1];
            bgra[x * 4] = converted[x * 3 + 2];
        }
    }
}

/// What the client notes on a track: its colour profile, which the compositor follows, and hints that it
/// has no use for.
void bindNotes(Dispatcher& on)
{
    // Each layer's conversion is used by one thread at a time, so it may keep a row of its own.
    installProfileConversionMaker([](const Data& profile) -> ProfileConversion {
        auto space = rgbSpaceOf(profile);
        if (!space)
            return nullptr;
        return [space, row = std::vector<std::uint8_t>()](
                   PXPixelBuffer& pixels) mutable { convertFromSpace(*space, pixels, row); };
    });
    // An ICC profile of RGB colours, of the kind that a "colr" box names "prof"; no profile takes it away.
    on.on(routine::setColorProfile, [](ServerTrack& track, const wire::Blob& profile, const std::string& type) {
        Data given = profile.value_or(Data());
        if (type != "prof" || track->type() != kTLMediaType_Video)
            return false;
        if (!given.empty() && !rgbSpaceOf(given))
            return false;
        if (track->colorProfile != given) {
            // The profile isn't saved, so it leaves the movie as unchanged as it was.
            const bool wasChanged = track.movie->isChanged();
            track.change([&](Track& changed) { changed.colorProfile = given; });
            track.movie->setChanged(wasChanged);
        }
        return true;
    });
    // A track's mask is the matte that its file may hold, which we carry from file to file unread: a save keeps
    // it, and clearing it takes it out of the next save. The compositor draws no matte, so inverting one does nothing.
    on.get(selector::hasMask, [](ServerTrack& track) { return std::ranges::any_of(track->otherBoxes, isMatte); });
    on.on(routine::clearMask, [](ServerTrack& track) {
        if (std::ranges::any_of(track->otherBoxes, isMatte))
            track.change([](Track& changed) { std::erase_if(changed.otherBoxes, isMatte); });
    });
    on.on(routine::invertMask, [](ServerTrack& track) { (void)*track; });

    // Every sample is read from its file when it is needed, and only the frames in flight are kept, so there is
    // nothing to load early or to keep.
    for (auto hint : {selector::neverPurgeHint, selector::preloadHint}) {
        on.property(
            hint, [code = hint.code](ServerTrack& track) { return notesOf(track).hints[code]; },
            [code = hint.code](ServerTrack& track, bool flag) { notesOf(track).hints[code] = flag; });
    }
    on.property(
        selector::preloadRange, [](ServerTrack& track) { return notesOf(track).preloadRange; },
        [](ServerTrack& track, LVTimeRange range) { notesOf(track).preloadRange = range; });
    for (auto figure : {selector::horizontalOffset, selector::verticalOffset, selector::playerTransparency}) {
        on.property(
            figure, [code = figure.code](ServerTrack& track) { return notesOf(track).figures[code]; },
            [code = figure.code](ServerTrack& track, double value) { notesOf(track).figures[code] = float(value); });
    }
}

const AudioStreamBasicDescription* soundOf(ServerTrack& track)
{
    return track->type() == kTLMediaType_Audio ? &track->media->format()->audio.stream : nullptr;
}

/// The descriptions that an information panel shows, from the track's format.
void bindPanelTexts(Dispatcher& on)
{
    on.get(selector::dataFormat,
        [](ServerTrack& track) { return LVStringForTetrakind(track->media->format()->mediaSubType); });
    on.get(selector::mediaName,
        [](ServerTrack& track) { return track->handlerName.empty() ? wire::Text() : wire::Text(track->handlerName); });
    on.get(selector::audioSampleSize, [](ServerTrack& track) {
        auto sound = soundOf(track);
        return saturatingCast<std::int32_t>(sound ? sound->mBytesPerPacket : 0);
    });
    on.get(selector::isAudioVariableRate, [](ServerTrack& track) {
        auto sound = soundOf(track);
        return sound && sound->mBytesPerPacket == 0;
    });
    on.get(selector::channels, [](ServerTrack& track) -> wire::Text {
        auto sound = soundOf(track);
        if (!sound)
            return std::nullopt;
        return track->media->format()
            ->audio.layout.value_or(AudioChannelLayout::standard(sound->mChannelsPerFrame))
            .name();
    });
    on.get(selector::sampleSizeString, [](ServerTrack& track) -> wire::Text {
        auto sound = soundOf(track);
        return sound ? wire::Text(std::to_string(saturatingCast<int>(sound->mBytesPerPacket))) : std::nullopt;
    });
    on.get(selector::sampleRateString, [](ServerTrack& track) -> wire::Text {
        auto sound = soundOf(track);
        if (!sound)
            return std::nullopt;
        return formatString(LVLocalizedStringFromKey("LVTrackAudioSampleRateStringFormat"), sound->mSampleRate / 1000);
    });
    on.get(selector::depthString, [](ServerTrack& track) -> wire::Text {
        if (track->type() != kTLMediaType_Video)
            return std::nullopt;
        return nameOfDepth(track->media->format()->video.depth);
    });
    on.get(selector::hasMPEGCharacteristics, [](ServerTrack& track) { return track->type() == kTLMediaType_Muxed; });
    // The name that the track's own metadata gives it, without the name of its kind in its place.
    on.get(selector::metaDataDisplayName,
        [](ServerTrack& track) { return wire::Text(track->metadata.userDataText(trackNameUserDataType)); });
    on.get(selector::subtitlesLanguageString, [](ServerTrack& track) -> wire::Text {
        if (track->type() != kTLMediaType_Subtitle && track->type() != kTLMediaType_ClosedCaption)
            return std::nullopt;
        return track->extendedLanguage.empty() ? track->language : track->extendedLanguage;
    });
    // Nothing marks a track as one that choosing by language or by media should pass over.
    on.get(selector::isExcludedFromAutoSelection, [](ServerTrack& track) {
        (void)*track;
        return false;
    });
}

/// Every movie here is read from a file or from memory, never streamed.
void bindStreaming(Dispatcher& on)
{
    on.get(selector::isStreaming, [](ServerMovie&) { return false; });
    // So a track has no streams, and an enumerator over them ends at once.
    on.on(routine::streamAtIndex, [](ServerTrack& track, std::uint32_t) {
        (void)*track;
        return std::shared_ptr<ServerObject>();
    });
    on.get(selector::streamingBitsPerSecond, [](ServerTrack&) { return std::int64_t(0); });
    for (auto figure : {selector::streamingPercentLost, selector::streamingBufferDuration})
        on.get(figure, [](ServerTrack&) { return 0.0f; });
}

} // namespace

void bindTrackSettings(Dispatcher& on)
{
    bindGeometry(on);
    bindApertures(on);
    bindGraphicsMode(on);
    bindPictureHints(on);
    bindNotes(on);
    bindPanelTexts(on);
    bindStreaming(on);
}

} // namespace lumavex
