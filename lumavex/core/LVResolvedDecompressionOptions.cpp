/*
 * Folds the wishes of one output after another into a single held dictionary, from which the
 * getters answer. Field mode, upscaling and frame interval go through a helper that picks between
 * two values; pixel-buffer attributes take a path of their own, because two sets may not fit
 * together. When they clash, or an output asks for the default, a flag goes up that nothing here
 * takes down, and sizes and formats wished for later are ignored.
 */
#include <lumavex/core/LVResolvedDecompressionOptions.h>

#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/media/Encoder.h>

namespace lumavex {
namespace {

/// By LVVideoFieldMode.
constexpr std::string_view fieldModeProperties[] = {
    kCXDecompressionProperty_FieldMode_BothFields,
    kCXDecompressionProperty_FieldMode_TopFieldOnly,
    kCXDecompressionProperty_FieldMode_BottomFieldOnly,
    kCXDecompressionProperty_FieldMode_DeinterlaceFields,
};

DWSize sizeIn(const Dictionary& attributes)
{
    return {attributes[kPXPixelBufferWidthKey].doubleValue(), attributes[kPXPixelBufferHeightKey].doubleValue()};
}

/// The larger of two wishes for one format and shape, from which the other can be scaled down.
std::optional<Dictionary> attributesServingBoth(Dictionary held, const Dictionary& wish)
{
    DWSize heldSize = sizeIn(held);
    DWSize wishedSize = sizeIn(wish);
    // Shapes are compared as exact quotients: 1920 by 1080 and 1280 by 720 both give 16/9 and
    // pass, while 720 by 480 gives 1.5 and is refused. The empty sizes are sorted out before the
    // division.
    if (pixelFormatsInAttributes(held) != pixelFormatsInAttributes(wish) || heldSize.isEmpty() || wishedSize.isEmpty()
        || heldSize.width / heldSize.height != wishedSize.width / wishedSize.height)
        return std::nullopt;
    // With equal shapes the width alone tells which is larger. Only the two size keys are taken
    // over; the rest of the held set stays.
    if (wishedSize.width > heldSize.width) {
        for (std::string_view key : {kPXPixelBufferWidthKey, kPXPixelBufferHeightKey})
            held.set(key, wish[key]);
    }
    return held;
}

/// The mode that keeps more of the picture.
LVVideoFieldMode fullerFieldMode(LVVideoFieldMode held, LVVideoFieldMode wish)
{
    using enum LVVideoFieldMode;
    // Both fields beat deinterlacing, which beats a single field. Between top only and bottom
    // only, the one held first stays.
    return wish == BothFields || (wish == DeinterlaceFields && held != BothFields) ? wish : held;
}

template <class T>
void resolve(Dictionary& held, const Dictionary& wishes, std::string_view key, auto choose)
{
    // A first wish is stored as it is, and only a later one is weighed against it: 1/30 held and
    // 1/60 wished give a frame interval of 1/60.
    if (wishes.contains(key))
        held.set(key, held.contains(key) ? Value(choose(held[key].to<T>(), wishes[key].to<T>())) : wishes[key]);
}

} // namespace

void LVResolvedDecompressionOptions::resolveDecompressionAttributes(const Dictionary& wishes)
{
    if (auto wish = wishes[LVResolvedDecompressionOptionsPixelBufferAttributesKey].as<Dictionary>())
        resolvePixelBufferAttributes(*wish);
    Dictionary& held = _decompressionAttributes;
    resolve<LVVideoFieldMode>(held, wishes, LVResolvedDecompressionOptionsVideoFieldModeKey, fullerFieldMode);
    resolve<bool>(held, wishes, LVResolvedDecompressionOptionsAllowUpscalingKey, std::logical_and());
    resolve<double>(held, wishes, LVResolvedDecompressionOptionsMinimumVideoFrameIntervalKey, std::ranges::min);
}

void LVResolvedDecompressionOptions::resolveDecompressionAttributesAndUseDefaultPixelBufferAttributes(
    const Dictionary& wishes)
{
    // Set before the wishes are merged, so that resolvePixelBufferAttributes passes over their
    // size and format too.
    _useDefaultPixelBufferAttributes = true;
    _decompressionAttributes.remove(LVResolvedDecompressionOptionsPixelBufferAttributesKey);
    resolveDecompressionAttributes(wishes);
}

void LVResolvedDecompressionOptions::resolvePixelBufferAttributes(const Dictionary& wish)
{
    constexpr std::string_view key = LVResolvedDecompressionOptionsPixelBufferAttributesKey;
    if (!_useDefaultPixelBufferAttributes && !_decompressionAttributes.contains(key))
        return _decompressionAttributes.set(key, wish);

    Dictionary merged = _decompressionAttributes[key].dictionaryValue();
    // Has to be asked here, because merged is moved from below.
    bool takesSurfaceProperties = LumavexCanUseGlazen() && !merged.contains(kPXPixelBufferGlazenPropertiesKey);
    if (!_useDefaultPixelBufferAttributes) {
        auto agreed = attributesServingBoth(std::move(merged), wish);
        // Without agreement the flag goes up and the set is emptied, so neither side's size or
        // format is kept.
        _useDefaultPixelBufferAttributes = !agreed;
        merged = agreed.value_or(Dictionary());
    }
    if (takesSurfaceProperties)
        merged.set(kPXPixelBufferGlazenPropertiesKey, wish[kPXPixelBufferGlazenPropertiesKey]);
    _decompressionAttributes.set(key, merged.empty() ? Value() : merged);
}

Dictionary LVResolvedDecompressionOptions::pixelBufferAttributes() const
{
    Dictionary attributes
        = _decompressionAttributes[LVResolvedDecompressionOptionsPixelBufferAttributesKey].dictionaryValue();
    if (!attributes.contains(kPXPixelBufferPixelFormatTypeKey))
        attributes.set(kPXPixelBufferPixelFormatTypeKey, allPixelFormats());
    return attributes;
}

Dictionary LVResolvedDecompressionOptions::cxDecompressionProperties() const
{
    auto mode = _decompressionAttributes[LVResolvedDecompressionOptionsVideoFieldModeKey].as<std::size_t>();
    // The number is an index into the table, whose order must follow the enum. A value of 4 or
    // more gives no property instead of a read past the end.
    if (!mode || *mode >= std::size(fieldModeProperties))
        return {};
    return {{kCXDecompressionPropertyKey_FieldMode, fieldModeProperties[*mode]}};
}

bool LVResolvedDecompressionOptions::allowUpscaling() const
{
    return _decompressionAttributes[LVResolvedDecompressionOptionsAllowUpscalingKey].as<bool>().value_or(true);
}

double LVResolvedDecompressionOptions::minimumVideoFrameInterval() const
{
    return _decompressionAttributes[LVResolvedDecompressionOptionsMinimumVideoFrameIntervalKey].doubleValue();
}

std::string LVResolvedDecompressionOptions::description() const
{
    return formatString("<%@: %p _decompressionAttributes = %@ _useDefaultPixelBufferAttributes = %@>", className(),
        this, _decompressionAttributes, _useDefaultPixelBufferAttributes ? "YES" : "NO");
}

} // namespace lumavex
