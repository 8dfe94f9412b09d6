/*
 * Serves one thread's queued work, due sources and ready descriptors, pass by pass, and sleeps in
 * ppoll between them. runInMode repeats makePass until a stop, a handled source or the deadline
 * ends it; runUntil does this around a condition. State that other threads can change is guarded
 * by _mutex, which is released before callbacks run, so that they may change the loop or run it
 * again. Such changes end in wakeUp, which works with prepareToSleep so that no news is slept
 * through.
 */
#include <lumavex/platform/base/ZKRunLoop.h>

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKThread.h>

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>

namespace lumavex {
namespace {

// A deadline that has passed, 0 included, leaves 0 ticks, so ppoll looks at the descriptors and
// returns at once; noHostTime gives no timeout at all. The remainder is passed on as nanoseconds,
// so a tick has to be one.
void pollUntil(std::vector<pollfd>& descriptors, HostTime deadline)
{
    HostTime left = deadline - std::min(deadline, currentHostTime());
    timespec timeout {time_t(left / hostTicksPerSecond), long(left % hostTicksPerSecond)};
    ppoll(descriptors.data(), descriptors.size(), deadline == noHostTime ? nullptr : &timeout, nullptr);
}

} // namespace

ZKRunLoop::ZKRunLoop()
{
    for (auto mode : {ZKDefaultRunLoopMode, ZKEventTrackingRunLoopMode, ZKModalPanelRunLoopMode})
        _commonModes.emplace_back(mode);
}

std::shared_ptr<ZKRunLoop> ZKRunLoop::currentRunLoop() { return ZKThread::currentThread()->runLoop(); }
std::shared_ptr<ZKRunLoop> ZKRunLoop::mainRunLoop() { return ZKThread::mainThread()->runLoop(); }

void ZKRunLoop::run() { runInMode(ZKDefaultRunLoopMode); }

ZKRunLoop::Result ZKRunLoop::runInMode(std::string_view mode, double seconds, bool returnAfterSourceHandled)
{
    std::optional<std::string> outerMode;
    {
        std::scoped_lock lock(_mutex);
        outerMode = std::exchange(_currentMode, std::string(mode));
        // Most threads never run their loop, and need no descriptor for it.
        if (!_wakeEvent)
            _wakeEvent.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
    Result result = runPasses(mode, hostTimeAfter(seconds), returnAfterSourceHandled);
    notifyObservers(mode, RunLoopObserver::Activity::Exit);
    std::scoped_lock lock(_mutex);
    _currentMode = std::move(outerMode);
    return result;
}

ZKRunLoop::Result ZKRunLoop::runPasses(std::string_view mode, HostTime deadline, bool returnAfterSourceHandled)
{
    while (true) {
        bool handled = makePass(mode, deadline);
        std::scoped_lock lock(_mutex);
        // The checks follow the pass, so a run of 0 seconds still makes one. Taking the stop flag
        // clears it: with nested runs, one stop() ends the inner run and the outer goes on.
        if (std::exchange(_shouldStop, false))
            return Result::Stopped;
        if (handled && returnAfterSourceHandled)
            return Result::HandledSource;
        if (currentHostTime() >= deadline)
            return Result::TimedOut;
    }
}

bool ZKRunLoop::runUntil(const std::function<bool()>& condition, double seconds, std::string_view mode)
{
    HostTime deadline = hostTimeAfter(seconds);
    while (!condition()) {
        HostTime now = currentHostTime();
        double left = deadline == noHostTime ? forever : secondsFromHostTicks(deadline - std::min(deadline, now));
        // runPasses reports a handled source before it looks at the time, so a loop that is busy
        // on every pass would outlast the deadline without the check of `now`. The condition is
        // asked once more because the last pass may have fulfilled it.
        if (runInMode(mode, left, true) != Result::HandledSource || now >= deadline)
            return condition();
    }
    return true;
}

bool ZKRunLoop::makePass(std::string_view mode, HostTime deadline)
{
    notifyObservers(mode, RunLoopObserver::Activity::BeforeTimers);
    bool handled = runPerforms(mode);
    handled |= fireDueSources(mode);
    // Told on every pass, or a busy loop would never redraw its windows.
    notifyObservers(mode, RunLoopObserver::Activity::BeforeWaiting);
    // Once something was handled, the descriptors are still polled, but without sleeping. The call
    // stands before `handled`, or || would skip it.
    return waitAndServeDescriptors(mode, handled ? 0 : deadline) || handled;
}

bool ZKRunLoop::runPerforms(std::string_view mode)
{
    bool ranAny = false;
    std::unique_lock lock(_mutex);
    // One at a time, so that a run nested in one of them carries on in order. Those that arrive
    // meanwhile wait for the next pass.
    for (auto limit = _nextSerial;; ranAny = true) {
        auto next = firstPerformInMode(mode);
        // Serials rise along the queue, so the first one at or past the limit means that the rest
        // are new too. With 5 and 6 queued the limit is 7; if 5 queues another, that gets 7 and
        // waits.
        if (next == _performs.end() || next->serial >= limit)
            return ranAny;
        auto work = std::move(next->work);
        _performs.erase(next);
        lock.unlock();
        // Destroys the work, with what it captured, before the lock is taken again: a destructor
        // that called the loop would otherwise deadlock.
        runCatching(std::exchange(work, nullptr));
        lock.lock();
    }
}

bool ZKRunLoop::fireDueSources(std::string_view mode)
{
    bool firedAny = false;
    HostTime now = currentHostTime();
    Sources due = sourcesInMode(mode);
    std::vector<std::tuple<int, HostTime, std::size_t>> order;
    for (std::size_t index = 0; index < due.size(); ++index) {
        if (HostTime time = due[index]->dueTime(); time <= now)
            order.emplace_back(due[index]->_order, time, index);
    }
    // By order, then due time, then place in the list. Two sources of order 0 due at 50 and 40 and
    // one of order 1 due at 10 fire as 40, 50, 10.
    std::ranges::sort(order);
    for (const auto& entry : order) {
        RunLoopSource& source = *due[std::get<2>(entry)];
        firedAny |= isInMode(source, mode) && source.fireIfDue(now);
    }
    return firedAny;
}

bool ZKRunLoop::waitAndServeDescriptors(std::string_view mode, HostTime deadline)
{
    // Holding the sources keeps the raw pointers in `watchers` valid, even if a callback removes
    // one. Watcher and descriptor share an index; the wake event comes last.
    Sources sources = sourcesInMode(mode);
    std::vector<pollfd> descriptors;
    std::vector<const DescriptorSource*> watchers;
    for (const auto& source : sources) {
        if (const auto* watcher = dynamic_cast<const DescriptorSource*>(source.get())) {
            watchers.push_back(watcher);
            descriptors.push_back({watcher->_descriptor, POLLIN});
        }
    }
    deadline = prepareToSleep(mode, sources, deadline);
    if (deadline == 0 && watchers.empty())
        return false;

    descriptors.push_back({_wakeEvent.get(), POLLIN});
    pollUntil(descriptors, deadline);
    {
        std::scoped_lock lock(_mutex);
        _mayBeAsleep = false;
    }
    // A wake that is written just after ppoll returned leaves revents at 0 and the event unread.
    // It then ends the next sleep at once, which costs an extra pass but loses nothing.
    if (eventfd_t count; descriptors.back().revents)
        eventfd_read(_wakeEvent.get(), &count);

    bool servedAny = false;
    for (std::size_t index = 0; index < watchers.size(); ++index) {
        // An earlier callback may have run the loop, and so emptied this descriptor.
        if (servedAny && descriptors[index].revents)
            poll(&descriptors[index], 1, 0);
        if (descriptors[index].revents && isInMode(*watchers[index], mode)) {
            watchers[index]->call();
            servedAny = true;
        }
    }
    return servedAny;
}

/// How long the loop may sleep. From here on, any news writes to the wake event.
HostTime ZKRunLoop::prepareToSleep(std::string_view mode, const Sources& sources, HostTime deadline)
{
    for (const auto& source : sources)
        deadline = std::min(deadline, source->dueTime());
    // Testing for news and marking the sleep happen under one lock. A wakeUp before it has set
    // _wasWoken, and the result is 0; one after it finds _mayBeAsleep and writes the event.
    // _shouldStop is left for runPasses to clear.
    std::scoped_lock lock(_mutex);
    if (std::exchange(_wasWoken, false) || _shouldStop || firstPerformInMode(mode) != _performs.end())
        return 0;
    _mayBeAsleep = deadline != 0;
    return deadline;
}

void ZKRunLoop::notifyObservers(std::string_view mode, RunLoopObserver::Activity activity)
{
    for (const auto& source : sourcesInMode(mode)) {
        auto* observer = dynamic_cast<RunLoopObserver*>(source.get());
        if (observer && observer->_activity == activity && isInMode(*observer, mode))
            observer->notify();
    }
}

void ZKRunLoop::stop()
{
    {
        std::scoped_lock lock(_mutex);
        _shouldStop = true;
    }
    wakeUp();
}

void ZKRunLoop::wakeUp()
{
    std::scoped_lock lock(_mutex);
    if (std::exchange(_mayBeAsleep, false))
        eventfd_write(_wakeEvent.get(), 1);
    else
        _wasWoken = true;
}

void ZKRunLoop::add(const std::shared_ptr<RunLoopSource>& source, std::string_view mode)
{
    {
        std::scoped_lock lock(_mutex, source->_mutex);
        auto isSame = [&](const Entry& entry) { return entry.source == source && entry.mode == mode; };
        if (_hasEnded || !source->_callback || std::ranges::any_of(_entries, isSame))
            return;
        // Keeps the entries sorted by order, equal ones as they were added: into 0, 1, 2 a new 1
        // goes between the 1 and the 2.
        auto place = std::ranges::upper_bound(
            _entries, source->_order, {}, [](const Entry& entry) { return entry.source->_order; });
        _entries.insert(place, {source, std::string(mode)});
        if (std::ranges::none_of(source->_loops, [this](const auto& loop) { return loop.lock().get() == this; }))
            source->_loops.push_back(weak(this));
    }
    wakeUp();
}

// The mode has to be the one given to add: a source added for ZKRunLoopCommonModes isn't removed
// by naming one of the modes that these cover.
void ZKRunLoop::remove(const std::shared_ptr<RunLoopSource>& source, std::string_view mode)
{
    {
        std::scoped_lock lock(_mutex);
        std::erase_if(_entries, [&](const Entry& entry) { return entry.source == source && entry.mode == mode; });
    }
    wakeUp();
}

void ZKRunLoop::removeFromAllModes(const RunLoopSource& source)
{
    {
        std::scoped_lock lock(_mutex);
        std::erase_if(_entries, [&](const Entry& entry) { return entry.source.get() == &source; });
    }
    wakeUp();
}

bool ZKRunLoop::perform(std::function<void()> work, const Modes& modes)
{
    {
        std::scoped_lock lock(_mutex);
        if (_hasEnded)
            return false;
        _performs.push_back({std::move(work), {modes.begin(), modes.end()}, _nextSerial++});
    }
    wakeUp();
    return true;
}

// The copy lets callbacks run without the lock and change _entries meanwhile. A source added both
// for the running mode and for the common ones is listed once.
ZKRunLoop::Sources ZKRunLoop::sourcesInMode(std::string_view mode) const
{
    Sources sources;
    std::scoped_lock lock(_mutex);
    for (const Entry& entry : _entries) {
        if (covers(entry.mode, mode) && std::ranges::find(sources, entry.source) == sources.end())
            sources.push_back(entry.source);
    }
    return sources;
}

/// Asked before each call, because an earlier callback of the pass may have removed the source.
bool ZKRunLoop::isInMode(const RunLoopSource& source, std::string_view mode) const
{
    std::scoped_lock lock(_mutex);
    return std::ranges::any_of(
        _entries, [&](const Entry& entry) { return entry.source.get() == &source && covers(entry.mode, mode); });
}

bool ZKRunLoop::covers(std::string_view addedFor, std::string_view mode) const
{
    return addedFor == mode
        || (addedFor == ZKRunLoopCommonModes && std::ranges::find(_commonModes, mode) != _commonModes.end());
}

// Call it with _mutex held, and don't use the iterator after unlocking, since other threads may
// change the queue.
std::deque<ZKRunLoop::Perform>::iterator ZKRunLoop::firstPerformInMode(std::string_view mode)
{
    return std::ranges::find_if(_performs, [&](const Perform& perform) {
        return std::ranges::any_of(perform.modes, [&](const auto& addedFor) { return covers(addedFor, mode); });
    });
}

void ZKRunLoop::threadDidEnd()
{
    // Destroyed after the lock is released: what they hold may use the loop.
    std::vector<Entry> entries;
    std::deque<Perform> performs;
    std::scoped_lock lock(_mutex);
    // Set under the same lock as the swaps, so that add and perform refuse whatever comes later
    // and nothing is left behind in the lists.
    _hasEnded = true;
    _wakeEvent.reset();
    entries.swap(_entries);
    performs.swap(_performs);
}

} // namespace lumavex
