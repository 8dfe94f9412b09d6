/*
 * Answers what a track holds by reading its format description, which is looked up again through
 * track() on each call. Getters that concern only pictures or only sound go through
 * formatOfType(), so a track of another kind, or one whose movie has been invalidated, gives a
 * default or empty value rather than an error. The strings for display are built from the plainer
 * getters, mostly preferring the description's own name to the codec's.
 */
#include <lumavex/backends/modern/LVTrack_OxilMedia.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/VideoFormatNames.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/media/Codecs.h>

namespace lumavex {
namespace {

using Text = LVTrack_OxilMedia::Text;

// Reported when there is no format description. It matches none of the types that isVisual()
// lists, so such a track isn't visual.
constexpr Tetrakind unknownType = fourCC("huh?");

// Empty for other formats, so that the caller can put the result before a name without a test.
std::string protectionPrefix(Tetrakind formatID)
{
    if (formatID == fourCC("paac"))
        return LVLocalizedStringFromKey("LVFormatDescriptionProtectedAACFormat");
    return formatID == fourCC("pac3") ? LVLocalizedStringFromKey("LVFormatDescriptionProtectedAC3Format") : "";
}

} // namespace

TLFormatDescriptionRef LVTrack_OxilMedia::oxilFormatDescription() const
{
    auto found = track();
    return found ? found->media->format() : nullptr;
}

TLFormatDescriptionRef LVTrack_OxilMedia::formatOfType(Tetrakind mediaType) const
{
    auto format = oxilFormatDescription();
    return format && format->mediaType == mediaType ? format : nullptr;
}

Tetrakind LVTrack_OxilMedia::oxilMediaType() const
{
    auto format = oxilFormatDescription();
    return format ? format->mediaType : unknownType;
}

Text LVTrack_OxilMedia::mediaType()
{
    // Asks the track itself, so there is an answer even where the media has no format description,
    // unlike in mediaSubType().
    auto found = track();
    return found ? Text(LVStringForTetrakind(found->type())) : std::nullopt;
}

Text LVTrack_OxilMedia::mediaSubType()
{
    auto format = oxilFormatDescription();
    return format ? Text(LVStringForTetrakind(format->mediaSubType)) : std::nullopt;
}

bool LVTrack_OxilMedia::isVisual()
{
    constexpr Tetrakind visualTypes[] = {
        kTLMediaType_ClosedCaption, kTLMediaType_Muxed, kTLMediaType_Subtitle, kTLMediaType_Text, kTLMediaType_Video};
    return std::ranges::count(visualTypes, oxilMediaType()) > 0;
}

// A muxed track counts here and in isVisual() too, yet the getters that ask for kTLMediaType_Audio
// alone give nothing for it.
bool LVTrack_OxilMedia::hasAudio() { return formatOfType(kTLMediaType_Audio) || formatOfType(kTLMediaType_Muxed); }

Text LVTrack_OxilMedia::codecName()
{
    auto format = oxilFormatDescription();
    return format ? codecDisplayName(*format) : std::nullopt;
}

Text LVTrack_OxilMedia::formatName()
{
    auto format = oxilFormatDescription();
    return format && !format->formatName.empty() ? Text(format->formatName) : std::nullopt;
}

Text LVTrack_OxilMedia::formatSummary()
{
    if (auto name = formatName())
        return name;
    // Sound goes before pictures, so a muxed track, which passes both tests, is described by
    // audioFormatString().
    if (hasAudio())
        return audioFormatString();
    if (isVisual())
        return videoFormatString();
    // Any other kind of track, such as subtitles in a format of their own, is named by its codec, as the
    // legacy engine names it.
    return codecName() ? codecName() : mediaSubType();
}

// Pictures

DWSize LVTrack_OxilMedia::dimensions()
{
    auto format = formatOfType(kTLMediaType_Video);
    return format ? format->encodedSize() : DWSize();
}

int LVTrack_OxilMedia::depth()
{
    auto format = formatOfType(kTLMediaType_Video);
    return format ? format->video.depth : 0;
}

bool LVTrack_OxilMedia::singleFieldVideo()
{
    auto format = formatOfType(kTLMediaType_Video);
    return format && format->video.traits.fieldCount == 1;
}

Text LVTrack_OxilMedia::depthString()
{
    return formatOfType(kTLMediaType_Video) ? Text(nameOfDepth(depth())) : std::nullopt;
}

Text LVTrack_OxilMedia::videoFormatString()
{
    // The first name that exists wins; the subtype comes last, as it is only a four-character
    // code.
    Text name = formatName() ? formatName() : codecName() ? codecName() : mediaSubType();
    // Text has neither a size nor a depth to tell.
    return formatOfType(kTLMediaType_Video) ? Text(lumavex::videoFormatString(name.value_or(""), dimensions(), depth()))
                                            : name;
}

// Sound

std::optional<AudioStreamBasicDescription> LVTrack_OxilMedia::audioStreamBasicDescription()
{
    auto format = formatOfType(kTLMediaType_Audio);
    return format ? std::optional(format->audio.stream) : std::nullopt;
}

std::optional<AudioChannelLayout> LVTrack_OxilMedia::audioChannelLayout()
{
    auto format = formatOfType(kTLMediaType_Audio);
    if (!format)
        return std::nullopt;
    // A layout in the description wins. Otherwise one is made from the channel count, so 2
    // channels without a layout get the standard layout for 2.
    return format->audio.layout.value_or(AudioChannelLayout::standard(format->audio.stream.mChannelsPerFrame));
}

int LVTrack_OxilMedia::audioChannelCount()
{
    auto layout = audioChannelLayout();
    return layout ? saturatingCast<int>(layout->channelCount()) : 0;
}

float LVTrack_OxilMedia::audioSampleRate()
{
    double hertz = audioStreamBasicDescription().value_or(AudioStreamBasicDescription()).mSampleRate;
    // Half a hertz is added before the change to kilohertz, so 44100 gives 44.1005, while zero
    // stays zero instead of becoming 0.0005.
    return float(hertz > 0 ? (hertz + 0.5) / 1000 : hertz);
}

int LVTrack_OxilMedia::audioSampleSize()
{
    return saturatingCast<int>(audioStreamBasicDescription().value_or(AudioStreamBasicDescription()).mBytesPerPacket);
}

Text LVTrack_OxilMedia::channels()
{
    auto layout = audioChannelLayout();
    return layout ? Text(layout->name()) : std::nullopt;
}

Text LVTrack_OxilMedia::sampleSizeString()
{
    return formatOfType(kTLMediaType_Audio) ? Text(std::to_string(audioSampleSize())) : std::nullopt;
}

Text LVTrack_OxilMedia::sampleRateString()
{
    if (!formatOfType(kTLMediaType_Audio))
        return std::nullopt;
    return formatString(LVLocalizedStringFromKey("LVTrackAudioSampleRateStringFormat"), double(audioSampleRate()));
}

Text LVTrack_OxilMedia::audioFormatString()
{
    auto format = formatOfType(kTLMediaType_Audio);
    // A name is found only if the format isn't null, so the format can be dereferenced below. The
    // prefix is joined without a space, so any space must come from the localized string.
    if (auto name = format ? audioFormatName(*format) : std::nullopt)
        return protectionPrefix(format->audio.stream.mFormatID) + *name;
    return formatString(LVLocalizedStringFromKey("LVTrackAudioFormatStringFormat"),
        formatName() ? formatName() : codecName(), channels(), sampleRateString());
}

} // namespace lumavex
