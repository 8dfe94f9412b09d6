#include <lumavex/StdMovieUI/StdMovieUISliderCell.h>

#include <lumavex/StdMovieUI/StdMovieUIButton.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKControl.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <cmath>

namespace lumavex {
namespace {

/// A drag this far above or below the track shows the value where it began.
constexpr double releaseBand = 32;
constexpr double secondsPerNotch = 0.01;

struct Images {
    struct Track {
        std::shared_ptr<ZKImage> left, middle, right;
        explicit Track(const std::string& kind)
            : left(barImage("slider_" + kind + "_leftcap"))
            , middle(barImage("slider_" + kind + "_middle"))
            , right(barImage("slider_" + kind + "_rightcap"))
        {
        }
    };
    Track normal {"normal"};
    Track selected {"selected"};
    Track empty {"empty"};
    std::shared_ptr<ZKImage> knob = barImage("normal_knob_withalpha");
    std::shared_ptr<ZKImage> pressedKnob = barImage("pressed_knob_withalpha");
    std::shared_ptr<ZKImage> editKnob = barImage("normal_editknob_withalpha");
    std::shared_ptr<ZKImage> pressedEditKnob = barImage("pressed_editknob_withalpha");
};

const Images& images()
{
    static const Images loaded;
    return loaded;
}

/// What tracking began with. Tracking is modal, so one set serves every slider.
struct TrackingStart {
    double value = 0;
    std::optional<std::pair<double, double>> selection;
    /// How far the pointer was from the knob's middle when it took hold.
    double offset = 0;
};
TrackingStart& tracking()
{
    static TrackingStart state;
    return state;
}

/// Repeats the image from the rectangle's bottom left corner, cut off at its edges.
void tileImage(const std::shared_ptr<ZKImage>& image, const DWRect& rect)
{
    const DWSize size = sizeOfImage(image);
    if (!image || rect.isEmpty() || size.isEmpty())
        return;
    const auto& context = *ZKGraphicsContext::currentContext();
    DWContext& port = context.graphicsPort();
    const DWContext::SavedState saved(port);
    port.clipToRect(rect);
    // Only the tiles that the clip lets through: a moving playhead redraws a few of them, not the whole track.
    const DWRect area = port.clipBoundingBox().intersection(rect);
    if (area.isEmpty())
        return;
    port.setAlpha(1);
    // From whole points, so that no tile falls between pixels and shows a seam; the clip keeps the edges exact.
    const DWPoint start {std::floor(rect.minX()), std::floor(rect.minY())};
    const auto firstRow = std::int64_t(std::floor((area.minY() - start.y) / size.height));
    const auto rows = std::int64_t(std::ceil((area.maxY() - start.y) / size.height));
    const auto firstColumn = std::int64_t(std::floor((area.minX() - start.x) / size.width));
    const auto columns = std::int64_t(std::ceil((area.maxX() - start.x) / size.width));
    for (std::int64_t row = std::max<std::int64_t>(firstRow, 0); row < rows; ++row) {
        for (std::int64_t column = std::max<std::int64_t>(firstColumn, 0); column < columns; ++column)
            image->drawInRect(context,
                {start.x + double(column) * size.width, start.y + double(row) * size.height, size.width, size.height});
    }
}

} // namespace

StdMovieUISliderCell::StdMovieUISliderCell()
{
    _minValue = 0;
    _maxValue = 1;
    // Tracking sends the actions itself, one for each move.
    sendActionOn(0);
}

void StdMovieUISliderCell::copyStateFrom(const ZKCell& other)
{
    ZKSliderCell::copyStateFrom(other);
    const auto& cell = static_cast<const StdMovieUISliderCell&>(other);
    _curValue = cell._curValue;
    _loadedPercentage = cell._loadedPercentage;
    _selection = cell._selection;
    _editable = cell._editable;
}

void StdMovieUISliderCell::needsDisplay() const
{
    if (auto* view = controlView())
        view->setNeedsDisplay();
}

void StdMovieUISliderCell::setMinValue(double value)
{
    const bool changed = value != _minValue;
    _minValue = value;
    _curValue = std::max(std::min(_curValue, _maxValue), _minValue);
    if (auto* control = dynamic_cast<ZKControl*>(controlView()); control && changed)
        control->updateCellInside(*this);
}

void StdMovieUISliderCell::setMaxValue(double value)
{
    const bool changed = value != _maxValue;
    _maxValue = value;
    _curValue = std::max(std::min(_curValue, _maxValue), _minValue);
    if (auto* control = dynamic_cast<ZKControl*>(controlView()); control && changed)
        control->updateCellInside(*this);
}

void StdMovieUISliderCell::setObjectValue(const Value& value)
{
    // Text reads as the number it starts with, as `setStringValue` reads it.
    const auto object = value.object<ZKObject>();
    const bool isNumeric = value.isNumber() || value.isString() || (object && object->numericValue());
    drawCellInside(value.isNil() ? 0.0 : isNumeric ? value.doubleValue() : 1.0);
}

void StdMovieUISliderCell::setStringValue(const std::string& text)
{
    drawCellInside(std::strtod(text.c_str(), nullptr));
}

void StdMovieUISliderCell::drawCellInside(double value)
{
    if (std::isnan(value))
        return;
    value = std::max(std::min(value, maxValue()), minValue());
    if (value == _curValue)
        return;
    if (_editable && _selecting)
        extendSelectionTo(value);
    auto* control = dynamic_cast<ZKControl*>(controlView());
    // Until the track has been laid out there is no knob to move, only the whole slider to draw.
    if (!control || _trackingRect.isEmpty()) {
        _curValue = value;
        if (control)
            control->updateCellInside(*this);
        return;
    }
    // The knob moves by whole pixels: a value that leaves it where it is needs no drawing, and one that moves
    // it needs only where it was and where it goes.
    const bool isFlipped = control->isFlipped();
    const DWRect before = knobRectFlipped(isFlipped);
    _curValue = value;
    const DWRect after = knobRectFlipped(isFlipped);
    if (after != before)
        control->setNeedsDisplayInRect(before.unionWith(after));
}

void StdMovieUISliderCell::extendSelectionTo(double value)
{
    if (_selection) {
        auto& [start, end] = *_selection;
        if (start + (end - start) * 0.5 > value)
            start = value;
        else
            end = value;
    } else {
        _selection = std::minmax(_curValue, value);
    }
    _selectionChanged = true;
    needsDisplay();
}

void StdMovieUISliderCell::setEditable(bool isEditable)
{
    if (isEditable == _editable)
        return;
    if (!isEditable) {
        _selection.reset();
        _selectionChanged = true;
    }
    _editable = isEditable;
    needsDisplay();
}

void StdMovieUISliderCell::setLoadedPercentage(double fraction)
{
    if (fraction == _loadedPercentage)
        return;
    _loadedPercentage = fraction;
    needsDisplay();
}

void StdMovieUISliderCell::setSelectionStart(double start, double end)
{
    if (start == end || !std::isfinite(start) || !std::isfinite(end))
        return deselect();
    _selection = std::minmax(start, end);
    needsDisplay();
}

std::pair<double, double> StdMovieUISliderCell::getSelectionStart() const
{
    return _selection.value_or(std::pair(_curValue, _curValue));
}

void StdMovieUISliderCell::deselect()
{
    _selection.reset();
    _selectionChanged = true;
    needsDisplay();
}

void StdMovieUISliderCell::setValueAndSendAction(double value)
{
    setDoubleValue(value);
    if (auto* control = dynamic_cast<ZKControl*>(controlView()))
        control->sendAction(action(), target());
}

void StdMovieUISliderCell::scrollWheel(const ZKEvent& event)
{
    const double delta = event.holds(ZKShiftKeyMask) ? event.deltaX : event.deltaY;
    if (std::isfinite(delta) && delta != 0)
        setValueAndSendAction(_curValue + delta * secondsPerNotch);
}

bool StdMovieUISliderCell::gotoNext()
{
    if (!_editable || !_selection)
        return false;
    const auto [start, end] = *_selection;
    if (start > _curValue || end > _curValue) {
        setValueAndSendAction(start > _curValue ? start : end);
        return true;
    }
    return false;
}

bool StdMovieUISliderCell::gotoPrevious()
{
    if (!_editable || !_selection)
        return false;
    const auto [start, end] = *_selection;
    if (_curValue > end || _curValue > start) {
        setValueAndSendAction(_curValue > end ? end : start);
        return true;
    }
    return false;
}

// Geometry.

double StdMovieUISliderCell::fractionOf(double value) const
{
    return _minValue < _maxValue ? (value - _minValue) / (_maxValue - _minValue) : 0;
}

DWSize StdMovieUISliderCell::cellSizeForBounds(const DWRect& bounds) const
{
    const double height = sizeOfImage(images().normal.middle).height;
    if (_trackingRect.width() != 0 && _trackingRect.height() != 0)
        return {bounds.width(), height};
    _trackingRect = DWRect(bounds.origin, {bounds.width(), height}).insetBy(1, 1);
    return _trackingRect.size;
}

bool StdMovieUISliderCell::_calcTrackRect(DWRect& rect, bool adjust) const
{
    const DWSize size = cellSizeForBounds(rect);
    if (size.width == 0 || size.height == 0)
        return false;
    rect = {rect.minX() + std::floor((rect.width() - size.width) * 0.5),
        rect.minY() + std::floor((rect.height() - size.height) * 0.5), size.width, size.height};
    if (adjust)
        rect = rect.insetBy(1, 1);
    return true;
}

double StdMovieUISliderCell::knobThickness() const
{
    return sizeOfImage(_editable ? images().editKnob : images().knob).height;
}

DWRect StdMovieUISliderCell::knobRectFlipped(bool isFlipped) const
{
    const DWSize knob = sizeOfImage(_editable ? images().editKnob : images().knob);
    const DWRect& track = _trackingRect;
    const double x = track.minX() + 1 + (track.width() - knob.width - 2) * fractionOf(_curValue);
    const double scale = pixelsPerPoint();
    return {
        std::round(x * scale) / scale, isFlipped ? track.minY() : track.maxY() - knob.height, knob.width, knob.height};
}

double StdMovieUISliderCell::pixelsPerPoint() const
{
    const auto* view = controlView();
    const auto* window = view ? view->window() : nullptr;
    const double scale = window ? window->backingScaleFactor() : 1;
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

DWRect StdMovieUISliderCell::spanRect(double from, double to, bool isFlipped) const
{
    const DWSize knob = sizeOfImage(_editable ? images().editKnob : images().knob);
    const DWRect& track = _trackingRect;
    const double span = track.width() - knob.width * 0.5 - 2;
    const bool hasRange = _minValue < _maxValue;
    const double start = hasRange ? from * span : 0;
    const double end = hasRange ? to * span : 0;
    return {track.minX() + 1 + start, isFlipped ? track.minY() : track.maxY() - knob.height, end - start, knob.height};
}

DWRect StdMovieUISliderCell::_selectionRectFlipped(bool isFlipped) const
{
    if (!_selection)
        return {};
    return spanRect(fractionOf(_selection->first), fractionOf(_selection->second), isFlipped);
}

DWRect StdMovieUISliderCell::_emptyDurationRectFlipped(bool isFlipped) const
{
    if (_loadedPercentage == 1.0)
        return {};
    return spanRect(_loadedPercentage, 1, isFlipped);
}

// Drawing.

void StdMovieUISliderCell::drawWithFrame(const DWRect& frame, ZKView* view)
{
    _trackingRect = frame;
    if (!_calcTrackRect(_trackingRect, false))
        return;
    _drawBar(_trackingRect, view && view->isFlipped());
    drawKnob();
}

void StdMovieUISliderCell::_drawBar(const DWRect& track, bool isFlipped)
{
    const auto& all = images();
    const bool startsSelected = _selection && _selection->first == _minValue;
    const bool endsSelected = _selection && _selection->second == _maxValue;
    const auto& leftCap = startsSelected ? all.selected.left
        : _loadedPercentage != 0         ? all.normal.left
                                         : all.empty.left;
    const auto& rightCap = endsSelected ? all.selected.right
        : _loadedPercentage < 1         ? all.empty.right
                                        : all.normal.right;
    const DWSize left = sizeOfImage(leftCap);
    const DWSize right = sizeOfImage(rightCap);
    DWRect bar = track.insetBy(0, (track.height() - left.height) * 0.5);
    bar.origin.y = std::floor(bar.minY());

    const auto& context = *ZKGraphicsContext::currentContext();
    const double leftWidth = std::floor(left.width);
    const double rightWidth = std::floor(right.width);
    if (leftCap)
        leftCap->drawInRect(context, {bar.minX(), bar.minY(), leftWidth, left.height}, {0, 0, leftWidth, left.height});
    if (rightCap)
        rightCap->drawInRect(context, {bar.maxX() - rightWidth, bar.minY(), rightWidth, right.height},
            {right.width - rightWidth, 0, rightWidth, right.height});

    const DWRect middle {
        bar.minX() + leftWidth, bar.minY(), std::ceil(bar.width() - leftWidth - rightWidth), bar.height()};
    tileImage(all.normal.middle, middle);
    if (const DWRect empty = _emptyDurationRectFlipped(isFlipped); !empty.isEmpty())
        tileImage(all.empty.middle, empty.intersection(middle));
    if (const DWRect selection = _selectionRectFlipped(isFlipped); !selection.isEmpty())
        tileImage(all.selected.middle, selection.intersection(middle));
}

void StdMovieUISliderCell::drawKnob()
{
    const auto* context = ZKGraphicsContext::currentContext();
    DWRect knob = knobRectFlipped(context && context->isFlipped());
    if (const auto* view = controlView()) {
        knob.size.width = std::min(knob.width(), view->bounds().width());
        knob.size.height = std::min(knob.height(), view->bounds().height());
    }
    const auto& all = images();
    const auto& image
        = _isPressed ? (_editable ? all.pressedEditKnob : all.pressedKnob) : (_editable ? all.editKnob : all.knob);
    if (image && context)
        image->drawInRect(*context, knob);
}

// Tracking.

bool StdMovieUISliderCell::trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp)
{
    const bool mayLeaveTrack = _mayLeaveTrack;
    if (!untilMouseUp) {
        DWRect adjusted = frame;
        if (!_calcTrackRect(adjusted, true) || adjusted != _trackingRect) {
            if (adjusted.size == _trackingRect.size)
                _trackingRect.origin = adjusted.origin;
            else
                _mayLeaveTrack = true;
        }
    }
    tracking().offset = 0;
    if (!_mayLeaveTrack && event.type == ZKEventType::LeftMouseDown) {
        const DWPoint location = view.locationOfEvent(event);
        if (knobRectFlipped(view.isFlipped()).contains(location)) {
            const double knobWidth = sizeOfImage(_editable ? images().editKnob : images().knob).width;
            tracking().offset = std::floor(knobWidth * 0.5 + _trackingRect.minX()
                + fractionOf(_curValue) * (_trackingRect.width() - knobWidth) - location.x);
        }
    }
    const bool result = ZKSliderCell::trackMouse(event, frame, view, untilMouseUp);
    _mayLeaveTrack = mayLeaveTrack;
    return result;
}

bool StdMovieUISliderCell::startTrackingAt(DWPoint point, ZKView& view)
{
    tracking().value = _curValue;
    tracking().selection = _selection;
    _isPressed = true;
    return continueTracking({}, point, view);
}

bool StdMovieUISliderCell::continueTracking(DWPoint, DWPoint point, ZKView& view)
{
    const auto& event = ZKApp().currentEvent();
    const bool isShifted = event && event->holds(ZKShiftKeyMask);
    if (event && event->type == ZKEventType::LeftMouseDown && !isShifted && _editable && _selection) {
        _selection.reset();
        _selectionChanged = true;
        view.setNeedsDisplay();
    }
    if (!event || event->type != ZKEventType::LeftMouseUp) {
        const double knobWidth = sizeOfImage(_editable ? images().editKnob : images().knob).width;
        const double travel = _trackingRect.width() - knobWidth;
        const double position = point.x - (knobWidth * 0.5 + _trackingRect.minX() - tracking().offset);
        const double fraction = travel > 0 ? std::clamp(position / travel, 0.0, 1.0) : 0;
        const double value = std::max((_maxValue - _minValue) * fraction + _minValue, _minValue);
        if (isShifted && _editable)
            extendSelectionTo(value);
        setValueAndSendAction(value);
    }
    if (point.y > _trackingRect.maxY() + releaseBand || point.y < _trackingRect.minY() - releaseBand) {
        _curValue = tracking().value;
        if (_editable)
            _selection = tracking().selection;
    }
    view.setNeedsDisplay();
    return true;
}

void StdMovieUISliderCell::stopTracking(DWPoint lastPoint, DWPoint point, ZKView& view, bool)
{
    _isPressed = false;
    continueTracking(point, lastPoint, view);
}

} // namespace lumavex
