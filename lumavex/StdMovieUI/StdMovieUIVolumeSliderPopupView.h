#pragma once

#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

class ZKTimer;

/// The vertical volume slider that the bar's volume button pops up beside itself, on the bar's scale of 0 to 255.
///
/// Each pop-up puts it in a small borderless window above the bar's, takes every event of the application until
/// the user is done (a click, a key other than the arrows, leaving the application, or 15 seconds without
/// input), sends the action and fades the window out over a fifth of a second. Hovering sets the value; going
/// more than 24 points away restores the last one committed. Main thread only.
class StdMovieUIVolumeSliderPopupView final : public ZKView {
public:
    explicit StdMovieUIVolumeSliderPopupView(const DWRect& frame = {});

    [[nodiscard]] double value() const { return _value; }
    /// Kept within the limits.
    void setValue(double value);
    [[nodiscard]] double minValue() const { return _minValue; }
    /// Neither limit moves the value.
    void setMinValue(double value) { _minValue = value; }
    [[nodiscard]] double maxValue() const { return _maxValue; }
    void setMaxValue(double value) { _maxValue = value; }
    [[nodiscard]] const std::string& action() const { return _action; }
    void setAction(std::string action) { _action = std::move(action); }
    [[nodiscard]] std::shared_ptr<ZKObject> target() const { return _target.lock(); }
    void setTarget(const std::shared_ptr<ZKObject>& target) { _target = target; }
    /// Whether every change while tracking sends the action, not only the end.
    [[nodiscard]] bool isContinuous() const { return _continuous; }
    void setContinuous(bool isContinuous) { _continuous = isContinuous; }

    /// 0 is left of the view, 1 below it, 2 right of it and 3 above it. Returns once the user is done; the
    /// window then fades. Without an event, the application's current one starts the tracking.
    void popupSliderWithEvent(const std::optional<ZKEvent>& event, ZKView& view, int preferredEdge);
    /// Where the window goes, in screen coordinates, before the screen's edges are considered.
    [[nodiscard]] DWPoint popupOrigin(const DWRect& viewOnScreen, int preferredEdge) const;
    void trackWithEvent(const ZKEvent& event);
    void fadeAway();
    /// Null before the first pop-up, and once its fade has ended.
    [[nodiscard]] const std::shared_ptr<ZKWindow>& popupWindow() const { return _window; }

    [[nodiscard]] const DWRect& knobRect() const { return _knobRect; }
    void drawRect(const DWRect& dirtyRect) override;

    [[nodiscard]] static std::shared_ptr<StdMovieUIVolumeSliderPopupView> initWithCoder(ZKDecoder& coder)
    {
        return decodeNew<StdMovieUIVolumeSliderPopupView>(coder);
    }
    void encodeWithCoder(ZKCoder& coder) const override;
    /// Takes the archive of either name of the class at version 1, and only an action that the target has.
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;

private:
    /// The fraction of the track that the value stands at.
    [[nodiscard]] double fraction() const;
    void sendAction() const;

    DWRect _knobRect;
    DWRect _bgRect;
    DWRect _oldbounds;
    double _value = 125.05;
    double _minValue = 0;
    double _maxValue = 255;
    std::string _action;
    std::weak_ptr<ZKObject> _target;
    bool _continuous = false;
    std::shared_ptr<ZKWindow> _window;
};

/// The name of the class in archives; archives of another name are read too.
inline constexpr std::string_view StdMovieUIVolumeSliderPopupViewClassName = "StdMovieUIVolumeSliderPopupView";
inline constexpr int StdMovieUIVolumeSliderPopupViewVersion = 1;

} // namespace lumavex
