/*
 * Queues events and gives them out in two ways: a run loop source sends them to windows one by
 * one, and nested loops take those that match a mask. Both share the queue, the current event and
 * a hold count that keeps the source quiet while an event is handled or awaited. Actions go to a
 * given target or along the responder chain.
 */
#include <lumavex/platform/ui/ZKApplication.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/ui/ZKMenu.h>
#include <lumavex/platform/ui/ZKWindow.h>
#include <lumavex/platform/window/WindowServer.h>

#include <algorithm>

namespace lumavex {
namespace {

ZKEvent eventWithoutWindow(ZKEventType type, ZKEvent::Subtype subtype = ZKEvent::Subtype::None)
{
    return {{.type = type, .timestamp = secondsFromHostTicks(currentHostTime())}, subtype};
}

} // namespace

ZKApplication::ZKApplication()
    : _queueSource(std::make_shared<SignalledSource>([this] { sendQueuedEvent(); }))
{
    ZKRunLoop::mainRunLoop()->add(_queueSource);
}

ZKApplication& ZKApplication::sharedApplication()
{
    // Never destroyed, so that it outlives windows with static storage.
    static const auto& application = *new std::shared_ptr(std::make_shared<ZKApplication>());
    return *application;
}

const KeyTable& ZKApplication::keyTable() const
{
    static const KeyTable table(&ZKResponder::keyTable(), {}, {action("terminate:", &ZKApplication::terminate)});
    return table;
}

void ZKApplication::run()
{
    _isRunning = true;
    while (!ZKRunLoop::mainRunLoop()->runUntil([this] { return _isTerminating; })) { }
    // Both flags are reset so that run can be called again.
    _isRunning = _isTerminating = false;
}

void ZKApplication::terminate()
{
    // Observers are told before the flag is set, so the loops aren't yet ending while they work.
    ZKNotificationCenter::defaultCenter().postNotificationName(ZKApplicationWillTerminateNotification, shared(this));
    // Stays false when the application isn't running, or a later run would end at once.
    _isTerminating = _isRunning;
}

std::uint32_t ZKApplication::contextID() const { return DWSMainConnectionID(); }

std::vector<std::shared_ptr<ZKWindow>> ZKApplication::windows() const
{
    std::vector<std::shared_ptr<ZKWindow>> windows;
    for (ZKWindow* window : _windows) {
        if (auto owner = shared(window))
            windows.push_back(std::move(owner));
    }
    return windows;
}

std::shared_ptr<ZKWindow> ZKApplication::windowWithWindowNumber(std::uint32_t number) const
{
    // Zero finds nothing, even if a window has that number.
    const auto found = std::ranges::find(_windows, number, &ZKWindow::windowNumber);
    return number && found != _windows.end() ? shared(*found) : nullptr;
}

void ZKApplication::setKeyWindow(const std::shared_ptr<ZKWindow>& window)
{
    // The new key window is stored before either window is told, so both see the final state when
    // they ask for it. The former one hears first.
    const auto former = std::exchange(_keyWindow, window).lock();
    if (former == window)
        return;
    if (former)
        former->keyStatusDidChange();
    if (window)
        window->keyStatusDidChange();
}

void ZKApplication::noticeDeactivation()
{
    // When the focus goes from one of our windows to another, the second hears of it a moment later.
    constexpr double grace = 0.05;
    // If one of our windows has become key by the time the timer fires, nothing is posted.
    const auto timer = ZKTimer::timerWithTimeInterval(grace, false, [this] {
        if (!keyWindow())
            postEvent(eventWithoutWindow(ZKEventType::KitDefined, ZKEvent::Subtype::ApplicationDeactivated));
    });
    ZKRunLoop::mainRunLoop()->add(timer, ZKRunLoopCommonModes);
}

void ZKApplication::postEvent(ZKEvent event, bool atStart)
{
    _queue.insert(atStart ? _queue.begin() : _queue.end(), std::move(event));
    _queueSource->signal();
}

Subscription ZKApplication::holdQueue()
{
    ++_queueHolds;
    return Subscription([this] {
        // Holds nest, and only the release of the last one signals. Events that arrived meanwhile
        // had their signal ignored, so without this they would wait for the next post.
        if (--_queueHolds == 0 && !_queue.empty())
            _queueSource->signal();
    });
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): an iterator is passed by value
ZKEvent ZKApplication::take(std::deque<ZKEvent>::iterator queued)
{
    // The event is moved out before erase invalidates the iterator. The caller gets a copy, since
    // a nested loop may replace the current event.
    _currentEvent = std::move(*queued);
    _queue.erase(queued);
    _mouseUpCount += _currentEvent->matches(ZKMouseUpEventMask);
    return *_currentEvent;
}

void ZKApplication::sendQueuedEvent()
{
    // Sends a single event. With three queued, the hold in sendEvent signals again on release,
    // which brings the next.
    if (_queueHolds == 0 && !_queue.empty())
        sendEvent(take(_queue.begin()));
}

void ZKApplication::sendEvent(const ZKEvent& event)
{
    const Subscription hold = holdQueue();
    _currentEvent = event;
    auto window = event.window();
    const bool isKey = event.matches(eventMask(ZKEventType::KeyDown, ZKEventType::KeyUp, ZKEventType::FlagsChanged));
    // A key event whose window can't become key goes to the key window instead.
    if (isKey && !(window && window->canBecomeKeyWindow()))
        window = keyWindow();
    // Events without a window, such as periodic ones, are only recorded as the current event.
    if (!window)
        return;
    if (event.type == ZKEventType::KeyDown && event.holds(ZKCommandKeyMask) && window->performKeyEquivalent(event))
        return;
    // The menu comes after the window's own key equivalents and before ordinary delivery, and it
    // sees key presses without Command too. The local pointer keeps it alive if an action replaces
    // the main menu.
    const auto menu = event.type == ZKEventType::KeyDown ? _mainMenu : nullptr;
    if (!menu || !menu->performKeyEquivalent(event, window->firstResponder().get()))
        window->sendEvent(event);
}

std::optional<ZKEvent> ZKApplication::nextEventMatchingMask(
    ZKEventMask mask, double seconds, std::string_view mode, const std::function<bool()>& givesUp)
{
    // Keeps the queue source from sending the very events that the caller waits for.
    const Subscription hold = holdQueue();
    auto find
        = [&] { return std::ranges::find_if(_queue, [mask](const ZKEvent& event) { return event.matches(mask); }); };
    auto isOver = [&] { return find() != _queue.end() || _isTerminating || (givesUp && givesUp()); };
    // One pass even when an event is waiting, or a long drag would never let its window be drawn.
    const auto loop = ZKRunLoop::mainRunLoop();
    loop->runInMode(mode, 0);
    loop->runUntil(isOver, seconds, mode);
    // Searched again because running the loop may have changed the queue. A matching event is
    // returned even if time ran out or the application is terminating.
    const auto found = find();
    return found == _queue.end() ? std::nullopt : std::optional(take(found));
}

void ZKApplication::discardEventsMatchingMask(ZKEventMask mask, double before)
{
    std::erase_if(_queue, [=](const ZKEvent& event) { return event.matches(mask) && event.timestamp < before; });
}

Subscription ZKApplication::startPeriodicEventsAfterDelay(double delay, double period)
{
    constexpr ZKEventMask periodic = eventMask(ZKEventType::Periodic);
    auto timer = std::make_shared<ZKTimer>(hostTimeAfter(delay), ZKTimer::AfterFiring::Repeat, period, [this] {
        // Drops a tick that nobody has taken yet, so ticks don't pile up behind a slow handler.
        discardEventsMatchingMask(periodic);
        postEvent(eventWithoutWindow(ZKEventType::Periodic));
    });
    ZKRunLoop::mainRunLoop()->add(timer, ZKRunLoopCommonModes);
    return Subscription([this, timer] {
        timer->invalidate();
        // A tick still in the queue would otherwise arrive after the subscription has ended.
        discardEventsMatchingMask(periodic);
    });
}

std::shared_ptr<ZKObject> ZKApplication::targetForAction(
    std::string_view action, const std::shared_ptr<ZKObject>& target, ZKResponder* start)
{
    // A given target that lacks the action yields null; the responder chain isn't tried in its
    // place.
    if (target)
        return target->respondsToAction(action) ? target : nullptr;
    if (!start)
        start = keyWindow() ? keyWindow()->firstResponder().get() : this;
    return shared(start->responderForAction(action));
}

bool ZKApplication::sendAction(
    std::string_view action, const std::shared_ptr<ZKObject>& target, const std::shared_ptr<ZKObject>& sender)
{
    const auto receiver = targetForAction(action, target);
    return receiver && receiver->performAction(action, sender);
}

} // namespace lumavex
