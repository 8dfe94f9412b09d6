#pragma once

#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/ui/ZKResponder.h>

#include <deque>

namespace lumavex {

class ZKMenu;

inline constexpr std::string_view ZKApplicationWillTerminateNotification = "ZKApplicationWillTerminateNotification";

/// The one queue of the user's events, and the end of every responder chain.
///
/// Events are sent to their windows whenever the main run loop runs in its default mode, one at a time:
/// while one is being handled, the rest wait for it or are taken by its tracking loop.
class ZKApplication final : public ZKResponder {
public:
    ZKApplication();
    [[nodiscard]] static ZKApplication& sharedApplication();

    /// Runs the main run loop until `terminate`.
    void run();
    /// Posts ZKApplicationWillTerminateNotification, ends tracking loops and lets `run` return. Also the action
    /// "terminate:".
    void terminate();
    /// The connection to the window server.
    [[nodiscard]] std::uint32_t contextID() const;

    // Windows. Whoever makes a window keeps it alive.

    [[nodiscard]] std::vector<std::shared_ptr<ZKWindow>> windows() const;
    [[nodiscard]] std::shared_ptr<ZKWindow> windowWithWindowNumber(std::uint32_t number) const;
    /// Null while another program has the keyboard. It is the main window too.
    [[nodiscard]] std::shared_ptr<ZKWindow> keyWindow() const { return _keyWindow.lock(); }

    // Events.

    void postEvent(ZKEvent event, bool atStart = false);
    void sendEvent(const ZKEvent& event);
    /// The event that was last sent, or taken from the queue.
    [[nodiscard]] const std::optional<ZKEvent>& currentEvent() const { return _currentEvent; }
    /// Takes the first matching event from the queue, running the loop in `mode` until there is one.
    /// Nothing when the time runs out, the application terminates, or `givesUp` says so.
    std::optional<ZKEvent> nextEventMatchingMask(ZKEventMask mask, double seconds = ZKRunLoop::forever,
        std::string_view mode = ZKEventTrackingRunLoopMode, const std::function<bool()>& givesUp = nullptr);
    /// Those from before that time stamp.
    void discardEventsMatchingMask(ZKEventMask mask, double before = ZKRunLoop::forever);
    /// Posts a periodic event after the delay and then at each period, for as long as the subscription lives.
    Subscription startPeriodicEventsAfterDelay(double delay, double period);
    /// How many releases of a mouse button have left the queue. It tells a tracking loop that one nested in it took its
    /// last event.
    [[nodiscard]] std::uint64_t mouseUpCount() const { return _mouseUpCount; }

    // Actions.

    /// The object that an action would reach: `target` if there is one, else the first that has the action
    /// along the chain from `start`, or from the key window's first responder. Null when none has it.
    [[nodiscard]] std::shared_ptr<ZKObject> targetForAction(
        std::string_view action, const std::shared_ptr<ZKObject>& target = nullptr, ZKResponder* start = nullptr);
    bool sendAction(
        std::string_view action, const std::shared_ptr<ZKObject>& target, const std::shared_ptr<ZKObject>& sender);
    /// Its items' key equivalents work in every window. It isn't shown.
    void setMainMenu(std::shared_ptr<ZKMenu> menu) { _mainMenu = std::move(menu); }

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    friend class ZKWindow;

    void setKeyWindow(const std::shared_ptr<ZKWindow>& window);
    void noticeDeactivation();
    void sendQueuedEvent();
    [[nodiscard]] ZKEvent take(std::deque<ZKEvent>::iterator queued);
    Subscription holdQueue();

    std::deque<ZKEvent> _queue;
    const std::shared_ptr<SignalledSource> _queueSource;
    int _queueHolds = 0;
    std::optional<ZKEvent> _currentEvent;
    std::uint64_t _mouseUpCount = 0;
    std::vector<ZKWindow*> _windows;
    std::weak_ptr<ZKWindow> _keyWindow;
    std::shared_ptr<ZKMenu> _mainMenu;
    bool _isRunning = false;
    bool _isTerminating = false;
};

[[nodiscard]] inline ZKApplication& ZKApp() { return ZKApplication::sharedApplication(); }

} // namespace lumavex
