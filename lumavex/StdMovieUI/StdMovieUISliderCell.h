#pragma once

#include <lumavex/platform/ui/ZKSliderCell.h>

namespace lumavex {

/// The state, look and tracking of the bar's time slider: seconds of movie time on a track of cap and middle
/// images, with the unloaded part and the selection drawn over it and a knob at the value.
///
/// With Shift held on an editable slider, moving the value extends the selection: from the value where it
/// started, or by the nearer end of the selection there is. `acknowledgeSelectionChange` tells the bar that the
/// user changed the selection.
class StdMovieUISliderCell final : public ZKSliderCell {
public:
    StdMovieUISliderCell();
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override { return copyAs<StdMovieUISliderCell>(); }

    /// Each keeps the value within the limits; only a change updates the slider.
    void setMinValue(double value) override;
    void setMaxValue(double value) override;
    [[nodiscard]] Value objectValue() const override { return _curValue; }
    [[nodiscard]] double doubleValue() const override { return _curValue; }
    /// Nil counts as 0, text as the number it starts with, and anything else that isn't a number as 1.
    void setObjectValue(const Value& value) override;
    void setDoubleValue(double value) override { drawCellInside(value); }
    /// Text that isn't a number counts as 0.
    void setStringValue(const std::string& text) override;

    [[nodiscard]] bool editable() const { return _editable; }
    /// Turning it off removes the selection.
    void setEditable(bool isEditable);
    /// 1 means all of it; below that, the rest is drawn as not loaded. Not limited.
    void setLoadedPercentage(double fraction);
    [[nodiscard]] double loadedPercentage() const { return _loadedPercentage; }

    /// Equal ends remove the selection; the ends may come in either order.
    void setSelectionStart(double start, double end);
    /// With no selection, the value at both ends.
    [[nodiscard]] std::pair<double, double> getSelectionStart() const;
    [[nodiscard]] const std::optional<std::pair<double, double>>& selection() const { return _selection; }
    void deselect();
    void setSelecting(bool isSelecting) { _selecting = isSelecting; }
    [[nodiscard]] bool isSelecting() const { return _selecting; }
    /// Whether the user changed the selection since the last time this was asked.
    bool acknowledgeSelectionChange() { return std::exchange(_selectionChanged, false); }
    [[nodiscard]] bool isPressed() const { return _isPressed; }

    /// Moves to the next, or previous, end of the selection, and sends the action. False when there is none.
    bool gotoNext();
    bool gotoPrevious();
    void setValueAndSendAction(double value);
    void scrollWheel(const ZKEvent& event);

    // Geometry, in the control's coordinates.
    [[nodiscard]] const DWRect& trackRect() const { return _trackingRect; }
    [[nodiscard]] DWSize cellSizeForBounds(const DWRect& bounds) const override;
    [[nodiscard]] double knobThickness() const;
    [[nodiscard]] DWRect knobRectFlipped(bool isFlipped) const;
    [[nodiscard]] DWRect _selectionRectFlipped(bool isFlipped) const;
    [[nodiscard]] DWRect _emptyDurationRectFlipped(bool isFlipped) const;

    [[nodiscard]] bool isOpaque() const override { return false; }
    /// Every step of a drag sends the action, from the tracking itself rather than from the events.
    [[nodiscard]] bool isContinuous() const override { return true; }
    void drawWithFrame(const DWRect& frame, ZKView* view) override;
    void drawInteriorWithFrame(const DWRect&, ZKView*) override { }

    bool trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp) override;
    bool startTrackingAt(DWPoint point, ZKView& view) override;
    bool continueTracking(DWPoint lastPoint, DWPoint point, ZKView& view) override;
    void stopTracking(DWPoint lastPoint, DWPoint point, ZKView& view, bool mouseIsUp) override;

protected:
    void copyStateFrom(const ZKCell& other) override;

private:
    /// Where every value setter ends.
    void drawCellInside(double value);
    void extendSelectionTo(double value);
    /// False when the frame leaves no room for a track.
    bool _calcTrackRect(DWRect& rect, bool adjust) const;
    [[nodiscard]] double fractionOf(double value) const;
    /// Of the window that shows it; 1 elsewhere.
    [[nodiscard]] double pixelsPerPoint() const;
    [[nodiscard]] DWRect spanRect(double from, double to, bool isFlipped) const;
    void _drawBar(const DWRect& track, bool isFlipped);
    void drawKnob();
    void needsDisplay() const;

    double _curValue = 0;
    double _loadedPercentage = 1;
    /// Start and end, in order.
    std::optional<std::pair<double, double>> _selection;
    bool _editable = true;
    mutable DWRect _trackingRect;
    bool _isPressed = false;
    bool _selecting = false;
    bool _selectionChanged = false;
    /// Set when a tracking may leave the track: then no grip on the knob is taken.
    bool _mayLeaveTrack = false;
};

} // namespace lumavex
