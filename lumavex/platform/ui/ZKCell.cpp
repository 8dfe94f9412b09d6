/*
 * Holds the value and look of a control and turns mouse events into actions. A press enters at
 * trackPress, which highlights the cell and hands over to trackMouse; that follows the pointer,
 * turns the state and sends the action through sendActionFor and sendAction. Actions can run
 * arbitrary code, so the cell and view are kept alive during a press and the loops check again
 * after each action whether to go on. Changes to the look reach the owning control through
 * updateInControl.
 */
#include <lumavex/platform/ui/ZKCell.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKControl.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {
namespace {

constexpr ZKEventMask trackedEvents = eventMask(ZKEventType::LeftMouseDragged, ZKEventType::LeftMouseUp);
constexpr double repeatDelay = 0.4;
constexpr double repeatInterval = 0.075;

std::string textOf(const Value& value)
{
    // By the rules of %g, 3.0 becomes "3", 0.5 stays "0.5" and 1234567.0 becomes "1.23457e+06".
    return value.isNil() ? "" : value.kind() == Value::Kind::Real ? formatString("%g", value) : value.description();
}

/// Nothing once the view has left its window.
std::optional<ZKEvent> nextEvent(const ZKView& view, ZKEventMask mask)
{
    return view.window() ? view.window()->nextEventMatchingMask(mask) : std::nullopt;
}

} // namespace

const KeyTable& ZKCell::keyTable() const
{
    // One table, built on the first call, serves all cells. Pointers to virtual functions still
    // reach the overrides, so in a button cell the value binding reads and writes the state, not
    // the title.
    static const KeyTable table(&ZKBindable::keyTable(),
        {key(ZKValueBinding, &ZKCell::objectValue, &ZKCell::setObjectValue),
            key(ZKEnabledBinding, &ZKCell::isEnabled, &ZKCell::setEnabled)});
    return table;
}

std::vector<std::string> ZKCell::exposedBindings() const
{
    return {std::string(ZKValueBinding), std::string(ZKEnabledBinding)};
}

std::string ZKCell::stringValue() const { return textOf(objectValue()); }

bool ZKCell::showsFocusRing() const
{
    // Default is resolved first, so a subclass can turn the ring off by answering None from
    // defaultFocusRingType, while an explicit type set on the cell wins over that.
    return _showsFirstResponder
        && (focusRingType() == ZKFocusRingType::Default ? defaultFocusRingType() : focusRingType())
        != ZKFocusRingType::None;
}

void ZKCell::updateInControl()
{
    // The cast gives null for a missing view and for one that isn't a control, so a cell can be
    // set up on its own.
    if (auto* control = dynamic_cast<ZKControl*>(_controlView))
        control->updateCell(*this);
}

void ZKCell::sendAction()
{
    // The action may drop the last other reference to this cell, and the flag below is still
    // written afterwards.
    const auto self = shared(this);
    // The earlier value is put back, not false, so an action that sends this cell's action again
    // doesn't end the outer sending early. prefersAlternate reads this flag.
    const Subscription sending([this, was = std::exchange(_isSendingAction, true)] { _isSendingAction = was; });
    // The binding is written first, so the receiver of the action finds the bound value already up
    // to date.
    commitBinding(ZKValueBinding);
    const TargetAction message = _fields.message;
    // A target that has died is not the same as none at all. Without one the action may go along
    // the responder chain; with a dead one the name is emptied, so that some other object doesn't
    // get a message meant for the target.
    const bool targetIsGone = message.hasTarget && message.target.expired();
    if (const auto control = shared(dynamic_cast<ZKControl*>(_controlView)))
        control->sendAction(targetIsGone ? "" : message.action, message.target.lock());
    else if (const auto receiver = message.receiver(nullptr))
        receiver->performAction(message.action, self);
}

void ZKCell::performClick()
{
    if (!isEnabled())
        return;
    // The state turns before the action is sent, as in trackMouse, so the receiver reads the new
    // state.
    setNextState();
    sendAction();
}

ZKAttributedStringRef ZKCell::styled(const Value& contents) const
{
    // Attributed text is returned untouched, so the cell's font, alignment and disabled colour
    // have no effect on it.
    if (auto attributed = contents.object<ZKAttributedString>())
        return attributed;
    constexpr double pointsPerSizeStep = 2;
    const auto textFont
        = font() ? font() : ZKFont::systemFontOfSize(ZKFont::systemFontSize - pointsPerSizeStep * int(controlSize()));
    const bool isOnDark = backgroundStyle() == ZKBackgroundStyle::Dark && isEnabled() && !isBordered();
    return styledText(
        textOf(contents), textFont, isOnDark ? ZKColor::white() : ControlStyle::textColor(isEnabled()), alignment());
}

DWSize ZKCell::cellSizeForBounds(const DWRect&) const { return TextLayout(*styled(objectValue())).size(); }

void ZKCell::drawInteriorWithFrame(const DWRect& frame, ZKView*)
{
    drawTextLine(*styled(objectValue()), drawingRectForBounds(frame));
}

unsigned ZKCell::hitTestForEvent(const ZKEvent& event, const DWRect& frame, const ZKView& view) const
{
    return ZKMouseInRect(view.locationOfEvent(event), frame, view.isFlipped())
        ? ZKCellHitContentArea | ZKCellHitTrackableArea
        : ZKCellHitNone;
}

void ZKCell::trackPress(const ZKEvent& event, const DWRect& frame, ZKView& view)
{
    const auto self = shared(this);
    const auto keptView = shared(&view);
    // The cell is checked again on each round, so an action that disables it ends the press. A
    // window that is gone yields no event and ends it too.
    for (std::optional next = event; isEnabled() && next && next->type != ZKEventType::LeftMouseUp;
        next = nextEvent(view, trackedEvents)) {
        if (!(hitTestForEvent(*next, frame, view) & ZKCellHitTrackableArea))
            continue;
        setHighlighted(true);
        // The highlight goes off on each way out of this round. It is still on while trackMouse
        // sends the action, which prefersAlternate allows for.
        const Subscription pressed([this] { setHighlighted(false); });
        // False means that the pointer left the frame with the button still down, so the loop
        // waits for it to come back.
        if (trackMouse(*next, frame, view, prefersTrackingUntilMouseUp()))
            return;
    }
}

bool ZKCell::sendActionFor(const ZKEvent& event)
{
    // The count is taken before the action. If it has moved afterwards, the release was handled
    // inside the action, and waiting for another would leave the cell tracking with no button
    // held.
    const auto mouseUpCount = ZKApp().mouseUpCount();
    if (event.matches(actionMask()))
        sendAction();
    return ZKApp().mouseUpCount() == mouseUpCount;
}

bool ZKCell::trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp)
{
    constexpr ZKEventMask periodic = eventMask(ZKEventType::Periodic);
    DWPoint last = view.locationOfEvent(event);
    bool wantsMoves = startTrackingAt(last, view);
    bool isHeld = sendActionFor(event);
    // Repeating lasts as long as this object, so it ends on every return below.
    const Subscription repeating
        = actionMask() & periodic ? ZKApp().startPeriodicEventsAfterDelay(repeatDelay, repeatInterval) : Subscription();

    while (const auto next = isHeld ? nextEvent(view, trackedEvents | (actionMask() & periodic)) : std::nullopt) {
        if (next->type != ZKEventType::Periodic) {
            const DWPoint point = view.locationOfEvent(*next);
            const bool isUp = next->type == ZKEventType::LeftMouseUp;
            // When tracking until the mouse is up, leaving the frame doesn't count, and a release
            // outside still clicks.
            const bool hasLeft = !untilMouseUp && !ZKMouseInRect(point, frame, view.isFlipped());
            if (isUp || hasLeft) {
                stopTracking(last, point, view, isUp);
                // A release outside the frame ends the press without a click: the state stays and
                // no action goes out, but the answer is true, so trackPress stops as well.
                if (!hasLeft) {
                    setNextState();
                    sendActionFor(*next);
                }
                return isUp;
            }
            // Once continueTracking has answered false it isn't asked again, though the loop goes
            // on reading events until the release.
            wantsMoves = wantsMoves && continueTracking(last, point, view);
            last = point;
        }
        isHeld = sendActionFor(*next);
    }
    // The action took the release, or there are no more events. Tracking is closed at the last
    // known point, without turning the state or sending the action again.
    stopTracking(last, last, view, true);
    return true;
}

std::vector<std::string_view> ZKCell::accessibilityAttributeNames() const
{
    return {ZKAccessibilityRoleAttribute, ZKAccessibilityEnabledAttribute, ZKAccessibilityFocusedAttribute};
}

Value ZKCell::accessibilityAttributeValue(std::string_view attribute) const
{
    return Dictionary {{ZKAccessibilityRoleAttribute, ZKAccessibilityUnknownRole},
        {ZKAccessibilityEnabledAttribute, isEnabled()},
        {ZKAccessibilityFocusedAttribute, _controlView && _controlView->hasKeyboardFocus()}}[attribute];
}

void ZKCell::encodeWithCoder(ZKCoder& coder) const
{
    // The field is stored, not objectValue, which a button cell overrides to give its state; this
    // way its title and its state are both kept.
    coder.encode(_fields.contents, "contents");
    coder.encode(_fields.actionMask, "actionMask");
    coder.encode(_fields.font, "font");
    coder.encode(_fields.alignment, "alignment");
    coder.encode(_fields.controlSize, "controlSize");
    coder.encode(_fields.controlTint, "controlTint");
    coder.encode(_fields.backgroundStyle, "backgroundStyle");
    coder.encode(_fields.focusRingType, "focusRingType");
    coder.encode(_fields.tag, "tag");
    coder.encode(_fields.state, "state");
    coder.encode(_fields.isEnabled, "enabled");
    coder.encode(_fields.isBordered, "bordered");
    coder.encode(_fields.isBezeled, "bezeled");
    _fields.message.encode(coder);
}

bool ZKCell::decodeWithCoder(ZKDecoder& coder)
{
    const Value contents = coder.decode("contents", {ArchivedClass::of<ZKAttributedString>("ZKAttributedString")});
    // Any other object could be one that owns this cell.
    _fields.contents
        = contents.isNumber() || contents.isString() || contents.object<ZKAttributedString>() ? contents : Value();
    decodeField(coder, _fields.actionMask, "actionMask");
    decodeField(coder, _fields.font, "font", {ArchivedClass::of<ZKFont>("ZKFont")});
    decodeField(coder, _fields.alignment, "alignment");
    decodeField(coder, _fields.controlSize, "controlSize");
    decodeField(coder, _fields.controlTint, "controlTint");
    decodeField(coder, _fields.backgroundStyle, "backgroundStyle");
    decodeField(coder, _fields.focusRingType, "focusRingType");
    decodeField(coder, _fields.tag, "tag");
    decodeField(coder, _fields.state, "state");
    decodeField(coder, _fields.isEnabled, "enabled");
    decodeField(coder, _fields.isBordered, "bordered");
    decodeField(coder, _fields.isBezeled, "bezeled");
    _fields.message.decode(coder);
    // Nothing here reports failure, but an override may, so a subclass should check the result as
    // ZKButtonCell does.
    return true;
}

std::shared_ptr<ZKCell> ZKCell::copy() const { return copyAs<ZKCell>(); }

std::shared_ptr<ZKCell> ZKCell::initWithCoder(ZKDecoder& coder) { return decodeNew<ZKCell>(coder); }

} // namespace lumavex
