/*
 * Draws, measures and hit-tests widgets that a dictionary of options describes, by passing each
 * request to the functions of the class that the options select. If the options say flipped, the
 * context, the tested point or the measured rectangles are mirrored within the bounds on the way.
 * Measurements leave as nested dictionaries of numbers, which the last two functions turn back
 * into rectangles and sizes.
 */
#include <lumavex/hud/LVUI.h>

#include <lumavex/hud/widgets/LVUIClass.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {
namespace {

constexpr std::string_view xKey = "X", yKey = "Y", widthKey = "Width", heightKey = "Height";

// Rectangles and sizes have separate tables because a rectangle has a position to flip and a size
// doesn't.
constexpr std::pair<std::string_view, std::optional<DWRect> LVUIMeasurements::*> rectMeasurements[] = {
    {LVUIMeasurementBoundsKey, &LVUIMeasurements::bounds},
    {LVUIMeasurementExtentKey, &LVUIMeasurements::extent},
    {LVUIMeasurementContentBoundsKey, &LVUIMeasurements::contentBounds},
    {LVUIMeasurementTrackBoundsKey, &LVUIMeasurements::trackBounds},
    {LVUIMeasurementThumbBoundsKey, &LVUIMeasurements::thumbBounds},
};

constexpr std::pair<std::string_view, std::optional<DWSize> LVUIMeasurements::*> sizeMeasurements[] = {
    {LVUIMeasurementNaturalSizeKey, &LVUIMeasurements::naturalSize},
    {LVUIMeasurementMinimumSizeKey, &LVUIMeasurements::minimumSize},
    {LVUIMeasurementMaximumSizeKey, &LVUIMeasurements::maximumSize},
};

bool isFlipped(const Dictionary& options) { return isTrue(options[LVUIIsFlippedKey]); }

Dictionary entriesOf(DWSize size) { return {{widthKey, size.width}, {heightKey, size.height}}; }

Dictionary entriesOf(const DWRect& rect)
{
    return {{xKey, rect.minX()}, {yKey, rect.minY()}, {widthKey, rect.width()}, {heightKey, rect.height()}};
}

DWSize sizeIn(const Dictionary& entries) { return {entries[widthKey].doubleValue(), entries[heightKey].doubleValue()}; }

} // namespace

void LVUIDraw(DWContext& context, const Dictionary& options, const DWRect& bounds)
{
    // A class without a render function draws nothing, and the context is left untouched.
    const auto render = getClassForOptions(options).render;
    if (!render)
        return;
    // The state is saved before the flip, so that the mirroring doesn't outlast this call.
    const DWContext::SavedState saved(context);
    if (isFlipped(options))
        context.flipCTM(bounds);
    render(options, context, bounds);
}

std::optional<Dictionary> LVUICopyMeasurements(
    const Dictionary& options, const std::set<std::string_view>& keys, const DWRect& bounds)
{
    const auto measurements = measureWidget(options, bounds);
    // An empty set of keys gives no result, just as a failed measurement does. A key that is
    // unknown, or that the widget has no value for, is merely absent from the dictionary.
    if (!measurements || keys.empty())
        return std::nullopt;
    Dictionary results;
    for (const auto& [key, field] : rectMeasurements) {
        if (const auto& rect = *measurements.*field; rect && keys.contains(key))
            results.set(key, entriesOf(isFlipped(options) ? LVUIDWRectFlipInRect(*rect, bounds) : *rect));
    }
    for (const auto& [key, field] : sizeMeasurements) {
        if (const auto& size = *measurements.*field; size && keys.contains(key))
            results.set(key, entriesOf(*size));
    }
    return results;
}

LVUIPart LVUIHitTest(const Dictionary& options, DWPoint point, const DWRect& bounds)
{
    const auto hitTest = getClassForOptions(options).hitTest;
    if (!hitTest)
        return LVUIPartNone;
    // Only the point needs flipping, since bounds mirrored within themselves stay the same.
    return hitTest(options, isFlipped(options) ? LVUIDWPointFlipInRect(point, bounds) : point, bounds);
}

std::optional<DWRect> LVUIMeasuredRect(const Dictionary& measurements, std::string_view key)
{
    const Dictionary& entries = measurements[key].dictionaryValue();
    // The X entry marks a rectangle, as sizes are written without one. A missing measurement or a
    // size therefore gives nothing, not a rectangle of zeros.
    if (!entries.contains(xKey))
        return std::nullopt;
    return DWRect({entries[xKey].doubleValue(), entries[yKey].doubleValue()}, sizeIn(entries));
}

std::optional<DWSize> LVUIMeasuredSize(const Dictionary& measurements, std::string_view key)
{
    const Dictionary& entries = measurements[key].dictionaryValue();
    // Rectangles have a width too, so the absence of X is what identifies a size.
    return entries.contains(widthKey) && !entries.contains(xKey) ? std::optional(sizeIn(entries)) : std::nullopt;
}

} // namespace lumavex
