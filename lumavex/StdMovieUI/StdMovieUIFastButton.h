#pragma once

#include <lumavex/StdMovieUI/StdMovieUIButton.h>

namespace lumavex {

/// The cell of a step button: in fast mode it scans while the pointer is on the button, and pauses while it is
/// off.
class StdMovieUIFastButtonCell final : public ZKButtonCell {
public:
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override { return copyAs<StdMovieUIFastButtonCell>(); }

    void setBehaviorTracking(bool isTracking);
    [[nodiscard]] bool isDoingFastBehaviors() const { return _doBehaviors; }

    bool startTrackingAt(DWPoint point, ZKView& view) override;
    void stopTracking(DWPoint lastPoint, DWPoint point, ZKView& view, bool mouseIsUp) override;

private:
    bool _doBehaviors = false;
};

/// A step button. A click steps one frame; held, it repeats its action, and the bar starts scanning at the eighth
/// repeat. Its key equivalent steps once for each key-down, whatever modifiers are held.
class StdMovieUIFastButton final : public StdMovieUIButton {
public:
    explicit StdMovieUIFastButton(const DWRect& frame = {});

    void setBehaviorTarget(
        const std::shared_ptr<ZKObject>& target, std::string mouseIn, std::string mouseOut, std::string basic);
    /// The count of actions in this press, after counting one more.
    std::uint64_t countARepeat() { return ++_numRepeats; }
    void resetCounter() { _numRepeats = 0; }
    [[nodiscard]] std::uint64_t repeatCount() const { return _numRepeats; }
    [[nodiscard]] bool inFastMode() const;
    void startTrackingBehaviors();
    void mouseEnteredBehavior();
    void mouseExitedBehavior();

    bool performKeyEquivalent(const ZKEvent& event) override;
    void mouseDown(const ZKEvent& event) override;

private:
    [[nodiscard]] StdMovieUIFastButtonCell& fastCell() const { return cellAs<StdMovieUIFastButtonCell>(); }

    std::uint64_t _numRepeats = 0;
    std::weak_ptr<ZKObject> _behaviorTarget;
    std::string _mouseInAction;
    std::string _mouseOutAction;
    std::string _basicAction;
};

} // namespace lumavex
