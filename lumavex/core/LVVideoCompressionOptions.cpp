/*
 * Describes how video is to be compressed and answers questions about it: the resulting picture
 * size, the input buffers the encoder wants, a summary for the user, and whether a machine is up
 * to it. The settings are fixed at construction. The buffer attributes alone are worked out later,
 * on first request, and then kept. Size, attributes and summary use the stored width and height
 * just for fitsWithinSize, whereas the hardware check and the equality test read them in any mode.
 */
#include <lumavex/core/LVVideoCompressionOptions.h>

#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Hardware.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/media/Codecs.h>
#include <lumavex/platform/media/Encoder.h>

#include <algorithm>

namespace lumavex {

LVVideoCompressionOptions::LVVideoCompressionOptions(Tetrakind codecType, std::int64_t sizeMode, std::int64_t width,
    std::int64_t height, std::optional<Dictionary> cxCompressionProperties)
    : _codecType(codecType)
    , _sizeMode(sizeMode)
    , _width(width)
    , _height(height)
    , _properties(std::move(cxCompressionProperties))
{
}

std::shared_ptr<LVVideoCompressionOptions> LVVideoCompressionOptions::compressionOptionsWithDescription(
    const Dictionary& preset)
{
    return std::make_shared<LVVideoCompressionOptions>(LVTetrakindForString(preset["codecType"].stringValue()),
        preset["sizeMode"].integerValue(), preset["width"].integerValue(), preset["height"].integerValue(),
        preset["cxCompressionProperties"].as<Dictionary>());
}

std::string LVVideoCompressionOptions::mediaType() const { return std::string(LVMediaTypeVideo); }

DWSize LVVideoCompressionOptions::compressedSizeForOriginalSize(DWSize original) const
{
    // The two enumerators double as divisors: 1920 × 1080 becomes 960 × 540 with 2, and 480 × 270
    // with 4.
    if (_sizeMode == halvesSize || _sizeMode == quartersSize)
        return {original.width / double(_sizeMode), original.height / double(_sizeMode)};
    // The empty check also keeps the divisions below from dividing by zero.
    if (_sizeMode != fitsWithinSize || original.isEmpty())
        return original;
    DWSize most {double(_width), double(_height)};
    // The axis with the smaller ratio sets the scale. For 1920 × 1080 within 640 × 480 the ratios
    // are 0.33 across and 0.44 down, so the width rules and the result is 640 × 360. Smaller
    // pictures are enlarged: 320 × 240 becomes 640 × 480.
    if (most.height / original.height > most.width / original.width)
        return {most.width, most.width * original.height / original.width};
    return {most.height * original.width / original.height, most.height};
}

const std::optional<Dictionary>& LVVideoCompressionOptions::_preferredInputPixelBufferAttributes() const
{
    // Concurrent first calls wait for a single query. Nothing writes the member afterwards, so the
    // returned reference stays valid and unchanged for the life of this object. If the query
    // throws, the flag stays unset and the next call tries again.
    std::call_once(_encoderWasAsked, [this] { _inputAttributes = attributesOfEncoder(); });
    return _inputAttributes;
}

std::optional<Dictionary> LVVideoCompressionOptions::attributesOfEncoder() const
{
    if (_sizeMode != fitsWithinSize || _width < 1 || _height < 1)
        return std::nullopt;
    auto encoder = VideoEncoder::create({.codec = _codecType,
        .width = saturatingCast<int>(_width),
        .height = saturatingCast<int>(_height),
        .properties = _properties.value_or(Dictionary())});
    Dictionary attributes = encoder ? encoder->pixelBufferAttributes() : Dictionary();
    // Set after the encoder's own attributes, so these sizes replace any it gave under the same
    // keys. They are present even when no encoder could be created.
    attributes.set(kPXPixelBufferWidthKey, _width);
    attributes.set(kPXPixelBufferHeightKey, _height);
    return attributes;
}

std::string LVVideoCompressionOptions::localizedCompressionOptionsSummary() const
{
    std::string summary = LVCompressionOptions::localizedCompressionOptionsSummary();
    if (!summary.empty())
        return summary;
    auto codec = codecDisplayName(kTLMediaType_Video, _codecType);
    summary = trimmed(codec ? formatString(LVLocalizedStringFromKey("LVCompressionOptionsCompressorSummary"), *codec)
                            : LVStringForTetrakind(_codecType));
    if (_sizeMode == fitsWithinSize)
        summary += '\n' + formatString(LVLocalizedStringFromKey("LVCompressionOptionsSizeSummary"), _width, _height);
    return summary;
}

bool LVVideoCompressionOptions::isRecommendedOnCurrentHardware() const
{
    return isRecommendedOnHardware(hardwareModel());
}

bool LVVideoCompressionOptions::isRecommendedOnHardware(std::string_view model) const
{
    // Both sides must reach the limit: 1280 × 720 counts, 1920 × 700 doesn't. Smaller sizes are
    // accepted without consulting the list.
    bool isHighDefinition = _width >= 1280 && _height >= 720;
    return !isHighDefinition || std::ranges::count(listNamed("systemList"), Value(model)) == 0;
}

bool LVVideoCompressionOptions::isEqualToCompressionOptions(const LVCompressionOptions& other) const
{
    // The cast gives null for another kind of options, which then compares unequal. Absent
    // properties also differ from an empty dictionary.
    const auto* video = dynamic_cast<const LVVideoCompressionOptions*>(&other);
    return video && _codecType == video->_codecType && _sizeMode == video->_sizeMode && _width == video->_width
        && _height == video->_height && _properties == video->_properties;
}

} // namespace lumavex
