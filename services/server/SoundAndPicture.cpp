/*
 * Answers a client's requests about how a movie sounds and looks: volume and tone, meters, channel
 * layout, geometry, aperture modes, colours and still pictures. bindSoundAndPicture fills a
 * Dispatcher with handlers through the bind functions, and the handlers work on the ServerMovie
 * passed to them, so they keep no movie state themselves. Playback settings follow one path: copy
 * the player's SoundSettings or VideoSettings, alter the copy, hand it back, then post a
 * notification where there is one. The matrix, the preferred volume and the tracks' apertures
 * belong to the composition and go through movie.change instead. For stills, pictureAt makes a
 * picture with its subtitles, and frameImage or encoded turns it into bytes.
 */
#include <lumavex/core/ImageConversions.h>
#include <lumavex/platform/graphics/ImageFile.h>
#include <lumavex/platform/playback/AudioMixer.h>
#include <lumavex/platform/playback/SoundLevels.h>
#include <services/server/Bindings.h>
#include <services/server/ImageSender.h>
#include <services/server/ServerTrack.h>
#include <services/server/Subtitles.h>
#include <services/server/Transforms.h>

namespace lumavex {
namespace {

// Searched both ways: by name when a mode is set, by mode when it is read. The getters dereference
// what they find without comparing it to the end, so a mode that the player can report needs a row
// here.
constexpr std::pair<std::string_view, ApertureMode> apertureModes[]
    = {{LVMovieApertureModeClassic, ApertureMode::Classic}, {LVMovieApertureModeClean, ApertureMode::Clean},
        {LVMovieApertureModeProduction, ApertureMode::Production},
        {LVMovieApertureModeEncodedPixels, ApertureMode::EncodedPixels}};

// Binds a getter and a setter for one field of SoundSettings, chosen by the member pointer.
// Without a notification name the setter changes the field silently.
template <class Selector, class T>
void bindSoundSetting(Dispatcher& on, Selector selector, T SoundSettings::* setting, std::string_view notification = {})
{
    on.property(
        selector, [setting](ServerMovie& movie) { return movie.player().soundSettings().*setting; },
        [setting, notification](ServerMovie& movie, T value) {
            SoundSettings settings = movie.player().soundSettings();
            // The exchange stores the new value and yields the old one, so a single expression
            // both updates the copy and detects that nothing changed. Setting volume 0.5 over 0.5
            // returns here, with no call to the player and no notification. The finite test comes
            // first because NaN never equals itself and would always pass for a change.
            if (!std::isfinite(double(value)) || std::exchange(settings.*setting, value) == value)
                return;
            // The player gets the settings before the notification goes out, so that whoever reads
            // the value in response finds the new one.
            movie.player().setSoundSettings(settings);
            if (!notification.empty())
                movie.post(notification);
        });
}

// Like bindSoundSetting for one colour adjustment, but an unchanged value is still handed to the
// player and nothing is posted.
void bindAdjustment(Dispatcher& on, wire::FloatSelector selector, float ColorAdjustments::* adjustment)
{
    on.property(
        selector, [adjustment](ServerMovie& movie) { return movie.player().videoSettings().adjustments.*adjustment; },
        [adjustment](ServerMovie& movie, float value) {
            VideoSettings settings = movie.player().videoSettings();
            settings.adjustments.*adjustment = value;
            // A NaN or infinity has reached only the local copy by now; skipping the call drops
            // it, and the player keeps its former adjustments.
            if (std::isfinite(value))
                movie.player().setVideoSettings(settings);
        });
}

/// The count of channels, then a level for each of as many as were asked for.
Data levelRecord(std::vector<float> levels, std::uint32_t mostChannels)
{
    // With 2 levels and 8 channels asked for, the count is 2 and the record is 12 bytes; with 1
    // asked for, the second level is cut and the record is 8 bytes. The count has to be taken
    // before it is inserted itself.
    auto count = std::min(std::uint32_t(levels.size()), mostChannels);
    levels.resize(count);
    // The count keeps its integer bits inside a float slot, so a reader must take the first four
    // bytes as an unsigned integer, not as a float.
    levels.insert(levels.begin(), std::bit_cast<float>(count));
    return Data::copying(levels.data(), levels.size() * sizeof(float));
}

/// The counts of channels and bands, then the bands of each channel in turn, for as many as were asked for.
Data bandRecord(const AudioFrames& sound, std::uint32_t mostChannels, std::uint32_t bandCount)
{
    auto channels = std::min(std::uint32_t(sound.channelCount), mostChannels);
    std::vector<float> levels = bandLevels(sound, bandCount);
    // Cuts the channels beyond those asked for, which works because the bands lie channel by
    // channel. For 2 channels of 4 bands, 8 levels stay and the record becomes 10 slots, or 40
    // bytes. Widening before the multiplication keeps a large product from wrapping at 32 bits.
    levels.resize(std::size_t(channels) * bandCount);
    levels.insert(levels.begin(), {std::bit_cast<float>(channels), std::bit_cast<float>(bandCount)});
    return Data::copying(levels.data(), levels.size() * sizeof(float));
}

/// The meters read what is being heard, while they are switched on. Mixes aren't told apart.
void bindMeters(Dispatcher& on)
{
    // Shared by the power and peak handlers, which copy it because they outlive this function.
    // Asking for levels while metering is off is an error, not a row of zeros.
    auto metered = [](ServerMovie& movie) {
        if (!movie.isMetering())
            throw Errstat {errInvalidArgument};
        return movie.player().soundBeingHeard();
    };
    on.on(routine::volumeMeteringEnabledOnMix, [](ServerMovie& movie, std::uint32_t) { return movie.isMetering(); });
    on.on(routine::setVolumeMeteringEnabledOnMix,
        [](ServerMovie& movie, bool flag, std::uint32_t) { movie.setMetering(flag); });
    on.on(routine::powerLevelsOnMix, [=](ServerMovie& movie, std::uint32_t channels, std::uint32_t) {
        return levelRecord(powerLevels(metered(movie)), channels);
    });
    on.on(routine::peakLevelsOnMix, [=](ServerMovie& movie, std::uint32_t channels, std::uint32_t) {
        return levelRecord(peakLevels(metered(movie)), channels);
    });

    on.get(selector::hasEqualizer,
        [](ServerMovie& movie) { return movie.composition().mainTrack(kTLMediaType_Audio) != nullptr; });
    // Counts the channels of the sound being heard, whether or not metering is on.
    on.on(routine::numDeviceChannels,
        [](ServerMovie& movie) { return std::uint32_t(movie.player().soundBeingHeard().channelCount); });
    on.on(routine::numBandLevels, [](ServerMovie& movie) { return movie.equalizerBandCount(); });
    on.on(routine::setNumberOfEqualizerBandLevels,
        [](ServerMovie& movie, std::uint32_t count) { movie.setEqualizerBandCount(count); });
    // Asked for fewer bands than it was set to, it divides the range into fewer.
    on.on(routine::eqBandLevels, [](ServerMovie& movie, std::uint32_t channels, std::uint32_t bands) {
        // The equalizer's bands have their own switch: a band count of zero means off, whatever
        // the metering flag says.
        if (movie.equalizerBandCount() == 0)
            throw Errstat {errInvalidArgument};
        return bandRecord(movie.player().soundBeingHeard(), channels, std::min(bands, movie.equalizerBandCount()));
    });
}

// Channel layouts

constexpr std::uint32_t monoLabel = 42;
// Labels from here up carry a channel's place in their low bits: place 2 is 65538. channelMapFor
// subtracts this base to get the place back.
constexpr std::uint32_t firstDiscreteLabel = 1 << 16;

/// The speaker of each channel in turn. Channels that name none are told apart by their places.
std::vector<std::uint32_t> speakersOf(const AudioChannelLayout& layout)
{
    // Filled in channel order, since channelMapFor uses a label's index in this list as the
    // channel number.
    std::vector<std::uint32_t> labels;
    if (layout.mChannelLayoutTag == AudioChannelLayout::useDescriptions) {
        for (const auto& description : layout.mChannelDescriptions)
            labels.push_back(description.mChannelLabel);
    } else if (layout.mChannelLayoutTag == AudioChannelLayout::useBitmap) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            // Bit n stands for label n + 1, so a bitmap of 0b101 gives the labels 1 and 3. The
            // first two bits thus match the labels 1 and 2 of plain stereo.
            if (layout.mChannelBitmap & (1u << bit))
                labels.push_back(bit + 1);
        }
    } else if (layout.mChannelLayoutTag == AudioChannelLayout::mono) {
        labels.push_back(monoLabel);
    } else if (layout.mChannelLayoutTag == AudioChannelLayout::stereo) {
        labels = {1, 2};
    } else {
        for (std::uint32_t channel = 0; channel < layout.channelCount(); ++channel)
            labels.push_back(firstDiscreteLabel | channel);
    }
    return labels;
}

/// The movie's own: that of its first sound track, as the mixer plays it, which counts mono as stereo.
AudioChannelLayout movieLayout(const Composition& movie)
{
    const Track* sound = movie.mainTrack(kTLMediaType_Audio);
    const auto* audio = sound ? &sound->media->format()->audio : nullptr;
    // The track's own layout is believed only if it describes as many channels as the stream has;
    // otherwise the map built from it would point at the wrong channels. Mono is left to the
    // fallback below, where a count of 1 is raised to 2.
    if (audio && audio->layout && audio->layout->channelCount() == audio->stream.mChannelsPerFrame
        && audio->stream.mChannelsPerFrame > 1)
        return *audio->layout;
    auto natural = AudioMixer::naturalFormat(movie);
    return AudioChannelLayout::standard(std::max(natural ? natural->channelCount : 2, 2));
}

/// For each speaker of the output, the movie's channel for that speaker, if it has one.
std::vector<std::uint8_t> channelMapFor(const AudioChannelLayout& output, const AudioChannelLayout& movie)
{
    // Compares speakers by label, so the two layouts may list them in different orders. The result
    // has one entry per output speaker, in the output's order.
    auto theirs = speakersOf(movie);
    std::vector<std::uint8_t> map;
    for (std::uint32_t speaker : speakersOf(output)) {
        auto found = std::ranges::find(theirs, speaker);
        // Tried in turn: the same label, then for a mono output the movie's first channel, then
        // for a numbered speaker the channel at that place. Otherwise the channel is
        // theirs.size(), one past the last, which means none.
        std::size_t channel = found != theirs.end() ? std::size_t(found - theirs.begin())
            : speaker == monoLabel                  ? 0
            : speaker >= firstDiscreteLabel         ? speaker - firstDiscreteLabel
                                                    : theirs.size();
        // Any channel the movie lacks becomes silentChannel. For a stereo movie, output speakers
        // 1, 2 and 3 map to 0, 1 and silent; so do the numbered speakers 65536, 65537 and 65538,
        // the last because place 2 is out of range.
        map.push_back(channel < theirs.size() && channel < SoundSettings::silentChannel ? std::uint8_t(channel)
                                                                                        : SoundSettings::silentChannel);
    }
    return map;
}

void bindChannelLayout(Dispatcher& on)
{
    // Until a client has set a layout, the answer is the movie's own.
    on.on(routine::audioChannelLayout, [](ServerMovie& movie) {
        return wire::Blob(movie.outputLayout().value_or(movieLayout(movie.composition())).bytes());
    });
    on.on(routine::setAudioChannelLayout, [](ServerMovie& movie, wire::Blob bytes) -> wire::Error {
        auto layout = bytes ? AudioChannelLayout::fromBytes(bytes->bytes()) : std::nullopt;
        // Absent or unreadable bytes, no channels, and more channels than the map's one-byte
        // entries are meant to number are all refused before anything changes, so a failed call
        // leaves both the map and the stored layout as they were.
        if (!layout || layout->channelCount() == 0 || layout->channelCount() > SoundSettings::silentChannel)
            return LVErrorFromErrstat(errInvalidArgument);
        SoundSettings settings = movie.player().soundSettings();
        // The map is worked out from the movie's tracks as they are at this call, and the layout
        // is stored separately below so that the getter can return it.
        settings.channelMap = channelMapFor(*layout, movieLayout(movie.composition()));
        movie.player().setSoundSettings(settings);
        movie.setOutputLayout(*layout);
        return nullptr;
    });
}

// Gain, pitch and rateChangePreservesPitch are bound without a notification name, so changing them
// posts nothing.
void bindSound(Dispatcher& on)
{
    bindChannelLayout(on);
    bindSoundSetting(on, selector::volume, &SoundSettings::volume, LVMovieVolumeDidChangeNotification);
    bindSoundSetting(on, selector::muted, &SoundSettings::isMuted, LVMovieMutedDidChangeNotification);
    bindSoundSetting(on, selector::balance, &SoundSettings::balance, LVMovieBalanceDidChangeNotification);
    bindSoundSetting(on, selector::bass, &SoundSettings::bass, LVMovieBassDidChangeNotification);
    bindSoundSetting(on, selector::treble, &SoundSettings::treble, LVMovieTrebleDidChangeNotification);
    bindSoundSetting(on, selector::gain, &SoundSettings::gain);
    bindSoundSetting(on, selector::pitch, &SoundSettings::pitchShift);
    bindSoundSetting(on, selector::rateChangePreservesPitch, &SoundSettings::keepsPitch);
    on.property(
        selector::audioRenderQuality, [](ServerMovie& movie) { return std::int64_t(movie.audioRenderQuality()); },
        [](ServerMovie& movie, std::int64_t quality) { movie.setAudioRenderQuality(std::uint32_t(quality)); });
    // In 8.8 fixed point.
    on.property(
        selector::classicVolume,
        [](ServerMovie& movie) { return std::int16_t(std::lround(movie.player().soundSettings().volume * 256)); },
        [](ServerMovie& movie, std::int64_t value) {
            // 256 stands for full scale 1.0, so 128 sets 0.5. Only the low 16 bits count and they
            // are signed: 0xFF80 is -128 and gives -0.5. Integers are always finite, so that test
            // is not needed, and unlike the setter for volume this one posts even when the value
            // stays the same.
            SoundSettings settings = movie.player().soundSettings();
            settings.volume = float(std::int16_t(value)) / 256;
            movie.player().setSoundSettings(settings);
            movie.post(LVMovieVolumeDidChangeNotification);
        });
    // Part of the composition, unlike the volume above: this handler does not touch the player's
    // sound settings.
    on.property(
        selector::preferredVolume, [](ServerMovie& movie) { return movie.composition().preferredVolume; },
        [](ServerMovie& movie, float volume) {
            movie.change([&](Composition& composition) { composition.preferredVolume = volume; });
        });
    on.on(routine::setAudioDevice, [](ServerMovie& movie, const std::string& device) {
        return LVErrorFromErrstat(movie.player().setSoundDevice(device));
    });
    bindMeters(on);
}

/// No larger than `LVMovieFrameImageSize`, if that is given.
PXPixelBufferRef pictureAt(ServerMovie& movie, TLTime time, const Dictionary& attributes, wire::Error* error)
{
    // Refused before the reader is asked, so an invalid or indefinite time gives an error of its
    // own.
    if (!time.isNumeric())
        return failWith(error, LVErrorFromErrstat(errInvalidTime));
    // The box is capped on each side by the movie's size, so a still is not enlarged: for a
    // 1920x1080 movie, a request of 4000x500 becomes a box of 1920x500, in which the movie's size
    // is then fitted. An empty or absent request keeps the full size.
    DWSize size = movie.size();
    if (auto largest = attributes[LVMovieFrameImageSize].to<DWSize>(); !largest.isEmpty())
        size = DWRect({}, {std::min(largest.width, size.width), std::min(largest.height, size.height)})
                   .fitting(size)
                   .size;
    auto frame = movie.stillReader().imageAt(time, kPXPixelFormatType_32ARGB, size, error);
    // Subtitles come after the flat view, so the text is not reshaped with the picture. They are
    // drawn into a copy when there are any, and the frame itself is returned when there are none.
    return frame ? withSubtitles(movie.composition(), movie.flatView().applied(frame->pixels), time) : nullptr;
}

wire::Blob encoded(const PXPixelBufferRef& pixels)
{
    auto image = DWImageRefFromPXPixelBufferRef(pixels);
    return image ? wire::Blob(encodeImageFile(*image, ImageFileType::TIFF)) : std::nullopt;
}

// Replies with either an archived TIFF or bare pixel rows, as the attributes ask, along with the
// dimensions.
wire::FrameImage frameImage(ServerMovie& movie, LVTime time, const Dictionary& attributes)
{
    wire::Error error;
    auto pixels = pictureAt(movie, LVTimeToOxilTime(time), attributes, &error);
    // No picture means empty bytes and zero dimensions, with the reason that pictureAt left in the
    // error.
    if (!pixels)
        return {{}, error, 0, 0, 0};
    // A request that names no type is treated as one for a ZKImage.
    bool isEncoded = attributes[LVMovieFrameImageType].as<std::string_view>().value_or(LVMovieFrameImageTypeZKImage)
        == LVMovieFrameImageTypeZKImage;
    // The bare form covers whole rows, padding included. A reader has to step by bytesPerRow, not
    // by width: 638 pixels of four bytes take 2552 bytes, but a row may occupy 2560.
    Data bytes = isEncoded ? serialize(encoded(pixels), lumavexDataArchive)
                           : Data({pixels->baseAddress(), pixels->bytesPerRow() * pixels->height()}, pixels);
    return {bytes, nullptr, pixels->width(), pixels->height(), std::int32_t(pixels->bytesPerRow())};
}

void bindBackground(Dispatcher& on)
{
    on.on(routine::visualBackgroundColor, [](ServerMovie& movie) { return movie.backgroundColor(); });
    on.on(routine::setVisualBackgroundColor,
        [](ServerMovie& movie, wire::Color color) { movie.setBackgroundColor(color); });
    on.on(routine::visualMovieBoxBackgroundColor, [](ServerMovie& movie) { return movie.movieBoxColor(); });
    on.on(routine::setVisualMovieBoxBackgroundColor,
        [](ServerMovie& movie, wire::Color color) { movie.setMovieBoxColor(color); });
    on.get(selector::visualDrawsMovieBoxBackgroundColor, [](ServerMovie& movie) { return movie.drawsMovieBoxColor(); });
    on.on(routine::setVisualDrawsMovieBoxBackgroundColor,
        [](ServerMovie& movie, bool flag) { movie.setDrawsMovieBoxColor(flag); });
    on.get(selector::visualMovieBoxIsOpaque, [](ServerMovie& movie) { return movie.movieBoxIsOpaque(); });
}

// Names outside the table are ignored without an error, and choosing the current mode again posts
// nothing.
void setApertureMode(ServerMovie& movie, const std::string& name)
{
    VideoSettings settings = movie.player().videoSettings();
    auto named = std::ranges::find(apertureModes, name, &std::pair<std::string_view, ApertureMode>::first);
    // The end test must stay first, as the exchange reads through the iterator. The exchange has
    // the same store-and-compare role as in bindSoundSetting.
    if (named == std::end(apertureModes) || std::exchange(settings.apertureMode, named->second) == named->second)
        return;
    movie.player().setVideoSettings(settings);
    movie.post(LVMovieApertureModeDidChangeNotification);
    // The aperture decides what part of the pictures is shown, so clients that lay out by natural
    // size have to be told as well.
    movie.post(LVMovieNaturalSizeDidChangeNotification);
}

// Adds a step to the movie's matrix, carried out about a given point, which is the origin if left
// out.
void transform(ServerMovie& movie, const DWAffineTransform& step, DWPoint center = {})
{
    // Moves the center to the origin, applies the step and moves back, which leaves the center in
    // place. Scaling by 2 about (10, 0) takes x = 15 to 5, then 10, then 20, while x = 10 stays at
    // 10.
    auto around = DWAffineTransform::translation(-center.x, -center.y)
                      .then(step)
                      .then(DWAffineTransform::translation(center.x, center.y));
    movie.change([&](Composition& composition) {
        // The step follows the existing transform, so the center is a point in the movie's space
        // as already transformed. The other order would let the old matrix distort the step.
        composition.matrix = MovieMatrix::withTransform(composition.matrix.transform().then(around));
    });
}

void bindGeometry(Dispatcher& on)
{
    using Transform = DWAffineTransform;
    on.on(routine::naturalSize, &ServerMovie::naturalSize);
    on.on(routine::currentSize, &ServerMovie::size);
    on.on(routine::setCurrentSize, [](ServerMovie& movie, DWSize size) { movie.setBoxSize(size); });
    // Both selectors give the current matrix; no separate original is kept here.
    for (auto matrix : {routine::matrix, routine::originalMovieMatrix})
        on.on(matrix, [](ServerMovie& movie) { return matrixRecordOf(movie.composition().matrix); });
    on.on(routine::matrixWithoutTranslation, [](ServerMovie& movie) {
        MatrixRecord record = matrixRecordOf(movie.composition().matrix);
        // The third row's first two entries hold the translation. The record is a copy, so the
        // movie itself does not move.
        record.matrix[2][0] = record.matrix[2][1] = 0;
        return record;
    });
    on.on(routine::compositingMode, [](ServerMovie&) { return 0u; });
    // Replaces the whole matrix, whereas translate adds to the one in place.
    on.on(routine::setMatrix, [](ServerMovie& movie, MatrixRecord matrix) {
        movie.change([&](Composition& composition) { composition.matrix = movieMatrixOf(matrix); });
    });
    on.on(routine::centerPoint, [](ServerMovie& movie) { return movie.composition().bounds().center(); });
    on.on(routine::translate,
        [](ServerMovie& movie, double x, double y) { transform(movie, Transform::translation(x, y)); });
    bindTransforms<ServerMovie>(on, transform, [](ServerMovie& movie) { return movie.composition().bounds(); });
}

/// Where a track's pictures are cut and reshaped for each aperture mode, as their formats say. Saved,
/// these let other programs show the movie as it is shown here.
void bindApertures(Dispatcher& on)
{
    // Makes one edit of the composition however many video tracks there are, then posts one
    // notification after it, even if no track was a video track.
    auto forEachPicture = [](ServerMovie& movie, const std::function<void(Track&)>& change) {
        movie.change([&](Composition& composition) {
            for (Track& track : composition.tracks) {
                if (track.type() == kTLMediaType_Video)
                    change(track);
            }
        });
        movie.post(LVMovieNaturalSizeDidChangeNotification);
    };
    on.get(selector::hasApertureModeDimensions, [](ServerMovie& movie) {
        return std::ranges::any_of(
            movie.composition().tracks, [](const Track& track) { return track.apertures.has_value(); });
    });
    on.on(routine::generateApertureModeDimensions, [=](ServerMovie& movie) {
        forEachPicture(movie, [](Track& track) {
            const TLFormatDescription& format = *track.media->format();
            // A track without a size of its own takes the display size of its format.
            DWSize own = track.size.isEmpty() ? format.displaySize() : track.size;
            // A track size equal to the encoded size is taken as not chosen for display, so the
            // display size replaces it. With 720x480 encoded and a display size of 640x480, a
            // track of 720x480 gets 640x480 as its first size, while one of 320x240 keeps 320x240.
            track.apertures = ApertureSizes {own == format.encodedSize() ? format.displaySize() : own,
                format.displaySize(false), format.encodedSize()};
        });
    });
    on.on(routine::removeApertureModeDimensions,
        [=](ServerMovie& movie) { forEachPicture(movie, [](Track& track) { track.apertures.reset(); }); });

    // Shares its names with apertureModes, which links the two tables: the getter goes from mode
    // to name to code, the setter from code to name to mode. A name missing here would leave the
    // getter nothing to dereference. The handlers hold copies of the table, since they outlive
    // this function.
    constexpr std::pair<Tetrakind, std::string_view> codes[]
        = {{fourCC("clas"), LVMovieApertureModeClassic}, {fourCC("clea"), LVMovieApertureModeClean},
            {fourCC("prod"), LVMovieApertureModeProduction}, {fourCC("enc "), LVMovieApertureModeEncodedPixels}};
    on.property(
        selector::playerApertureMode,
        [=](ServerMovie& movie) {
            ApertureMode mode = movie.player().videoSettings().apertureMode;
            auto named = std::ranges::find(apertureModes, mode, &std::pair<std::string_view, ApertureMode>::second);
            return std::ranges::find(codes, named->first, &std::pair<Tetrakind, std::string_view>::second)->first;
        },
        [=](ServerMovie& movie, std::uint32_t code) {
            // An unknown code is ignored, just as setApertureMode ignores an unknown name.
            if (auto named = std::ranges::find(codes, code, &std::pair<Tetrakind, std::string_view>::first);
                named != std::end(codes))
                setApertureMode(movie, std::string(named->second));
        });
}

} // namespace

// The one entry point of this code. Handlers are only registered here; none of them runs until a
// request arrives.
void bindSoundAndPicture(Dispatcher& on)
{
    bindSound(on);
    bindGeometry(on);
    bindApertures(on);
    bindBackground(on);
    bindAdjustment(on, selector::visualHue, &ColorAdjustments::hue);
    bindAdjustment(on, selector::visualSaturation, &ColorAdjustments::saturation);
    bindAdjustment(on, selector::visualBrightness, &ColorAdjustments::brightness);
    bindAdjustment(on, selector::visualContrast, &ColorAdjustments::contrast);
    // The same setting as playerApertureMode, but by name instead of code, so both share
    // setApertureMode and its notifications.
    on.property(
        selector::apertureMode,
        [](ServerMovie& movie) {
            return std::string(std::ranges::find(apertureModes, movie.player().videoSettings().apertureMode,
                &std::pair<std::string_view, ApertureMode>::second)
                    ->first);
        },
        setApertureMode);

    on.on(routine::imageSenderPortAndContext, [](ServerMovie& movie) { return movie.imageSender().portAndContext(); });
    on.on(routine::frameImageAtTimeWithAttributes, frameImage);
    // Judged from the size and the duration without decoding anything, so a yes does not promise
    // that frameImage will succeed for that time.
    on.on(routine::hasFrameImageAtTime, [](ServerMovie& movie, LVTime time) {
        return !movie.size().isEmpty()
            && TLTimeRange {kTLTimeZero, movie.composition().duration()}.contains(LVTimeToOxilTime(time));
    });
    on.get(selector::hasPosterImage, [](ServerMovie& movie) { return !movie.size().isEmpty(); });
    // Empty attributes mean the movie's full size. The reply is the plain TIFF, without the
    // archive that frameImage wraps around it, and has no room for an error, hence the null.
    on.on(routine::posterImageData,
        [](ServerMovie& movie) { return encoded(pictureAt(movie, movie.composition().posterTime, {}, nullptr)); });
}

} // namespace lumavex
