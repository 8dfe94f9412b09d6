#pragma once

#include <lumavex/platform/ui/ZKCell.h>

namespace lumavex {

/// A knob on a horizontal track, for a value between two limits. It starts out continuous, from 0 to 1.
class ZKSliderCell : public ZKCell {
public:
    ZKSliderCell();
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override { return copyAs<ZKSliderCell>(); }

    [[nodiscard]] double minValue() const { return _minValue; }
    virtual void setMinValue(double value);
    [[nodiscard]] double maxValue() const { return _maxValue; }
    virtual void setMaxValue(double value);
    /// The value is kept within the limits.
    void setObjectValue(const Value& value) override;
    /// Moves the value by a fraction of its range, and sends the action.
    void stepBy(double fraction);

    /// Whether the action is sent at the press and with each move, as well as at the release.
    [[nodiscard]] bool isContinuous() const override { return actionMask() & eventMask(ZKEventType::LeftMouseDragged); }
    void setContinuous(bool isContinuous) override;

    [[nodiscard]] DWSize cellSizeForBounds(const DWRect& bounds) const override;
    void drawInteriorWithFrame(const DWRect& frame, ZKView* view) override;

    [[nodiscard]] bool prefersTrackingUntilMouseUp() const override { return true; }
    bool trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp) override;
    bool startTrackingAt(DWPoint point, ZKView& view) override;
    bool continueTracking(DWPoint lastPoint, DWPoint point, ZKView& view) override;

    [[nodiscard]] std::vector<std::string_view> accessibilityAttributeNames() const override;
    [[nodiscard]] Value accessibilityAttributeValue(std::string_view attribute) const override;

    [[nodiscard]] static std::shared_ptr<ZKSliderCell> initWithCoder(ZKDecoder& coder)
    {
        return decodeNew<ZKSliderCell>(coder);
    }
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;

protected:
    void copyStateFrom(const ZKCell& other) override;

    double _minValue = 0;
    double _maxValue = 1;

private:
    [[nodiscard]] DWRect knobRectInFrame(const DWRect& frame) const;

    DWRect _trackedFrame;
    /// How far from its middle the knob was picked up.
    double _grip = 0;
};

} // namespace lumavex
