/*
 * Forwards the movie's sound, picture and geometry calls to its media helper, by the plain
 * helper() route or by unrestrictedHelper() with the operation's name. Setters for the main sound
 * controls and the current size hold a ChangingKey while the helper is updated. The one method
 * with real logic of its own is the setAudioDevice overload that takes attributes: it switches the
 * device, then relabels the channel layout so that the sound goes to chosen device channels. The
 * affine transform methods convert to and from the helper's movie matrix, which is the one stored
 * form of the geometry they use.
 */
#include <lumavex/core/LVError.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>

namespace lumavex {

// Sound

float LVMovie::volume() const { return helper().volume(); }
void LVMovie::setVolume(float volume)
{
    // The ChangingKey must outlive the helper call, so it is a named local that ends with the
    // function. Balance, bass, treble, gain and muted follow the same pattern.
    ChangingKey change(*this, "volume");
    helper().setVolume(volume);
}
float LVMovie::balance() const { return helper().balance(); }
void LVMovie::setBalance(float balance)
{
    ChangingKey change(*this, "balance");
    helper().setBalance(balance);
}
float LVMovie::bass() const { return helper().bass(); }
void LVMovie::setBass(float bass)
{
    ChangingKey change(*this, "bass");
    helper().setBass(bass);
}
float LVMovie::treble() const { return helper().treble(); }
void LVMovie::setTreble(float treble)
{
    ChangingKey change(*this, "treble");
    helper().setTreble(treble);
}
float LVMovie::gain() const { return helper().gain(); }
void LVMovie::setGain(float gain)
{
    ChangingKey change(*this, "gain");
    helper().setGain(gain);
}
float LVMovie::pitch() const { return helper().pitch(); }
// Pitch, classic volume and render quality are forwarded without a ChangingKey, unlike the
// controls above.
void LVMovie::setPitch(float pitch) { helper().setPitch(pitch); }
std::int16_t LVMovie::classicVolume() const { return helper().classicVolume(); }
void LVMovie::setClassicVolume(std::int16_t volume) { helper().setClassicVolume(volume); }
bool LVMovie::usesAudioContext() const { return helper().usesAudioContext(); }
std::uint32_t LVMovie::audioRenderQuality() const { return helper().audioRenderQuality(); }
void LVMovie::setAudioRenderQuality(std::uint32_t quality) { helper().setAudioRenderQuality(quality); }
bool LVMovie::setAudioDevice(std::string_view deviceID, std::shared_ptr<ZKError>* error)
{
    return helper().setAudioDevice(deviceID, error);
}
std::optional<AudioChannelLayout> LVMovie::audioChannelLayout() const { return helper().audioChannelLayout(); }
bool LVMovie::setAudioChannelLayout(const AudioChannelLayout& layout, std::shared_ptr<ZKError>* error)
{
    return helper().setAudioChannelLayout(layout, error);
}
bool LVMovie::volumeMeteringEnabled(std::int64_t mix) const { return helper().volumeMeteringEnabled(mix); }
void LVMovie::setVolumeMeteringEnabled(bool isEnabled, std::int64_t mix)
{
    helper().setVolumeMeteringEnabled(isEnabled, mix);
}
// The levels come back through the caller's structure, as they do for peakLevels and
// equalizerBandLevels; there is no return value to test.
void LVMovie::powerLevels(LVAudioVolumeLevels& levels, std::int64_t mix) { helper().powerLevels(levels, mix); }
void LVMovie::peakLevels(LVAudioVolumeLevels& levels, std::int64_t mix) { helper().peakLevels(levels, mix); }
bool LVMovie::hasEqualizer() const { return helper().hasEqualizer(); }
std::uint32_t LVMovie::numberOfEqualizerDeviceChannels() const { return helper().numberOfEqualizerDeviceChannels(); }
std::uint32_t LVMovie::numberOfEqualizerBandLevels() const { return helper().numberOfEqualizerBandLevels(); }
void LVMovie::setNumberOfEqualizerBandLevels(std::uint32_t levels) { helper().setNumberOfEqualizerBandLevels(levels); }
void LVMovie::equalizerBandLevels(LVAudioFrequencyLevels& levels) { helper().equalizerBandLevels(levels); }

bool LVMovie::muted() const { return helper().isMuted(); }

void LVMovie::setMuted(bool muted)
{
    ChangingKey change(*this, "muted");
    helper().setMuted(muted);
}

// Sets the device first and then, if the attributes list one or two channels, sends mono or left
// and right to those channels of the layout. The device is already switched when the layout is
// worked on, so a false result from the later steps does not mean that the old device is still in
// use. With a list of {2, 3}, description 2 becomes left, description 3 becomes right and the
// others are unidentified.
bool LVMovie::setAudioDevice(std::string_view deviceID, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    constexpr std::uint32_t left = 1, right = 2, mono = 42, unidentified = 0xFFFFFFFF;
    // Clears the caller's error first, so that a success does not leave an earlier error behind.
    // The result of failWith matters only where it is returned, further down.
    failWith(error, nullptr);
    if (!setAudioDevice(deviceID, error))
        return false;
    auto channels = attributes[LVMovieAudioChannelsAttribute].as<Array>();
    // The layout is fetched only when there is a channel list. That lets the next test read
    // channels->size() without checking channels again, because a layout implies a list.
    auto layout = channels ? audioChannelLayout() : std::nullopt;
    // Having no list, no layout or more than two channels counts as success: the device is set and
    // its layout stays as it was. An empty list passes this test and goes on, which leaves every
    // description unidentified.
    if (!layout || channels->size() > 2)
        return true;

    auto& descriptions = layout->mChannelDescriptions;
    // The labels written below count only if the layout is described by its channel descriptions
    // and not by a predefined tag. All of this edits a local copy, so nothing reaches the helper
    // before the last line.
    layout->mChannelLayoutTag = AudioChannelLayout::useDescriptions;
    for (auto& description : descriptions)
        description.mChannelLabel = unidentified;
    // One channel gets the mono label. With two, the first takes left and the exchange leaves
    // right for the second. A list of {1, 1} labels description 1 twice, and right, written last,
    // stays.
    for (std::uint32_t label = channels->size() == 1 ? mono : left; const Value& channel : *channels) {
        // The bounds are tested on the signed value, since -1 read as unsigned would be a huge
        // index. With two descriptions, 0 and 1 pass while 2 fails. Failing here drops the edited
        // copy.
        if (channel.integerValue() < 0 || channel.integerValue() >= std::ssize(descriptions))
            return failWith(error, LVErrorFromErrstat(errInvalidArgument));
        descriptions[channel.unsignedValue()].mChannelLabel = std::exchange(label, right);
    }
    return setAudioChannelLayout(*layout, error);
}

// Pictures

DWSize LVMovie::naturalSize() const { return helper().naturalSize(); }
DWSize LVMovie::currentSize() const { return unrestrictedHelper("currentSize").currentSize(); }
void LVMovie::setCurrentSize(DWSize size)
{
    // Looked up before the ChangingKey is made, so a lookup that throws leaves no change opened
    // for "currentSize".
    auto& backend = unrestrictedHelper("setCurrentSize:");
    ChangingKey change(*this, "currentSize");
    backend.setCurrentSize(size);
}
std::shared_ptr<ZKImage> LVMovie::frameImageAtTime(LVTime time) const { return helper().frameImageAtTime(time); }
std::shared_ptr<ZKObject> LVMovie::frameImageAtTime(
    LVTime time, const Dictionary& attributes, std::shared_ptr<ZKError>* error) const
{
    return helper().frameImageAtTime(time, attributes, error);
}
std::shared_ptr<ZKImage> LVMovie::frameImageAtTimeWithRepresentations(
    LVTime time, const std::vector<std::string>& representations, std::shared_ptr<ZKError>* error) const
{
    return helper().frameImageAtTimeWithRepresentations(time, representations, error);
}
bool LVMovie::hasFrameImageAtTime(LVTime time) const { return helper().hasFrameImageAtTime(time); }
bool LVMovie::hasPosterImage() const { return helper().hasPosterImage(); }
std::shared_ptr<ZKImage> LVMovie::posterImage() const { return helper().posterImage(); }
void LVMovie::addImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer)
{
    helper().addImageConsumer(consumer);
}
void LVMovie::removeImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer, bool flush)
{
    helper().removeImageConsumer(consumer, flush);
}
std::vector<std::shared_ptr<LVImageConsumer>> LVMovie::imageConsumers() const { return helper().imageConsumers(); }
std::optional<std::string> LVMovie::apertureMode() const { return helper().apertureMode(); }
void LVMovie::setApertureMode(const std::optional<std::string>& mode) { helper().setApertureMode(mode); }
Tetrakind LVMovie::playerApertureMode() const { return helper().playerApertureMode(); }
void LVMovie::setPlayerApertureMode(Tetrakind mode) { helper().setPlayerApertureMode(mode); }
bool LVMovie::hasApertureModeDimensions() const { return helper().hasApertureModeDimensions(); }
void LVMovie::generateApertureModeDimensions()
{
    // Asking whether the dimensions exist uses helper(), but generating or removing them uses
    // unrestrictedHelper().
    unrestrictedHelper("generateApertureModeDimensions").generateApertureModeDimensions();
}
void LVMovie::removeApertureModeDimensions()
{
    unrestrictedHelper("removeApertureModeDimensions").removeApertureModeDimensions();
}
float LVMovie::visualHue() const { return helper().visualHue(); }
void LVMovie::setVisualHue(float hue) { helper().setVisualHue(hue); }
float LVMovie::visualSaturation() const { return helper().visualSaturation(); }
void LVMovie::setVisualSaturation(float saturation) { helper().setVisualSaturation(saturation); }
float LVMovie::visualBrightness() const { return helper().visualBrightness(); }
void LVMovie::setVisualBrightness(float brightness) { helper().setVisualBrightness(brightness); }
float LVMovie::visualContrast() const { return helper().visualContrast(); }
void LVMovie::setVisualContrast(float contrast) { helper().setVisualContrast(contrast); }
std::optional<ZKColor> LVMovie::visualBackgroundColor() const { return helper().visualBackgroundColor(); }
void LVMovie::setVisualBackgroundColor(const std::optional<ZKColor>& color)
{
    // Background colours and the box drawing flag are written through unrestrictedHelper(), while
    // hue, saturation, brightness and contrast use helper() both ways. An empty optional is passed
    // on unchanged.
    unrestrictedHelper("setVisualBackgroundColor:").setVisualBackgroundColor(color);
}
std::optional<ZKColor> LVMovie::visualMovieBoxBackgroundColor() const
{
    return helper().visualMovieBoxBackgroundColor();
}
void LVMovie::setVisualMovieBoxBackgroundColor(const std::optional<ZKColor>& color)
{
    unrestrictedHelper("setVisualMovieBoxBackgroundColor:").setVisualMovieBoxBackgroundColor(color);
}
bool LVMovie::visualDrawsMovieBoxBackgroundColor() const { return helper().visualDrawsMovieBoxBackgroundColor(); }
void LVMovie::setVisualDrawsMovieBoxBackgroundColor(bool flag)
{
    unrestrictedHelper("setVisualDrawsMovieBoxBackgroundColor:").setVisualDrawsMovieBoxBackgroundColor(flag);
}
bool LVMovie::visualMovieBoxIsOpaque() const { return helper().visualMovieBoxIsOpaque(); }
bool LVMovie::usesVisualContext() const { return helper().usesVisualContext(); }
bool LVMovie::wouldUseVisualContext() const { return helper().wouldUseVisualContext(); }
std::uint32_t LVMovie::compositingMode() const { return helper().compositingMode(); }

// Geometry

std::shared_ptr<ZKAffineTransform> LVMovie::preferredTransform() const { return helper().preferredTransform(); }
// Apart from preferredTransform, the geometry calls go through unrestrictedHelper(), reads
// included.
MatrixRecord LVMovie::movieMatrix() const { return unrestrictedHelper("movieMatrix").movieMatrix(); }
void LVMovie::setMovieMatrix(const MatrixRecord& matrix)
{
    unrestrictedHelper("setMovieMatrix:").setMovieMatrix(matrix);
}
MatrixRecord LVMovie::movieMatrixWithoutTranslation() const
{
    return unrestrictedHelper("movieMatrixWithoutTranslation").movieMatrixWithoutTranslation();
}
MatrixRecord LVMovie::originalMovieMatrix() const
{
    return unrestrictedHelper("originalMovieMatrix").originalMovieMatrix();
}
DWPoint LVMovie::centerPoint() const { return unrestrictedHelper("centerPoint").centerPoint(); }
// The name passed spells out each argument, as in "rotate:around:", although the C++ method is
// just rotate.
void LVMovie::rotate(float degrees, DWPoint center) { unrestrictedHelper("rotate:around:").rotate(degrees, center); }
void LVMovie::scale(float factor, DWPoint center) { unrestrictedHelper("scale:around:").scale(factor, center); }
void LVMovie::skew(DWPoint amount, DWPoint center) { unrestrictedHelper("skew:around:").skew(amount, center); }
void LVMovie::translate(DWPoint offset) { unrestrictedHelper("translate:").translate(offset); }
void LVMovie::flipX() { unrestrictedHelper("flipX").flipX(); }
void LVMovie::flipY() { unrestrictedHelper("flipY").flipY(); }

// Made of other operations

std::shared_ptr<ZKImage> LVMovie::currentFrameImage() const { return frameImageAtTime(currentTime()); }
DWAffineTransform LVMovie::affineTransform() const
{
    // Reads the matrix from the helper directly instead of calling movieMatrix(), so that the name
    // handed over is the operation the caller used. zkAffineTransform and setAffineTransform do
    // likewise.
    return DWAffineTransformFromMatrixRecord(unrestrictedHelper("affineTransform").movieMatrix());
}
std::shared_ptr<ZKAffineTransform> LVMovie::zkAffineTransform() const
{
    return ZKAffineTransformFromMatrixRecord(unrestrictedHelper("zkAffineTransform").movieMatrix());
}
void LVMovie::setAffineTransform(const DWAffineTransform& transform)
{
    unrestrictedHelper("setAffineTransform:").setMovieMatrix(MatrixRecordFromDWAffineTransform(transform));
}

} // namespace lumavex
