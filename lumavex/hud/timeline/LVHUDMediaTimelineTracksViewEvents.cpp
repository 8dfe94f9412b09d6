/*
 * Turns the mouse and the step commands into changes of the selection and the current time. A
 * press runs its own event loop in `trackMouse` until the button is released, choosing an edge or
 * the playhead from where the press fell. Drags and steps both clamp a time, let the delegate
 * replace it, and clamp the answer again before storing it. Either way the current time follows
 * the edge that moved. The tracking areas double as the grips for hit testing, so they must match
 * the selection whenever a drag begins.
 */
#include <lumavex/hud/timeline/LVHUDMediaTimelineTracksView.h>

#include <lumavex/hud/LVHUDDetentFunction.h>
#include <lumavex/hud/timeline/LVHUDMediaTimelineView.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/compositor/RZTransaction.h>
#include <lumavex/platform/ui/ZKCursor.h>
#include <lumavex/platform/ui/ZKEvent.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <cmath>

namespace lumavex {
namespace {

using TracksView = LVHUDMediaTimelineTracksView;
using Edge = LVHUDSelectionEdge;

// Equal to the margin at each end of the view, so with the selection at the start of the window
// the left grip covers 0 to 12.
constexpr double handleWidth = 12;
constexpr std::string_view detentMagnitudeDefault = "YNEditingSelectionDetentMagnitude";

LVTime clamped(LVTime time, LVTime low, LVTime high)
{
    if (LVTimeCompare(time, low) < 0)
        return low;
    if (LVTimeCompare(time, high) > 0)
        return high;
    return time;
}

// Read again for each drag that uses detents, so a changed default applies from the next one. A
// value that isn't a number counts as 10.
double detentMagnitude()
{
    const Value magnitude = ZKUserDefaults::standardUserDefaults().objectForKey(detentMagnitudeDefault);
    return magnitude.isNumber() ? double(magnitude.floatValue()) : 10.0;
}

constexpr ZKEventMask dragOrRelease = eventMask(ZKEventType::LeftMouseDragged, ZKEventType::LeftMouseUp);

} // namespace

void TracksView::updateTrackingAreas()
{
    ZKView::updateTrackingAreas();
    // Old areas go first, or each rebuild would leave another pair behind.
    for (auto* area : {&_selectionLeftEdgeTrackingArea, &_selectionRightEdgeTrackingArea}) {
        if (*area)
            removeTrackingArea(std::exchange(*area, nullptr));
    }
    // Rounded towards the inside of the selection: edges at 61.3 and 150.7 give grips from 50 to
    // 62 and from 150 to 162.
    const double start = std::ceil(positionForMediaTime(_selectionStart));
    const double end = std::floor(positionForMediaTime(_selectionEnd));
    const double height = bounds().height();
    const auto owner = std::static_pointer_cast<ZKResponder>(shared(static_cast<ZKView*>(this)));
    using Activity = ZKTrackingArea::Activity;
    _selectionLeftEdgeTrackingArea = std::make_shared<ZKTrackingArea>(
        DWRect(start - handleWidth, 0, handleWidth, height), Activity::InKeyWindow, owner);
    _selectionRightEdgeTrackingArea
        = std::make_shared<ZKTrackingArea>(DWRect(end, 0, handleWidth, height), Activity::InKeyWindow, owner);
    addTrackingArea(_selectionLeftEdgeTrackingArea);
    addTrackingArea(_selectionRightEdgeTrackingArea);
}

void TracksView::mouseEntered(const ZKEvent& event)
{
    // An edge already at the end of the window can only move inwards, and its cursor then shows
    // that one direction.
    const bool canGrowLeft = LVTimeCompare(_selectionStart, _mediaTimeOffset) > 0;
    const bool canGrowRight = LVTimeCompare(_selectionEnd, maxSelectionEnd()) < 0;
    // The null check matters, as an event without an area would otherwise match a grip that hasn't
    // been made yet.
    if (event.trackingArea && event.trackingArea == _selectionLeftEdgeTrackingArea)
        (canGrowLeft ? ZKCursor::resizeLeftRightCursor() : ZKCursor::resizeRightCursor()).set();
    else if (event.trackingArea && event.trackingArea == _selectionRightEdgeTrackingArea)
        (canGrowRight ? ZKCursor::resizeLeftRightCursor() : ZKCursor::resizeLeftCursor()).set();
    else
        ZKView::mouseEntered(event);
}

void TracksView::mouseExited(const ZKEvent& event)
{
    if (event.trackingArea
        && (event.trackingArea == _selectionLeftEdgeTrackingArea
            || event.trackingArea == _selectionRightEdgeTrackingArea))
        ZKCursor::arrowCursor().set();
    else
        ZKView::mouseExited(event);
}

void TracksView::mouseDown(const ZKEvent& event) { trackMouse(event); }

void TracksView::trackMouse(const ZKEvent& mouseDown)
{
    if (!_selectionLeftEdgeTrackingArea || !_selectionRightEdgeTrackingArea)
        return;
    auto* timeline = timelineView();
    // Held for the whole drag, so the start and stop messages reach the same delegate even if the
    // timeline gets another meanwhile.
    const auto delegate = this->delegate();
    const DWPoint start = convertFromView(mouseDown.locationInWindow, nullptr);
    const DWRect b = bounds();
    const LVTime offset = _mediaTimeOffset, end = maxSelectionEnd();

    const DWRect leftArea = _selectionLeftEdgeTrackingArea->rect(), rightArea = _selectionRightEdgeTrackingArea->rect();
    std::optional<Edge> edge;
    bool isOnHandle = false;
    // Each edge answers for its grip and for everything outside it. With grips at 50 to 62 and 150
    // to 162, a press at 30 takes the start off its grip, 55 takes it on the grip, 100 takes the
    // playhead and 200 the end. The start is tested first, so it wins where the two regions
    // overlap.
    if (ZKMouseInRect(start, {b.minX(), b.minY(), leftArea.maxX() - b.minX(), b.height()}, isFlipped())) {
        edge = Edge::Start;
        isOnHandle = ZKMouseInRect(start, leftArea, isFlipped());
    } else if (ZKMouseInRect(
                   start, {rightArea.minX(), b.minY(), b.maxX() - rightArea.minX(), b.height()}, isFlipped())) {
        edge = Edge::End;
        isOnHandle = ZKMouseInRect(start, rightArea, isFlipped());
    }

    // On a grip the drag counts from the edge and not from the pointer, so the edge doesn't jump:
    // with the edge at 62, a press at 55 dragged to 65 puts it at 72. Elsewhere the edge or
    // playhead goes to the pointer.
    LVTime first
        = edge && isOnHandle ? (*edge == Edge::Start ? _selectionStart : _selectionEnd) : mediaTimeForPosition(start.x);
    first = clamped(first, offset, end);
    double origin = positionForMediaTime(first);

    std::optional<LVHUDDetentFunction> detents;
    if (edge && _usesSelectionDetents && !_selectionDetents.empty()) {
        std::vector<double> positions;
        positions.reserve(_selectionDetents.size());
        for (LVTime detent : _selectionDetents)
            positions.push_back(positionForMediaTime(detent));
        detents.emplace(std::move(positions), detentMagnitude());
        // The loop sends each position through the detent function, so the origin has to be an
        // input of that function, not the edge's position on screen.
        origin = detents->inputValueAtOutputValue(origin);
    }
    // Keeps the setters from rebuilding the tracking areas at each move.
    _isTrackingSelection = true;
    if (edge && delegate && delegate->willStartTrackingSelectionEdge && timeline)
        delegate->willStartTrackingSelectionEdge(*timeline, *edge);

    std::optional<ZKEvent> event;
    // Off the grips the press itself is the first move, so a plain click takes effect. On a grip
    // the loop waits for a drag, and a click without one changes nothing.
    if (!edge || !isOnHandle)
        event = mouseDown;
    else if (window())
        event = window()->nextEventMatchingMask(dragOrRelease);
    while (event && event->type != ZKEventType::LeftMouseUp) {
        double x = origin + (convertFromView(event->locationInWindow, nullptr).x - start.x);
        if (detents)
            x = detents->outputValueAtInputValue(x);
        LVTime time = mediaTimeForPosition(x);
        if (!edge) {
            time = clamped(time, _selectionStart, _selectionEnd);
        } else {
            const bool isStart = *edge == Edge::Start;
            // The limits are worked out anew at each move, because moving one edge can pull the
            // other along.
            auto limited = [&](LVTime t) {
                return isStart ? clamped(t, minSelectionStart(), maxSelectionStart())
                               : clamped(t, minSelectionEnd(), maxSelectionEnd());
            };
            // The delegate is offered a time within the limits, and its answer is limited again
            // below.
            if (delegate && delegate->willChangeSelectionEdge && timeline)
                time = delegate->willChangeSelectionEdge(*timeline, *edge, limited(time));
            moveEdge(*edge, limited(time));
            const LVTime edgeTime = isStart ? _selectionStart : _selectionEnd;
            const bool canGrow = isStart ? LVTimeCompare(edgeTime, offset) > 0 : LVTimeCompare(edgeTime, end) < 0;
            (canGrow          ? ZKCursor::resizeLeftRightCursor()
                    : isStart ? ZKCursor::resizeRightCursor()
                              : ZKCursor::resizeLeftCursor())
                .set();
        }
        {
            // Lays out inside the transaction, so the layers follow the pointer at once, without
            // actions. The loop can't wait for a later display pass.
            RZTransaction transaction(RZTransaction::withoutActions);
            setCurrentMediaTime(time);
            layoutLayers();
        }
        // If the view loses its window during the drag, the loop ends as if the button had been
        // released.
        event = window() ? window()->nextEventMatchingMask(dragOrRelease) : std::nullopt;
    }

    if (edge && delegate && delegate->didStopTrackingSelectionEdge && timeline)
        delegate->didStopTrackingSelectionEdge(*timeline, *edge);
    _isTrackingSelection = false;
    // Makes up for the rebuilds that the setters skipped.
    updateTrackingAreas();
}

/// Moves one edge, pulling the other along so that the selection never exceeds its maximum.
void TracksView::moveEdge(Edge edge, LVTime time)
{
    const bool hasMaximum = !LVTimeIsIndefinite(_maximumSelectionDuration);
    if (edge == Edge::Start) {
        const LVTime farthest = LVTimeIncrement(time, _maximumSelectionDuration);
        // The other edge moves first, so observers never see a selection above the maximum on the
        // way. With a maximum of 5 s and a selection from 2 s to 6 s, moving the start to 0 s
        // first brings the end to 5 s.
        if (hasMaximum && LVTimeCompare(_selectionEnd, farthest) > 0)
            setSelectionEnd(farthest);
        setSelectionStart(time);
    } else {
        const LVTime farthest = LVTimeDecrement(time, _maximumSelectionDuration);
        if (hasMaximum && LVTimeCompare(_selectionStart, farthest) < 0)
            setSelectionStart(farthest);
        setSelectionEnd(time);
    }
}

// Steps

void TracksView::step(Edge edge, bool isForward)
{
    const bool isStart = edge == Edge::Start;
    const auto delegate = this->delegate();
    const auto& ask = !delegate ? nullptr
        : isForward             ? delegate->willStepForwardSelectionEdge
                                : delegate->willStepBackwardSelectionEdge;
    // The lambda adds the edge to the delegate's callback, so that both kinds of step can share
    // `steppedTime`. Without a callback an empty `Ask` is passed.
    const auto time = steppedTime(isStart ? _selectionStart : _selectionEnd, isForward,
        isStart ? minSelectionStart() : minSelectionEnd(), isStart ? maxSelectionStart() : maxSelectionEnd(),
        ask ? [&](LVHUDMediaTimelineView& timeline, LVTime t) { return ask(timeline, edge, t); } : Ask());
    // An edge that can't move leaves the current time alone too.
    if (!time)
        return;
    // Only a step that widens the selection can take it past its maximum.
    if (isStart == !isForward)
        moveEdge(edge, *time);
    else
        isStart ? setSelectionStart(*time) : setSelectionEnd(*time);
    setCurrentMediaTime(*time);
}

void TracksView::stepCurrentMediaTime(bool isForward)
{
    const auto delegate = this->delegate();
    const auto& ask = !delegate ? nullptr
        : isForward             ? delegate->willStepForwardCurrentMediaTime
                                : delegate->willStepBackwardCurrentMediaTime;
    // The playhead steps within the selection, as it does when dragged.
    if (const auto time = steppedTime(_currentMediaTime, isForward, _selectionStart, _selectionEnd, ask))
        setCurrentMediaTime(*time);
}

std::optional<LVTime> TracksView::steppedTime(LVTime current, bool isForward, LVTime low, LVTime high, const Ask& ask)
{
    // Clamping shortens the last step instead of refusing it. A current time outside the limits
    // comes to the nearest one: at 1 s with a selection from 2 s to 8 s, a step either way gives 2
    // s.
    LVTime time = clamped(isForward ? LVTimeIncrement(current, _minimumSelectionDuration)
                                    : LVTimeDecrement(current, _minimumSelectionDuration),
        low, high);
    // At a limit the delegate isn't even asked.
    if (LVTimeCompare(time, current) == 0)
        return std::nullopt;
    if (auto* timeline = timelineView(); ask && timeline)
        time = clamped(ask(*timeline, time), low, high);
    return time;
}

void TracksView::stepForwardSelectionStart() { step(Edge::Start, true); }
void TracksView::stepBackwardSelectionStart() { step(Edge::Start, false); }
void TracksView::stepForwardSelectionEnd() { step(Edge::End, true); }
void TracksView::stepBackwardSelectionEnd() { step(Edge::End, false); }
void TracksView::stepForwardCurrentMediaTime() { stepCurrentMediaTime(true); }
void TracksView::stepBackwardCurrentMediaTime() { stepCurrentMediaTime(false); }

} // namespace lumavex
