#include <lumavex/core/LVFormatDescription.h>

#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/media/Codecs.h>

namespace lumavex {
namespace {

std::optional<std::string> mediaTypeOf(const TLFormatDescription& format)
{
    for (std::string_view type : {LVMediaTypeVideo, LVMediaTypeSound, LVMediaTypeText, LVMediaTypeMuxed}) {
        if (fourCC(type) == format.mediaType)
            return std::string(type);
    }
    return std::nullopt;
}

std::string_view muxedSummaryKey(Tetrakind subtype)
{
    switch (subtype) {
    case fourCC("dv  "):
        return "LVFormatDescriptionDVMuxedMediaFormatSummary";
    case fourCC("mp1s"):
        return "LVFormatDescriptionMPEG1SystemMuxedMediaFormatSummary";
    case fourCC("mp2p"):
        return "LVFormatDescriptionMPEG2ProgramMuxedMediaFormatSummary";
    case fourCC("mp2t"):
        return "LVFormatDescriptionMPEG2TransportMuxedMediaFormatSummary";
    default:
        return "LVFormatDescriptionGenericMuxedMediaFormatSummary";
    }
}

std::string videoSummary(const TLFormatDescription& format)
{
    auto name = codecDisplayName(format).value_or(
        LVLocalizedStringFromKey("LVFormatDescriptionGenericVideoMediaFormatSummary"));
    DWSize encoded = format.encodedSize();
    DWSize clean = format.displaySize();
    std::string_view key = clean == DWSize {} || clean == encoded
        ? "LVFormatDescriptionVideoFormatSummary"
        : "LVFormatDescriptionVideoWithCleanApertureFormatSummary";
    return formatString(LVLocalizedStringFromKey(key), name, encoded.width, encoded.height, clean.width, clean.height);
}

} // namespace

LVFormatDescription::LVFormatDescription(TLFormatDescriptionRef format)
    : _format(std::move(format))
    , _mediaType(_format ? mediaTypeOf(*_format) : std::nullopt)
{
}

std::shared_ptr<LVFormatDescription> LVFormatDescription::formatDescriptionWithOxilFormatDescription(
    TLFormatDescriptionRef format)
{
    return std::make_shared<LVFormatDescription>(std::move(format));
}

std::shared_ptr<LVFormatDescription> LVFormatDescription::initEmptyFormatDescriptionWithMediaType(
    std::string_view mediaType)
{
    auto description = std::make_shared<LVFormatDescription>();
    description->_mediaType = mediaType;
    return description;
}

Tetrakind LVFormatDescription::formatType() const
{
    if (!_format)
        return 0;
    // One tag serves several sound codecs, and uncompressed sound has many.
    Tetrakind soundFormat = _format->audio.stream.mFormatID;
    return soundFormat ? soundFormat : _format->mediaSubType;
}

std::string LVFormatDescription::localizedFormatSummary() const
{
    switch (_format ? _format->mediaType : 0) {
    case kTLMediaType_Video:
        return videoSummary(*_format);
    case kTLMediaType_Audio:
        return audioFormatName(*_format).value_or(
            LVLocalizedStringFromKey("LVFormatDescriptionGenericAudioMediaFormatSummary"));
    case kTLMediaType_Muxed:
        return LVLocalizedStringFromKey(muxedSummaryKey(_format->mediaSubType));
    case kTLMediaType_Text:
        return LVLocalizedStringFromKey("LVFormatDescriptionGenericTextMediaFormatSummary");
    default:
        return LVLocalizedStringFromKey("LVFormatDescriptionGenericUnknownMediaFormatSummary");
    }
}

Dictionary LVFormatDescription::formatDescriptionAttributes() const
{
    switch (_format ? _format->mediaType : 0) {
    case kTLMediaType_Video:
        return {
            {LVFormatDescriptionVideoEncodedPixelsSizeAttribute, _format->encodedSize()},
            {LVFormatDescriptionVideoCleanApertureDisplaySizeAttribute, _format->displaySize(true)},
            {LVFormatDescriptionVideoProductionApertureDisplaySizeAttribute, _format->displaySize(false)},
        };
    case kTLMediaType_Audio: {
        const auto& layout = _format->audio.layout;
        const Data& cookie = _format->configuration;
        return {
            {LVFormatDescriptionAudioStreamBasicDescriptionAttribute, _format->audio.stream},
            {LVFormatDescriptionAudioChannelLayoutAttribute, layout ? Value(layout->bytes()) : Value()},
            {LVFormatDescriptionAudioMagicCookieAttribute, cookie.empty() ? Value() : Value(cookie)},
        };
    }
    default:
        return {};
    }
}

bool LVFormatDescription::isEqualToFormatDescription(const LVFormatDescription& other) const
{
    if (_format && other._format)
        return _format == other._format || *_format == *other._format;
    return !_format && !other._format && _mediaType == other._mediaType;
}

bool LVFormatDescription::isEqual(const ZKObject& other) const
{
    const auto* description = dynamic_cast<const LVFormatDescription*>(&other);
    return description && isEqualToFormatDescription(*description);
}

const KeyTable& LVFormatDescription::keyTable() const
{
    static const KeyTable table(nullptr,
        {
            key("mediaType", &LVFormatDescription::mediaType),
            key("formatType", &LVFormatDescription::formatType),
            key("localizedFormatSummary", &LVFormatDescription::localizedFormatSummary),
            key("formatDescriptionAttributes", &LVFormatDescription::formatDescriptionAttributes),
        });
    return table;
}

Value LVFormatDescription::valueForKey(std::string_view key)
{
    Value attribute = attributeForKey(key);
    return attribute.isNil() ? ZKObject::valueForKey(key) : attribute;
}

} // namespace lumavex
