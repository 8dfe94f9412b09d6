#include <lumavex/StdMovieUI/StdMovieUIVolumeSliderPopupView.h>

#include <lumavex/StdMovieUI/StdMovieUIButton.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <cmath>

namespace lumavex {
namespace {

/// The pointer sets the value this far outside the slider too.
constexpr double hoverMargin = 24;
constexpr float arrowStep = 0.14f;
constexpr float wheelStep = 0.05f;
/// A release sooner than this after the press that opened the slider leaves it open.
constexpr float quickClick = 0.175f;
constexpr double idleLimit = 15;
constexpr double periodicInterval = 0.1;
constexpr double fadeInterval = 0.05;
constexpr float fadeDuration = 0.2f;
constexpr int subtypeWindowExposed = 0;
constexpr int subtypeEndsTracking = 13;

struct Images {
    std::shared_ptr<ZKImage> bar = barImage("volume_bar");
    std::shared_ptr<ZKImage> thumb = barImage("volume_thumb");
};

const Images& images()
{
    static const Images loaded;
    return loaded;
}

bool isMouseEvent(ZKEventType type) { return eventMask(type) & (ZKMouseEventMask); }
bool isButtonDown(ZKEventType type) { return eventMask(type) & ZKMouseDownEventMask; }
bool isButtonUp(ZKEventType type) { return eventMask(type) & ZKMouseUpEventMask; }

/// The screen that shows most of the rectangle; the first of equals, and none when none shows any of it.
std::optional<ZKScreen> screenShowingMostOf(const DWRect& rect)
{
    std::optional<ZKScreen> best;
    double bestArea = 0;
    for (const auto& screen : ZKScreen::screens()) {
        const DWRect common = screen.frame.intersection(rect);
        if (const double area = common.isEmpty() ? 0 : common.width() * common.height(); area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

} // namespace

StdMovieUIVolumeSliderPopupView::StdMovieUIVolumeSliderPopupView(const DWRect& frame)
    : ZKView(frame)
{
    images();
}

void StdMovieUIVolumeSliderPopupView::setValue(double value)
{
    if (std::isnan(value))
        return;
    _value = std::max(std::min(value, _maxValue), _minValue);
    setNeedsDisplay();
}

double StdMovieUIVolumeSliderPopupView::fraction() const
{
    return _maxValue > _minValue ? (_value - _minValue) / (_maxValue - _minValue) : 0;
}

void StdMovieUIVolumeSliderPopupView::drawRect(const DWRect& dirtyRect)
{
    const auto& [bar, thumb] = images();
    const DWSize barSize = sizeOfImage(bar);
    const DWSize thumbSize = sizeOfImage(thumb);
    _oldbounds = bounds();
    _bgRect = {_oldbounds.minX() + (_oldbounds.width() - barSize.width) * 0.5,
        _oldbounds.minY() + (_oldbounds.height() - barSize.height) * 0.5, barSize.width, barSize.height};
    _knobRect = {_bgRect.minX() + (barSize.width - thumbSize.width) * 0.5,
        _bgRect.minY() + fraction() * (barSize.height - thumbSize.height), thumbSize.width, thumbSize.height};
    const auto& context = *ZKGraphicsContext::currentContext();
    if (bar && _bgRect.intersects(dirtyRect))
        bar->drawInRect(context, _bgRect);
    if (thumb && _knobRect.intersects(dirtyRect))
        thumb->drawInRect(context, _knobRect);
}

DWPoint StdMovieUIVolumeSliderPopupView::popupOrigin(const DWRect& view, int preferredEdge) const
{
    const DWSize bar = sizeOfImage(images().bar);
    const double thumbHeight = sizeOfImage(images().thumb).height;
    // Beside the view, the knob's middle is level with the view's.
    const double besideY
        = view.minY() + view.height() * 0.5 - (bar.height - thumbHeight) * fraction() - thumbHeight * 0.5;
    const double aboveOrBelowX = view.minX() + (view.width() - bar.width) * 0.5;
    DWPoint origin;
    switch (preferredEdge) {
    case 0:
        origin = {view.minX() - bar.width, besideY};
        break;
    case 1:
        origin = {aboveOrBelowX, view.minY() - bar.height};
        break;
    case 2:
        origin = {view.maxX(), besideY};
        break;
    case 3:
        origin = {aboveOrBelowX, view.maxY()};
        break;
    default:
        break;
    }
    return {std::floor(float(origin.x)), std::floor(float(origin.y))};
}

void StdMovieUIVolumeSliderPopupView::popupSliderWithEvent(
    const std::optional<ZKEvent>& event, ZKView& view, int preferredEdge)
{
    const auto self = shared(this);
    const auto parent = shared(view.window());
    if (!parent)
        return;
    const DWRect inWindow = view.convertToView(view.bounds(), nullptr);
    const DWRect onScreen {parent->convertBaseToScreen(inWindow.origin), inWindow.size};
    const DWSize size = sizeOfImage(images().bar);
    DWPoint origin = popupOrigin(onScreen, preferredEdge);

    if (const auto screen = screenShowingMostOf(onScreen)) {
        const DWRect& edges = screen->frame;
        if (origin.x < edges.minX())
            origin.x = edges.minX();
        else if (origin.x + size.width > edges.maxX())
            origin.x = edges.maxX() - size.width;
        if (origin.y < edges.minY())
            origin.y = edges.minY();
        else if (origin.y + size.height > edges.maxY())
            origin.y = edges.maxY() - size.height;
    }

    _window = std::make_shared<ZKWindow>(DWRect(origin, size), ZKWindow::Style::Borderless);
    _window->setBackgroundColor(ZKColor::clear());
    auto content = std::make_shared<ZKView>(DWRect({}, size));
    _window->setContentView(content);
    removeFromSuperviewWithoutNeedingDisplay();
    setFrame(content->bounds());
    content->addSubview(self);
    _window->makeFirstResponder(self);
    _window->setFrame({origin, size});
    parent->addChildWindow(_window);
    _window->orderFront();

    if (event)
        trackWithEvent(*event);
    else if (const auto current = ZKApp().currentEvent())
        trackWithEvent(*current);
    else
        trackWithEvent(ZKEvent {{.timestamp = secondsFromHostTicks(currentHostTime())}});
    fadeAway();
}

void StdMovieUIVolumeSliderPopupView::sendAction() const
{
    if (const auto target = _target.lock(); target && !_action.empty())
        target->performAction(_action, std::const_pointer_cast<StdMovieUIVolumeSliderPopupView>(shared(this)));
}

void StdMovieUIVolumeSliderPopupView::trackWithEvent(const ZKEvent& start)
{
    const auto self = shared(this);
    const auto window = _window;
    const std::uint32_t ownWindow = window ? window->windowNumber() : 0;
    double committed = _value;
    if (window)
        window->setAcceptsMouseMovedEvents(true);
    Subscription periodic = ZKApp().startPeriodicEventsAfterDelay(idleLimit, periodicInterval);
    auto rearm = [&] {
        periodic = {};
        periodic = ZKApp().startPeriodicEventsAfterDelay(idleLimit, periodicInterval);
    };
    const double barHeight = sizeOfImage(images().bar).height - sizeOfImage(images().thumb).height;

    std::optional<ZKEvent> last;
    for (bool isTracking = true; isTracking;) {
        const double before = _value;
        last = ZKApp().nextEventMatchingMask(ZKAnyEventMask, ZKRunLoop::forever, ZKDefaultRunLoopMode);
        if (!last)
            break;
        const ZKEvent& event = *last;
        const bool isHere = ownWindow != 0 && event.windowNumber == ownWindow;
        const bool holdsCommand = event.holds(ZKCommandKeyMask);
        if (isMouseEvent(event.type)) {
            const DWPoint pointer = event.locationOnScreen();
            const DWPoint base = convertToView(bounds().origin, nullptr);
            const DWPoint origin = window ? window->convertBaseToScreen(base) : base;
            const DWRect hover {origin.x - hoverMargin, origin.y - hoverMargin, frame().width() + 2 * hoverMargin,
                frame().height() + 2 * hoverMargin};
            if (hover.contains(pointer) && barHeight > 0)
                setValue(_minValue + (pointer.y - origin.y) / barHeight * (_maxValue - _minValue));
            else
                setValue(committed);
            rearm();
            if (isButtonDown(event.type) && !isHere && !holdsCommand)
                isTracking = false;
            if (isButtonUp(event.type) && event.timestamp - start.timestamp > quickClick && (isHere || !holdsCommand))
                isTracking = false;
        } else if (event.type == ZKEventType::KeyDown) {
            if (event.keyCode == ZKKeyCode::DownArrow || event.keyCode == ZKKeyCode::UpArrow) {
                setValue(_value + (event.keyCode == ZKKeyCode::UpArrow ? arrowStep : -arrowStep));
                committed = _value;
                rearm();
            } else {
                isTracking = false;
            }
        } else if (event.type == ZKEventType::ScrollWheel) {
            if (std::isfinite(event.deltaY))
                setValue(_value + event.deltaY * wheelStep);
            committed = _value;
            rearm();
        } else if (event.type == ZKEventType::KitDefined) {
            const int subtype = int(event.subtype);
            if (subtype == int(ZKEvent::Subtype::ApplicationDeactivated) || subtype == subtypeEndsTracking)
                isTracking = false;
            else if (subtype == subtypeWindowExposed)
                ZKApp().sendEvent(event);
        } else if (event.type == ZKEventType::Periodic) {
            isTracking = false;
        }
        if (_continuous && _value != before)
            sendAction();
    }

    periodic = {};
    // The click that ended it elsewhere takes effect there.
    if (last && last->windowNumber != start.windowNumber
        && !(last->type == ZKEventType::KitDefined && int(last->subtype) == subtypeEndsTracking))
        ZKApp().postEvent(*last, true);
    sendAction();
}

void StdMovieUIVolumeSliderPopupView::fadeAway()
{
    auto window = std::exchange(_window, nullptr);
    if (!window)
        return;
    const HostTime start = currentHostTime();
    auto timer = std::make_shared<std::weak_ptr<ZKTimer>>();
    auto fade = ZKTimer::timerWithTimeInterval(fadeInterval, true, [window, start, timer]() mutable {
        if (!window)
            return;
        const auto alpha = 1 - float(secondsFromHostTicks(currentHostTime() - start)) / fadeDuration;
        if (alpha >= 0) {
            window->setAlphaValue(alpha);
            return;
        }
        if (auto* parent = window->parentWindow())
            parent->removeChildWindow(window);
        window->orderOut();
        window = nullptr;
        if (const auto running = timer->lock())
            running->invalidate();
    });
    *timer = fade;
    ZKRunLoop::currentRunLoop()->add(fade, ZKRunLoopCommonModes);
}

void StdMovieUIVolumeSliderPopupView::encodeWithCoder(ZKCoder& coder) const
{
    ZKView::encodeWithCoder(coder);
    coder.setVersionForClassName(StdMovieUIVolumeSliderPopupViewClassName, StdMovieUIVolumeSliderPopupViewVersion);
    coder.encode(_value, "Value");
    coder.encode(_minValue, "MinValue");
    coder.encode(_maxValue, "MaxValue");
    coder.encode(_action, "Action");
    coder.encodeConditionalObject(_target.lock(), "Target");
    coder.encode(_continuous, "Continuous");
}

bool StdMovieUIVolumeSliderPopupView::decodeWithCoder(ZKDecoder& coder)
{
    // Archives have been written under both names of the class.
    const auto version = coder.versionForClassName(StdMovieUIVolumeSliderPopupViewClassName);
    const auto olderVersion = coder.versionForClassName("MovieVolumeSliderPopupView");
    if (version != StdMovieUIVolumeSliderPopupViewVersion && olderVersion != StdMovieUIVolumeSliderPopupViewVersion)
        return false;
    if (!ZKView::decodeWithCoder(coder))
        return false;
    auto finite = [&](std::string_view key, double fallback) {
        const double value = coder.decode(key).doubleValue();
        return std::isfinite(value) ? value : fallback;
    };
    _value = finite("Value", _value);
    _minValue = finite("MinValue", _minValue);
    _maxValue = finite("MaxValue", _maxValue);
    const Value target = coder.decode("Target");
    const auto object = target.object<ZKObject>();
    const Value action = coder.decode("Action");
    // Tracking performs the action, so an archive may name only one that the target declares.
    const std::string name = action.isString() ? action.stringValue() : std::string();
    _target = object;
    _action = object && object->respondsToAction(name) ? name : std::string();
    _continuous = coder.decode("Continuous").boolValue();
    images();
    return true;
}

} // namespace lumavex
