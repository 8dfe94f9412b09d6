/*
 * Builds a tree of layers for a playback bar and keeps it in step with a time, a duration, a rate
 * and a chapter name. Each of these setters returns early on an equal value; otherwise it
 * announces the change, then updates text or marks layers for layout or redrawing. One delegate,
 * shared by the five layers that aren't text or root, later draws them and lays out the track,
 * telling them apart by address. The track's width, learned during that layout, feeds back into
 * the update interval. The layers must exist before a setter runs, since the setters use them
 * without a null test.
 */
#include <lumavex/hud/remote/LVHUDRemoteIndicatorView.h>

#include <lumavex/hud/remote/RemoteHUDGeometry.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/compositor/RZConstraintLayoutManager.h>
#include <lumavex/platform/compositor/RZTextLayer.h>
#include <lumavex/platform/compositor/RZTransaction.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/DWGradient.h>
#include <lumavex/platform/graphics/ZKImage.h>

#include <cmath>
#include <map>
#include <mutex>

namespace lumavex {
namespace {

using View = LVHUDRemoteIndicatorView;
using Attribute = RZConstraint::Attribute;
constexpr auto superlayer = RZConstraint::superlayer;

constexpr double textSize = 30;
/// Between the track's edge and the diamond.
constexpr double trackInset = 7;
/// Between the diamond and its labels' middles.
constexpr double labelDistance = 32;

// Makes a label without a delegate, since a text layer draws its own string. The shadow has no
// blur and is offset by two units, so it shows as a hard second edge under the letters.
std::shared_ptr<RZTextLayer> textLayer()
{
    auto layer = std::make_shared<RZTextLayer>();
    const auto font = ZKFont::boldSystemFontOfSize(textSize);
    layer->setFont(font);
    layer->setShadowColor(DWColor::gray(0.5, 0.5));
    layer->setShadowOffset({0, -2});
    layer->setShadowOpacity(1);
    layer->setShadowRadius(0);
    layer->setNeedsDisplayOnBoundsChange(true);
    return layer;
}

// Has to follow a change of string, as the bounds don't follow the text by themselves here. For
// the duration this matters beyond the label: its left edge is the track's right edge.
void sizeToText(RZTextLayer& layer) { layer.setBounds({{}, layer.preferredFrameSize()}); }

void drawBar(DWContext& context, const DWRect& b)
{
    const DWColor blue {0.039, 0.118, 0.192, 1};
    add_pillbox_path(context, b);
    context.clipToPath();
    // The gradient ends at half height, and afterEnd carries its black on over the rest of the
    // pill.
    context.drawLinearGradient(DWGradient({blue, DWColor::black()}), {0, 0}, {0, b.midY()}, {.afterEnd = true});
    // The same pill moved by half its height fills the half with the greater y. The clip set above
    // still holds, so whatever the moved pill has outside the bar is cut off.
    add_pillbox_path(context, b.offsetBy(0, b.height() / 2));
    context.setFillColor(blue);
    context.fillPath();
}

void drawTrack(DWContext& context, const DWRect& b)
{
    // The state is saved around the gradients because their clip is one unit inside the edge; the
    // outline drawn after the restore needs the whole pill.
    context.saveGState();
    add_pillbox_path(context, b.insetBy(1, 1));
    context.clipToPath();
    context.drawLinearGradient(DWGradient({{0.496, 0.856, 0.981, 1}, {0.315, 0.532, 0.725, 1}}), {0, 4}, {0, b.midY()});
    context.drawLinearGradient(DWGradient({{0.4, 0.63, 0.828, 1}, {0.349, 0.504, 0.73, 1}}), {0, b.midY()},
        {0, b.maxY() - 4}, {.afterEnd = true});
    context.restoreGState();
    add_pillbox_path(context, b);
    context.clipToPath();
    // Clipping uses up the current path, so the pill is added again for the stroke. The line is 8
    // wide and centred on the edge, but the clip leaves only its inner 4 units, which cover the
    // margins of 4 at which the gradients start and stop.
    add_pillbox_path(context, b);
    context.setStrokeColor({0.004, 0.02, 0.031, 1});
    context.setLineWidth(8);
    context.strokePath();
}

void drawThumb(DWContext& context, const DWRect& b)
{
    // The four corners are the middles of the rectangle's sides, which makes a diamond. The two
    // gradients below meet at its middle height with slightly different colours, giving a crease.
    context.clip(
        DWPath::withPolygon({{b.midX(), b.minY()}, {b.minX(), b.midY()}, {b.midX(), b.maxY()}, {b.maxX(), b.midY()}}));
    context.drawLinearGradient(
        DWGradient({{0.08, 0.157, 0.204, 1}, {0, 0.075, 0.141, 1}}), {b.minX(), b.minY()}, {b.minX(), b.midY()});
    context.drawLinearGradient(
        DWGradient({{0.016, 0.094, 0.145, 1}, {0.012, 0.055, 0.125, 1}}), {b.minX(), b.midY()}, {b.minX(), b.maxY()});
}

} // namespace

View::LVHUDRemoteIndicatorView(const DWRect& frame)
    : ZKView(frame)
    , _layerDelegate(std::make_shared<RZLayerDelegate>())
{
    buildLayers();
}

View::~LVHUDRemoteIndicatorView()
{
    // The drawing closures hold a bare pointer to this view, while the layers are shared and may
    // live longer. The list has to name each layer that buildLayers gives the delegate.
    for (const auto& layer : {_trackLayer, _backgroundLayer, _thumbLayer, _indicatorBackgroundLayer, _indicatorLayer})
        layer->setDelegate(nullptr);
}

// Creates the layers, nests them, ties them together with constraints and then sets the first
// values. The thumb, time and chapter layers get no constraints, because layoutTrack places them
// by hand in the track's coordinates.
void View::buildLayers()
{
    // The delegate belongs to the view, and the layers hold it weakly, so it can't outlive the view.
    _layerDelegate->drawLayer = [this](RZLayer& layer, DWContext& context) { draw(layer, context); };
    _layerDelegate->layoutSublayersOfLayer = [this](RZLayer& layer) {
        if (&layer == _trackLayer.get()) {
            // The width is stored before the sublayers are placed, and it is the full width,
            // without the inset that layoutTrack takes off.
            setTrackMagnitude(layer.bounds().width());
            layoutTrack();
        } else if (&layer == _backgroundLayer.get() || &layer == _indicatorBackgroundLayer.get()) {
            // A delegate that lays out takes the place of the layout manager, so it passes these on.
            RZConstraintLayoutManager::layoutManager()->layoutSublayersOfLayer(layer);
        }
    };
    auto root = std::make_shared<RZLayer>();
    root->setLayoutManager(RZConstraintLayoutManager::layoutManager());
    setLayer(root);
    setWantsLayer(true);

    // Makes a layer whose content comes from draw() through the shared delegate and is drawn again
    // whenever its size changes.
    auto drawn = [&](std::string name = {}) {
        auto layer = std::make_shared<RZLayer>();
        layer->setName(std::move(name));
        layer->setDelegate(_layerDelegate);
        layer->setNeedsDisplayOnBoundsChange(true);
        return layer;
    };
    _backgroundLayer = drawn();
    _backgroundLayer->setShadowOpacity(1);
    _backgroundLayer->setLayoutManager(RZConstraintLayoutManager::layoutManager());
    _backgroundLayer->addConstraint({Attribute::MidX, superlayer, Attribute::MidX});
    _backgroundLayer->addConstraint({Attribute::Width, superlayer, Attribute::Width});
    _backgroundLayer->addConstraint({Attribute::MidY, superlayer, Attribute::MidY});
    _backgroundLayer->addConstraint({Attribute::Height, superlayer, Attribute::Height});
    root->addSublayer(_backgroundLayer);

    _trackLayer = drawn();
    _thumbLayer = drawn();
    _thumbLayer->setHidden(true);
    _timeLayer = textLayer();
    _timeLayer->setHidden(true);
    _chapterNameLayer = textLayer();
    _chapterNameLayer->setAlignmentMode(kRZAlignmentCenter);
    _chapterNameLayer->setHidden(true);
    _durationLayer = textLayer();
    // The track's MaxX constraint finds this layer by its name, so the two strings must stay the
    // same.
    _durationLayer->setName("durationLayer");
    _durationLayer->setValue(DWSize {35, 0}, "margin");
    _indicatorBackgroundLayer = drawn("indicatorBackgroundLayer");
    _indicatorBackgroundLayer->setLayoutManager(RZConstraintLayoutManager::layoutManager());
    _indicatorLayer = drawn("indicatorLayer");
    _indicatorLayer->setShadowColor({0, 0, 1, 1});
    _indicatorLayer->setShadowOpacity(1);
    _indicatorLayer->setShadowOffset({0, 0});

    _trackLayer->addSublayer(_thumbLayer);
    _trackLayer->addSublayer(_timeLayer);
    _trackLayer->addSublayer(_chapterNameLayer);
    _backgroundLayer->addSublayer(_trackLayer);
    _backgroundLayer->addSublayer(_durationLayer);
    _backgroundLayer->addSublayer(_indicatorBackgroundLayer);
    _indicatorBackgroundLayer->addSublayer(_indicatorLayer);

    _indicatorBackgroundLayer->addConstraint({Attribute::MidY, superlayer, Attribute::MidY});
    // Horizontal places are multiples of the bar's height, so the left part keeps its shape at any
    // width. In a bar 100 high the indicator is 60 high and runs from x = 100 to 253.4, and the
    // track starts at 303.4.
    _indicatorBackgroundLayer->addConstraint({Attribute::Height, superlayer, Attribute::Height, 0.6f});
    _indicatorBackgroundLayer->addConstraint({Attribute::MinX, superlayer, Attribute::Height});
    _indicatorBackgroundLayer->addConstraint({Attribute::MaxX, superlayer, Attribute::Height, 2.534f});
    for (auto attribute : {Attribute::MidX, Attribute::Width, Attribute::MidY, Attribute::Height})
        _indicatorLayer->addConstraint({attribute, superlayer, attribute});
    _durationLayer->addConstraint({Attribute::MidY, superlayer, Attribute::MidY});
    _durationLayer->addConstraint({Attribute::MaxX, superlayer, Attribute::MaxX});
    _trackLayer->addConstraint({Attribute::MinX, superlayer, Attribute::Height, 3.034f});
    _trackLayer->addConstraint({Attribute::MaxX, "durationLayer", Attribute::MinX});
    _trackLayer->addConstraint({Attribute::MinY, superlayer, Attribute::MinY});
    _trackLayer->addConstraint({Attribute::MaxY, superlayer, Attribute::MaxY});

    setChapterName("");
    root->setNeedsLayout();
    // NaN is unequal even to itself, so these three calls get past the setters' equality tests
    // although the fields already hold NaN. That is what gives the labels and the hidden state
    // their first values.
    setDuration(NAN);
    setRate(NAN);
    setTime(NAN);
}

const KeyTable& View::keyTable() const
{
    static const KeyTable table(&ZKView::keyTable(),
        {
            key("time", &View::time, &View::setTime),
            key("duration", &View::duration, &View::setDuration),
            key("rate", &View::rate, &View::setRate),
            {"chapterName", [](ZKObject& view) { return Value(static_cast<View&>(view).chapterName()); },
                [](ZKObject& view, const Value& name) {
                    static_cast<View&>(view).setChapterName(name.as<std::string>());
                }},
            key("trackMagnitude", &View::trackMagnitude),
            key("updateInterval", &View::updateInterval).dependingOn({"trackMagnitude", "rate", "duration"}),
        });
    return table;
}

std::vector<std::string> View::exposedBindings() const { return {"chapterName", "time", "duration", "rate"}; }

Value::Kind View::valueClassForBinding(std::string_view binding) const
{
    // Kept in step with the names in exposedBindings; other names go to the base class.
    if (binding == "chapterName")
        return Value::Kind::String;
    if (binding == "time" || binding == "duration" || binding == "rate")
        return Value::Kind::Real;
    return ZKView::valueClassForBinding(binding);
}

// What it shows

void View::showText(RZTextLayer& layer, double seconds, bool always)
{
    // Without a formatter there is no text, and the layer's string is cleared. With one, an
    // unchanged string is skipped unless the caller asks for it always, which saves work when many
    // times format alike.
    const auto text = _timeFormatter ? std::optional(_timeFormatter->stringForObjectValue(seconds)) : std::nullopt;
    if (!always && text && text == layer.string())
        return;
    {
        RZTransaction transaction(RZTransaction::withoutActions);
        layer.setString(text);
    }
    sizeToText(layer);
}

void View::setTime(double seconds)
{
    if (seconds == _time)
        return;
    // Comes after the equality test, so that an equal value isn't announced, and before the
    // assignment, so that the change falls within its scope.
    ChangingKey change(*this, "time");
    _time = seconds;
    showText(*_timeLayer, _time, false);
    // Only marks the track; the diamond moves when the delegate is next asked to lay it out, so
    // several changes can share one pass.
    _trackLayer->setNeedsLayout();
}

void View::setDuration(double seconds)
{
    if (seconds == _duration)
        return;
    ChangingKey change(*this, "duration");
    _duration = seconds;
    // Zero, negative, infinite and NaN durations give no place on the track, so the diamond and
    // its two labels are hidden. The duration label itself stays.
    const bool isShown = _duration > 0 && std::isfinite(_duration);
    for (const auto& layer :
        {_thumbLayer, std::shared_ptr<RZLayer>(_timeLayer), std::shared_ptr<RZLayer>(_chapterNameLayer)})
        layer->setHidden(!isShown);
    showText(*_durationLayer, _duration, false);
    _trackLayer->setNeedsLayout();
}

void View::setRate(double rate)
{
    if (rate == _rate)
        return;
    ChangingKey change(*this, "rate");
    _rate = rate;
    _indicatorBackgroundLayer->setNeedsDisplay();
    _indicatorLayer->setNeedsDisplay();
}

// The layer's string is the only store of the name, so there is no field to keep equal to it.
std::string View::chapterName() const { return _chapterNameLayer->string().value_or(""); }

void View::setChapterName(const std::optional<std::string>& name)
{
    // Null and the empty string count as the same name, so going from one to the other announces
    // nothing.
    const std::string text = name.value_or("");
    if (_chapterNameLayer->string() == text)
        return;
    ChangingKey change(*this, "chapterName");
    RZTransaction transaction(RZTransaction::withoutActions);
    _chapterNameLayer->setString(text);
    sizeToText(*_chapterNameLayer);
}

void View::setTimeFormatter(std::shared_ptr<const ZKFormatter> formatter)
{
    if (formatter == _timeFormatter)
        return;
    _timeFormatter = std::move(formatter);
    // Passing true rewrites and resizes both labels even if the new formatter gives the same text.
    showText(*_timeLayer, _time, true);
    _trackLayer->setNeedsLayout();
    showText(*_durationLayer, _duration, true);
}

void View::setRateThresholds(std::span<const double> thresholds)
{
    // The whole list is checked before anything is written, so {2, 1} raises and leaves the old
    // thresholds. Entries after the third are checked too, though only three are stored.
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        if (thresholds[i] <= 0)
            throw ZKException(ZKInvalidArgumentException, "Thresholds must be positive numbers.");
        if (i + 1 < thresholds.size() && thresholds[i] >= thresholds[i + 1])
            throw ZKException(ZKInvalidArgumentException, "Thresholds must be unique and in increasing order.");
    }
    const std::size_t count = std::min<std::size_t>(thresholds.size(), 3);
    bool didChange = false;
    for (std::size_t i = 0; i < count; ++i) {
        didChange |= thresholds[i] != _rateThresholds[i];
        _rateThresholds[i] = thresholds[i];
    }
    _rateThresholdCount = count;
    if (didChange) {
        _indicatorBackgroundLayer->setNeedsDisplay();
        _indicatorLayer->setNeedsDisplay();
    }
}

double View::updateInterval() const
{
    if (_rate == 0)
        return INFINITY;
    const double perPoint = _duration / _trackMagnitude;
    // For example, 60 s over 300 points is 0.2 s a point, and at rate 2 that passes in 0.1 s. With
    // 600 s a point stands for 2 s, which is cut to 1. An unknown duration counts as 1 as well.
    return (std::isnan(perPoint) ? 1 : std::fmin(1, perPoint)) / _rate;
}

void View::setTrackMagnitude(double magnitude)
{
    // Layout reports the width on each pass, so this test keeps observers from hearing about
    // passes that didn't change it.
    if (magnitude == _trackMagnitude)
        return;
    ChangingKey change(*this, "trackMagnitude");
    _trackMagnitude = magnitude;
}

void View::layoutTrack()
{
    RZTransaction transaction(RZTransaction::withoutActions);
    const DWRect r = _trackLayer->bounds().insetBy(trackInset, trackInset);
    const double side = r.height();
    double fraction = _duration == 0 ? 0 : _time / _duration;
    // NaN has to go before the clamp, which would let it through. Times outside the movie then
    // stop at the track's ends.
    if (std::isnan(fraction))
        fraction = 0;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The diamond's own width is taken off the travel, so it stays inside at both ends. A track of
    // 514 by 54 leaves 500 by 40 after the inset; a quarter of the way in, the diamond starts at 7
    // + 460 * 0.25 = 122.
    _thumbLayer->setFrame({std::round(r.minX() + (r.width() - side) * fraction), r.minY(), side, side});
    const DWRect thumb = _thumbLayer->frame();
    const DWPoint at = _thumbLayer->position();
    _timeLayer->setPosition({at.x, thumb.minY() - labelDistance});
    _chapterNameLayer->setPosition({at.x, thumb.maxY() + labelDistance});
}

// Drawing

std::optional<std::string> View::indicatorBackgroundImageName() const
{
    // Rates up to normal speed, in either direction, have no backdrop. The thresholds play no part
    // here.
    if (std::fabs(_rate) <= 1)
        return std::nullopt;
    return _rate > 0 ? "RemoteHUD-FF-BG" : "RemoteHUD-RW-BG";
}

std::optional<std::string> View::indicatorImageName() const
{
    const double magnitude = std::fabs(_rate);
    std::size_t level = 0;
    // Counts the thresholds reached: with {2, 4, 8}, a rate of -5 passes two and gives
    // "RemoteHUD-RW-2". NaN passes none, so like a rate under the first threshold it gets one of
    // the unnumbered images.
    while (level < _rateThresholdCount && !(magnitude < _rateThresholds[level]) && !std::isnan(magnitude))
        ++level;
    if (level == 0)
        return _rate == 0 ? "RemoteHUD-Play" : "RemoteHUD-Pause";
    if (level > 3)
        return std::nullopt;
    return std::string(_rate > 0 ? "RemoteHUD-FF-" : "RemoteHUD-RW-") + std::to_string(level);
}

void View::draw(RZLayer& layer, DWContext& context)
{
    const DWRect b = layer.bounds();
    if (&layer == _backgroundLayer.get() || &layer == _trackLayer.get() || &layer == _thumbLayer.get())
        context.setShouldAntialias(true);
    if (&layer == _backgroundLayer.get())
        return drawBar(context, b);
    if (&layer == _trackLayer.get())
        return drawTrack(context, b);
    if (&layer == _thumbLayer.get())
        return drawThumb(context, b);
    std::optional<std::string> name;
    if (&layer == _indicatorBackgroundLayer.get())
        name = indicatorBackgroundImageName();
    else if (&layer == _indicatorLayer.get())
        name = indicatorImageName();
    // Both indicator layers are the same size, so the backdrop and the image in front of it line up.
    if (const auto image = name ? imageNamed(*name) : nullptr) {
        const ZKGraphicsContext drawing(context);
        image->drawInRect(
            drawing, integral_rect_with_aspect_ratio_for_rect(context, image->size(), _indicatorLayer->bounds()));
    }
}

std::shared_ptr<ZKImage> View::imageNamed(std::string_view name)
{
    static std::mutex mutex;
    // The map is never destroyed, so it stays usable while other static objects are torn down at
    // exit. std::less<> allows a lookup by string_view without building a string.
    static auto& cache = *new std::map<std::string, std::shared_ptr<ZKImage>, std::less<>>;
    const std::scoped_lock lock(mutex);
    if (const auto cached = cache.find(name); cached != cache.end())
        return cached->second;
    auto image = ZKImage::imageForResource(ZKBundle::libraryBundle(), name);
    // A failed load isn't remembered, so the next call for that name tries again. The lock is held
    // during loading, which keeps two threads from loading the same image at once.
    if (image)
        cache.emplace(name, image);
    return image;
}

} // namespace lumavex
