/*
 * Implements queues, groups and timers on top of `ZKThread`. A queue starts threads as work
 * arrives, up to its width, and a thread leaves after a quarter of a second without work; a width
 * of 0 stands for the main thread, to which work is forwarded. Delayed work and timers share one
 * alarm thread, which only passes them to their queue when they are due.
 */
#include <lumavex/platform/base/DispatchQueue.h>

#include <lumavex/platform/base/AwaitedWork.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKThread.h>

#include <map>

namespace lumavex {
namespace {

constexpr unsigned concurrentWidth = 64;
constexpr auto idleThreadLifetime = std::chrono::milliseconds(250);

// Set by `serve` while the thread works for a queue, which is how `isCurrent` recognizes it.
thread_local const DispatchQueue* currentQueue = nullptr;

/// The standard library's steady clock is the host clock.
template <class Condition>
bool waitUntil(
    std::condition_variable& changed, std::unique_lock<std::mutex>& lock, HostTime deadline, Condition condition)
{
    // Lowered to what the signed count can hold, so that a very distant deadline doesn't turn
    // negative and seem long past.
    std::chrono::nanoseconds sinceStart(std::min<HostTime>(deadline, INT64_MAX));
    return changed.wait_until(lock, std::chrono::steady_clock::time_point(sinceStart), condition);
}

/// The one thread that waits for all delayed work. It exists only while there is some.
class AlarmClock {
public:
    using Alarm = std::pair<HostTime, std::uint64_t>;

    static AlarmClock& shared()
    {
        static auto& clock = *new AlarmClock;
        return clock;
    }

    /// `ring` must be brief.
    Alarm set(HostTime time, std::function<void()> ring)
    {
        std::scoped_lock lock(_mutex);
        // The serial keeps alarms of the same time apart, and rings them in the order they were
        // set.
        Alarm alarm {time, ++_lastSerial};
        _alarms.emplace(alarm, std::move(ring));
        // Tested under the lock under which `run` clears it, so there is never a second thread,
        // nor an alarm left without one.
        if (!std::exchange(_isRunning, true))
            ZKThread::start("Lumavex: timers", [this] { run(); });
        _changed.notify_one();
        return alarm;
    }

    void cancel(Alarm alarm)
    {
        std::unique_lock lock(_mutex);
        auto cancelled = _alarms.extract(alarm);
        _changed.notify_one();
        // Unlocked before `cancelled` is destroyed, as letting go of what the work holds may run
        // code that comes back to this clock.
        lock.unlock();
    }

private:
    void run()
    {
        std::unique_lock lock(_mutex);
        while (_changed.wait_for(lock, idleThreadLifetime, [this] { return !_alarms.empty(); })) {
            Alarm next = _alarms.begin()->first;
            // True means that the earliest alarm was cancelled or overtaken by an earlier one, so
            // the loop starts over. False means that its time has come.
            if (waitUntil(
                    _changed, lock, next.first, [&] { return _alarms.empty() || _alarms.begin()->first != next; }))
                continue;
            auto ring = std::move(_alarms.extract(next).mapped());
            lock.unlock();
            // The exchange destroys the work right after its call, before the lock is taken again.
            std::exchange(ring, nullptr)();
            lock.lock();
        }
        _isRunning = false;
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<Alarm, std::function<void()>> _alarms;
    std::uint64_t _lastSerial = 0;
    bool _isRunning = false;
};

} // namespace

DispatchQueue::DispatchQueue(std::string_view label, unsigned width)
    : _label(label)
    , _width(width)
{
}

std::shared_ptr<DispatchQueue> DispatchQueue::serial(std::string_view label)
{
    return std::make_shared<DispatchQueue>(label, 1);
}

std::shared_ptr<DispatchQueue> DispatchQueue::concurrent(std::string_view label)
{
    return std::make_shared<DispatchQueue>(label, concurrentWidth);
}

const std::shared_ptr<DispatchQueue>& DispatchQueue::global()
{
    static const auto& queue = *new std::shared_ptr(concurrent("org.lumavex.global"));
    return queue;
}

const std::shared_ptr<DispatchQueue>& DispatchQueue::main()
{
    static const auto& queue = *new std::shared_ptr(std::make_shared<DispatchQueue>("org.lumavex.main", 0));
    return queue;
}

bool DispatchQueue::isCurrent() const { return _width == 0 ? ZKThread::isMainThread() : currentQueue == this; }

void DispatchQueue::async(Work work)
{
    if (_width == 0) {
        ZKThread::mainThread()->perform(std::move(work));
        return;
    }
    std::scoped_lock lock(_mutex);
    _waiting.push_back(std::move(work));
    // A thread is added only when the idle ones can't take all that waits. With one idle, a first
    // item starts none; a second, arriving before the first is taken, makes 2 > 1 and starts one
    // if the width allows.
    if (_waiting.size() > _idleCount && _threadCount < _width) {
        ZKThread::start(_label, [self = shared_from_this()] { self->serve(); });
        ++_threadCount;
    }
    _workArrived.notify_one();
}

void DispatchQueue::sync(const Work& work)
{
    // Run in place, since a serial queue's only thread would otherwise wait for itself.
    if (isCurrent())
        return work();
    AwaitedWork awaited(work);
    async(awaited.handOver());
    // Rethrows on this thread what the work threw.
    awaited.wait();
}

void DispatchQueue::after(double seconds, Work work)
{
    AlarmClock::shared().set(hostTimeAfter(seconds),
        [self = shared_from_this(), work = std::move(work)]() mutable { self->async(std::move(work)); });
}

void DispatchQueue::serve()
{
    currentQueue = this;
    std::unique_lock lock(_mutex);
    while (true) {
        ++_idleCount;
        bool hasWork = _workArrived.wait_for(lock, idleThreadLifetime, [this] { return !_waiting.empty(); });
        --_idleCount;
        if (!hasWork)
            break;
        Work work = std::move(_waiting.front());
        _waiting.pop_front();
        lock.unlock();
        // The work and all it holds are destroyed before the lock is taken again, so their
        // destructors may use this queue.
        runCatching(std::exchange(work, nullptr));
        lock.lock();
    }
    // The lock has been held since the wait gave up, so `async` sees this thread either as idle or
    // as gone, and no work is left stranded.
    --_threadCount;
    currentQueue = nullptr;
}

// Shared by all copies of a group, such as the one that `async` sends along with its work.
struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable emptied;
    std::size_t count = 0;
};

DispatchGroup::DispatchGroup()
    : _state(std::make_shared<State>())
{
}

void DispatchGroup::enter() const
{
    std::scoped_lock lock(_state->mutex);
    ++_state->count;
}

void DispatchGroup::leave() const
{
    auto state = _state; // The waiter may destroy this group as soon as the count falls.
    std::scoped_lock lock(state->mutex);
    if (--state->count == 0)
        state->emptied.notify_all();
}

void DispatchGroup::async(DispatchQueue& queue, DispatchQueue::Work work) const
{
    // Counted before the work is handed over, so that a `wait` right after this can't find the
    // group empty.
    enter();
    queue.async([group = *this, work = std::move(work)]() mutable {
        // The work is destroyed before the group is left, so a waiter can rely on its captures
        // having been let go.
        runCatching(std::exchange(work, nullptr));
        group.leave();
    });
}

bool DispatchGroup::wait(double seconds) const
{
    std::unique_lock lock(_state->mutex);
    // False when the time runs out with work still counted.
    return waitUntil(_state->emptied, lock, hostTimeAfter(seconds), [this] { return _state->count == 0; });
}

struct DispatchTimer::State : std::enable_shared_from_this<State> {
    std::shared_ptr<DispatchQueue> queue;
    DispatchQueue::Work handler;

    std::mutex mutex;
    // {0, 0} until first armed, which matches no alarm because serials start at 1, so cancelling
    // it does nothing.
    AlarmClock::Alarm alarm;
    double interval = 0;
    /// Rises with each new schedule, which disowns a firing that is on its way through the queue.
    std::uint64_t generation = 0;

    void arm(HostTime fireTime)
    {
        // Called with the mutex held. The alarm holds the timer only weakly and so doesn't prolong
        // its life. With `noHostTime` the generation still rises and the old alarm is dropped,
        // which leaves the timer silent.
        auto fire = [held = weak_from_this(), armed = ++generation] {
            if (auto self = held.lock())
                self->fire(armed);
        };
        AlarmClock::shared().cancel(alarm);
        if (fireTime != noHostTime)
            alarm = AlarmClock::shared().set(fireTime, [queue = queue, fire] { queue->async(fire); });
    }

    void fire(std::uint64_t armed)
    {
        {
            std::scoped_lock lock(mutex);
            // A firing armed as generation 3 that reaches the queue after a reschedule to 4 ends
            // here.
            if (armed != generation)
                return;
            // The next beat is reckoned from when this one was due, and armed before the handler
            // runs, so a schedule made by the handler has the last word.
            if (interval > 0)
                arm(nextHostTimeOnBeat(alarm.first, interval, currentHostTime()));
        }
        // Called without the mutex, which `schedule` takes, so the handler may reschedule its own
        // timer.
        handler();
    }
};

DispatchTimer::DispatchTimer(std::shared_ptr<DispatchQueue> queue, DispatchQueue::Work handler)
    : _state(std::make_shared<State>())
{
    _state->queue = std::move(queue);
    _state->handler = std::move(handler);
}

DispatchTimer::~DispatchTimer() { cancel(); }

void DispatchTimer::schedule(HostTime fireTime, double interval)
{
    std::scoped_lock lock(_state->mutex);
    _state->interval = interval;
    _state->arm(fireTime);
}

} // namespace lumavex
