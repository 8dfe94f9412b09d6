/*
 * Lays out and draws the groove of a time slider, and tells which part of it a point hits. Both
 * hitTest and render start from measure, so that hits and drawing agree on the geometry. The thumb
 * is measured here but not drawn. render paints the groove first and then lightens what lies
 * outside the highlighted ranges.
 */
#include <lumavex/hud/widgets/LVUITimelineSlider.h>

#include <lumavex/hud/widgets/LVUIDrawing.h>
#include <lumavex/hud/widgets/LVUIGeometry.h>
#include <lumavex/hud/widgets/SliderParts.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr double height = 13, thumbRadius = 4, cornerRadius = 5;

} // namespace

LVUITimelineSlider::LVUITimelineSlider(const Dictionary& options)
    : _value(options[LVUIValueKey].as<double>().value_or(NAN))
    , _ranges(options[LVUIWidgetTimelineSliderHighlightedRangesKey])
{
}

LVUIMeasurements LVUITimelineSlider::measure(const DWRect& bounds) const
{
    // The minimum of 8 keeps the track's width from going negative. With bounds 100 wide at x 0,
    // the track runs from 4 to 96, and a value of 0.5 centres the thumb at 4 + 0.5 * 92 = 50.
    const DWRect rect(bounds.origin, {std::fmax(2 * thumbRadius, bounds.width()), height});
    const DWRect track(rect.minX() + thumbRadius, rect.minY() + 2, rect.width() - 2 * thumbRadius, 10);
    LVUIMeasurements measurements = measureFixedSize(rect);
    measurements.trackBounds = track;
    // Without a value there is no thumb to report, and hitTestSlider then answers with the body
    // for the whole slider.
    if (!std::isnan(_value))
        measurements.thumbBounds = squareAround({track.minX() + _value * track.width(), track.midY()}, thumbRadius);
    return measurements;
}

LVUIPart LVUITimelineSlider::hitTest(DWPoint point, const DWRect& bounds) const
{
    return hitTestSlider(point, measure(bounds), &DWPoint::x);
}

void LVUITimelineSlider::render(DWContext& context, const DWRect& bounds) const
{
    const DWRect rect = *measure(bounds).bounds;
    const DWRect groove(rect.minX(), rect.minY() + 3, rect.width(), 9);
    const DWPath shape = DWPath::withRoundedRect(groove, cornerRadius);
    drawGroove(context, groove, shape, DWGradient({grayLevel(7, 0.3), DWColor::gray(0.014549, 0.629)}));
    // This comes last because the clip and fill colour that it sets stay in the context. An empty
    // array shades the whole groove, while a value of another kind shades nothing.
    if (_ranges.kind() == Value::Kind::Array)
        highlightUnhighlightedRanges(context, rect, shape);
}

void LVUITimelineSlider::highlightUnhighlightedRanges(
    DWContext& context, const DWRect& bounds, const DWPath& shape) const
{
    const DWRect track = *measure(bounds).trackBounds;
    std::vector<std::pair<double, double>> gaps;
    double gapStart = 0;
    auto endGapAt = [&](double end) {
        if (end > gapStart)
            gaps.emplace_back(track.minX() + gapStart * track.width(), track.minX() + end * track.width());
    };
    const Array& ranges = _ranges.arrayValue();
    // The array alternates starts and lengths, as fractions of the track and in rising order; an
    // unpaired last entry is ignored. {0.2, 0.3} leaves the gaps 0 to 0.2 and 0.5 to 1.
    for (std::size_t i = 0; i + 1 < ranges.size(); i += 2) {
        endGapAt(ranges[i].doubleValue());
        gapStart = ranges[i].doubleValue() + ranges[i + 1].doubleValue();
    }
    endGapAt(1);
    if (gaps.empty())
        return;

    // Shading that reaches an end of the thumb's travel goes on into the groove's round end.
    const double halfPixel = std::abs(context.convertToUserSpace(DWSize {1, 1}).width) / 2;
    // The tolerance of half a device pixel absorbs rounding in the fractions. A single gap may be
    // widened at both ends.
    if (gaps.front().first <= track.minX() + halfPixel)
        gaps.front().first = bounds.minX();
    if (gaps.back().second >= track.maxX() - halfPixel)
        gaps.back().second = bounds.maxX();

    DWPath shading;
    for (const auto& [left, right] : gaps)
        shading.addPath(DWPath::withRect({left, bounds.minY(), right - left, bounds.height()}));
    // The rectangles are as tall as the bounds, so the clip is what gives the shading the groove's
    // outline.
    context.clip(shape);
    context.setFillColor(DWColor::gray(1, 0.25));
    context.fill(shading);
}

} // namespace lumavex
