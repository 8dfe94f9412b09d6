#pragma once

#include <lumavex/platform/base/HostClock.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace lumavex {

class ZKRunLoop;

/// Something that run loops call: a timer, a signalled source, a descriptor source or an observer.
/// It may be added to several loops and modes, which keep it until it is removed or invalidated.
/// Any thread may use it. An exception from its callback is logged and goes no further.
class RunLoopSource : public std::enable_shared_from_this<RunLoopSource> {
public:
    virtual ~RunLoopSource() = default;

    /// Takes it out of every loop and lets go of its callback. A call that has begun runs on.
    void invalidate();
    [[nodiscard]] bool isValid() const;

protected:
    /// Sources that are ready together are called by rising `order`.
    RunLoopSource(std::function<void()> callback, int order);

    void wakeLoops() const;
    void call() const;

    mutable std::mutex _mutex;

private:
    friend class ZKRunLoop;

    /// When it next wants to be called: 0 for at once, `noHostTime` for never.
    [[nodiscard]] virtual HostTime dueTime() const { return noHostTime; }
    /// Calls back unless the source is no longer due, and answers whether it did.
    virtual bool fireIfDue(HostTime) { return false; }
    [[nodiscard]] std::vector<std::shared_ptr<ZKRunLoop>> loops() const;

    const int _order;
    std::shared_ptr<const std::function<void()>> _callback;
    std::vector<std::weak_ptr<ZKRunLoop>> _loops;
};

/// Calls back at a host time.
class ZKTimer final : public RunLoopSource {
public:
    enum class AfterFiring {
        Invalidate,
        /// Stays in its loops, silent until it is given another time.
        Disarm,
        /// Fires again at each interval; firings that it was too late for are skipped.
        Repeat,
    };

    /// `noHostTime` leaves it unarmed.
    ZKTimer(HostTime fireTime, AfterFiring afterFiring, double interval, std::function<void()> callback, int order = 0);

    /// A timer that first fires `seconds` from now, once it is added to a loop.
    [[nodiscard]] static std::shared_ptr<ZKTimer> timerWithTimeInterval(
        double seconds, bool repeats, std::function<void()> callback);
    /// The same, added to the calling thread's loop in the default mode.
    static std::shared_ptr<ZKTimer> scheduledTimerWithTimeInterval(
        double seconds, bool repeats, std::function<void()> callback);

    [[nodiscard]] double timeInterval() const { return _interval; }
    [[nodiscard]] HostTime fireTime() const { return dueTime(); }
    void setFireTime(HostTime fireTime);
    /// The time that its latest firing was set for.
    [[nodiscard]] HostTime lastFireTime() const;

private:
    [[nodiscard]] HostTime dueTime() const override;
    bool fireIfDue(HostTime now) override;

    const AfterFiring _afterFiring;
    const double _interval;
    HostTime _fireTime;
    HostTime _lastFireTime = noHostTime;
};

/// Calls back once, on the loop's next pass, for any number of signals.
class SignalledSource final : public RunLoopSource {
public:
    explicit SignalledSource(std::function<void()> callback, int order = 0);

    void signal();

private:
    [[nodiscard]] HostTime dueTime() const override;
    bool fireIfDue(HostTime now) override;

    bool _isSignalled = false;
};

/// Calls back while a descriptor is readable or hung up. Invalidate it before closing the descriptor.
class DescriptorSource final : public RunLoopSource {
public:
    DescriptorSource(int descriptor, std::function<void()> callback, int order = 0);

private:
    friend class ZKRunLoop;
    const int _descriptor;
};

/// Calls back at one point of each pass of a loop.
class RunLoopObserver final : public RunLoopSource {
public:
    enum class Activity { BeforeTimers, BeforeWaiting, Exit };

    RunLoopObserver(Activity activity, bool repeats, std::function<void()> callback, int order = 0);

private:
    friend class ZKRunLoop;
    void notify();

    const Activity _activity;
    const bool _repeats;
    bool _isSpent = false;
};

} // namespace lumavex
