/*
 * Lets a held button go from repeating its action to a fast mode. Once startTrackingBehaviors sets
 * the flag in the cell, the cell reports tracking starts and stops to the button, which sends its
 * mouse-in or mouse-out action to the behavior target. The end of the press clears flag and count.
 */
#include <lumavex/StdMovieUI/StdMovieUIFastButton.h>

namespace lumavex {

void StdMovieUIFastButtonCell::setBehaviorTracking(bool isTracking)
{
    _doBehaviors = isTracking;
    if (auto* button = dynamic_cast<StdMovieUIFastButton*>(controlView()); button && isTracking)
        button->resetCounter();
}

bool StdMovieUIFastButtonCell::startTrackingAt(DWPoint point, ZKView& view)
{
    const bool result = ZKButtonCell::startTrackingAt(point, view);
    if (auto* button = dynamic_cast<StdMovieUIFastButton*>(&view); button && _doBehaviors)
        button->mouseEnteredBehavior();
    return result;
}

void StdMovieUIFastButtonCell::stopTracking(DWPoint lastPoint, DWPoint point, ZKView& view, bool mouseIsUp)
{
    // mouseIsUp isn't consulted, so in fast mode letting go of the button sends the mouse-out
    // action just as sliding off it does.
    ZKButtonCell::stopTracking(lastPoint, point, view, mouseIsUp);
    if (auto* button = dynamic_cast<StdMovieUIFastButton*>(controlView()); button && _doBehaviors)
        button->mouseExitedBehavior();
}

StdMovieUIFastButton::StdMovieUIFastButton(const DWRect& frame)
    : StdMovieUIButton(frame, std::make_shared<StdMovieUIFastButtonCell>())
{
    setAutoresizingMask(FlexibleMinXMargin);
    // Held down, it sends its action again at the platform's repeat interval.
    setContinuous(true);
}

void StdMovieUIFastButton::setBehaviorTarget(
    const std::shared_ptr<ZKObject>& target, std::string mouseIn, std::string mouseOut, std::string basic)
{
    _behaviorTarget = target;
    _mouseInAction = std::move(mouseIn);
    _mouseOutAction = std::move(mouseOut);
    _basicAction = std::move(basic);
}

bool StdMovieUIFastButton::inFastMode() const { return fastCell().isDoingFastBehaviors(); }

void StdMovieUIFastButton::startTrackingBehaviors()
{
    resetCounter();
    fastCell().setBehaviorTracking(true);
}

void StdMovieUIFastButton::mouseEnteredBehavior()
{
    if (const auto target = _behaviorTarget.lock())
        sendAction(_mouseInAction, target);
}

void StdMovieUIFastButton::mouseExitedBehavior()
{
    if (const auto target = _behaviorTarget.lock())
        sendAction(_mouseOutAction, target);
}

bool StdMovieUIFastButton::performKeyEquivalent(const ZKEvent& event)
{
    // An empty key equivalent is ruled out first, or it would match an event without characters.
    if (event.type != ZKEventType::KeyDown || keyEquivalent().empty() || event.characters != keyEquivalent())
        return false;
    if (const auto target = _behaviorTarget.lock())
        sendAction(_basicAction, target);
    // The key counts as handled even when the target is gone.
    return true;
}

void StdMovieUIFastButton::mouseDown(const ZKEvent& event)
{
    // Keeps the button alive until the cleanup below, should an action sent during the press
    // remove it.
    const auto self = shared(this);
    StdMovieUIButton::mouseDown(event);
    fastCell().setBehaviorTracking(false);
    resetCounter();
}

} // namespace lumavex
