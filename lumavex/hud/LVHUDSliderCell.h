#pragma once

#include <lumavex/platform/ui/ZKCell.h>

namespace lumavex {

/// A knob on a horizontal groove, in the heads-up look. Its value and both limits are 0 at first.
class LVHUDSliderCell : public ZKActionCell {
public:
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override;

    // The value is kept within the limits, and NaN becomes the maximum.

    [[nodiscard]] double minValue() const { return _minValue; }
    void setMinValue(double minimum) { store(_value, minimum, _maxValue); }
    [[nodiscard]] double maxValue() const { return _maxValue; }
    void setMaxValue(double maximum) { store(_value, _minValue, maximum); }
    [[nodiscard]] Value objectValue() const override { return _value; }
    void setObjectValue(const Value& value) override { store(value.doubleValue(), _minValue, _maxValue); }

    /// Whether it moves and acts at the press and with each move, instead of at the release.
    [[nodiscard]] bool isContinuous() const override { return actionMask() & eventMask(ZKEventType::LeftMouseDragged); }
    void setContinuous(bool isContinuous) override;

    // What the keys do. Each sends the action, unless the cell is disabled.

    void moveRight() { moveTo(_value + keyStep()); }
    void moveLeft() { moveTo(_value - keyStep()); }
    void moveUp() { moveRight(); }
    void moveDown() { moveLeft(); }
    void pageUp() { moveTo(_maxValue); }
    void pageDown() { moveTo(_minValue); }

    // Geometry. Values and points aren't limited to the track.

    /// What the middle of the knob travels along.
    [[nodiscard]] DWRect mouseTrackingRectWithFrame(const DWRect& frame, const ZKView* view) const;
    [[nodiscard]] DWRect knobRectAtValue(double value, const DWRect& frame, const ZKView* view) const;
    [[nodiscard]] double valueAtPoint(DWPoint point, const DWRect& frame, const ZKView* view) const;
    [[nodiscard]] DWPoint pointAtValue(double value, const DWRect& frame, const ZKView* view) const;
    [[nodiscard]] DWSize cellSizeForBounds(const DWRect& bounds) const override;
    void drawInteriorWithFrame(const DWRect& frame, ZKView* view) override;

    [[nodiscard]] bool isTrackingMouse() const { return _trackingFrame.has_value(); }
    [[nodiscard]] bool prefersTrackingUntilMouseUp() const override { return true; }
    bool trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp) override;
    bool startTrackingAt(DWPoint point, ZKView& view) override;
    bool continueTracking(DWPoint lastPoint, DWPoint point, ZKView& view) override;
    void stopTracking(DWPoint lastPoint, DWPoint point, ZKView& view, bool mouseIsUp) override;

    [[nodiscard]] std::vector<std::string_view> accessibilityAttributeNames() const override;
    [[nodiscard]] Value accessibilityAttributeValue(std::string_view attribute) const override;
    [[nodiscard]] bool accessibilityIsAttributeSettable(std::string_view attribute) const override;
    void accessibilitySetValue(const Value& value, std::string_view attribute) override;
    [[nodiscard]] std::vector<std::string_view> accessibilityActionNames() const override;
    void accessibilityPerformAction(std::string_view action) override;

    [[nodiscard]] static std::shared_ptr<LVHUDSliderCell> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;
    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;

protected:
    /// The value to take in place of one that the user proposes.
    [[nodiscard]] virtual double validateUserValue(double value) { return value; }
    /// As the slider widget takes them; nil gives a plain groove.
    [[nodiscard]] virtual Value highlightedRanges() const { return {}; }
    /// How far an arrow key moves the value.
    [[nodiscard]] virtual double keyStep() const;
    [[nodiscard]] double fractionOf(double value) const { return (value - _minValue) / (_maxValue - _minValue); }
    void copyStateFrom(const ZKCell& other) override;

private:
    void store(double value, double minimum, double maximum);
    void moveTo(double value);
    void moveKnobTo(DWPoint point, const ZKView& view);
    [[nodiscard]] Dictionary widgetOptions(double value, const ZKView* view) const;
    [[nodiscard]] Dictionary accessibilityValues() const;

    double _minValue = 0;
    double _maxValue = 0;
    double _value = 0;
    std::optional<DWRect> _trackingFrame;
    /// How far from its middle the knob was picked up.
    DWPoint _grabOffset;
};

} // namespace lumavex
