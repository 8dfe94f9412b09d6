#pragma once

#include <lumavex/platform/base/ZKRunLoop.h>

#include <condition_variable>

namespace lumavex {

/// Runs work on other threads, in the order given. A queue starts threads as work arrives and lets
/// them end when it has been idle for a moment; work that is waiting keeps its queue alive.
/// An exception from asynchronous work is logged.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Work = std::function<void()>;

    /// Runs at most `width` pieces of work at once. Width 0 runs them on the main run loop.
    DispatchQueue(std::string_view label, unsigned width);

    [[nodiscard]] static std::shared_ptr<DispatchQueue> serial(std::string_view label);
    [[nodiscard]] static std::shared_ptr<DispatchQueue> concurrent(std::string_view label);
    /// The shared concurrent queue.
    [[nodiscard]] static const std::shared_ptr<DispatchQueue>& global();
    /// Served by the main run loop in its common modes.
    [[nodiscard]] static const std::shared_ptr<DispatchQueue>& main();

    [[nodiscard]] const std::string& label() const { return _label; }
    /// Whether the caller is running on this queue.
    [[nodiscard]] bool isCurrent() const;

    void async(Work work);
    /// Waits for `work`, and rethrows what it throws. On the queue itself it runs at once.
    void sync(const Work& work);
    void after(double seconds, Work work);

private:
    void serve();

    const std::string _label;
    const unsigned _width;
    std::mutex _mutex;
    std::condition_variable _workArrived;
    std::deque<Work> _waiting;
    unsigned _threadCount = 0;
    unsigned _idleCount = 0;
};

/// Counts pieces of work, so that one can wait for them all. Copies share the count.
class DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    void leave() const;
    void async(DispatchQueue& queue, DispatchQueue::Work work) const;
    /// False when the time ran out first.
    bool wait(double seconds = ZKRunLoop::forever) const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

/// Calls a handler on a queue at a host time. It starts unarmed, any thread may use it, and it is
/// cancelled when it is destroyed.
class DispatchTimer {
public:
    DispatchTimer(std::shared_ptr<DispatchQueue> queue, DispatchQueue::Work handler);
    ~DispatchTimer();
    DispatchTimer(const DispatchTimer&) = delete;
    DispatchTimer& operator=(const DispatchTimer&) = delete;

    /// Replaces the earlier schedule, also when that has come due and not yet reached the handler.
    /// A positive `interval`, in seconds, repeats; firings that the queue is too busy for are skipped.
    void schedule(HostTime fireTime, double interval = 0);
    /// Disarms it. A handler that has begun runs on.
    void cancel() { schedule(noHostTime); }

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace lumavex
