/*
 * Hands queued pieces to a single thread through a Worker that both sides own, whose mutex guards
 * the waiting pieces and the running flag. Enqueuing adds at the back and wakes the thread, which
 * takes from the front. Destroying the queue clears the flag, and the thread then cancels what
 * still waits and ends.
 */
#include <lumavex/Utilities/LVBackgroundQueue.h>

#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKThread.h>

#include <system_error>

namespace lumavex {
namespace {

void cancel(const std::deque<LVBackgroundQueue::Invocation>& invocations, LVBackgroundQueue* queue)
{
    for (const auto& invocation : invocations) {
        if (invocation.wasCanceled)
            runCatching([&] { invocation.wasCanceled(queue); });
    }
}

} // namespace

/// What the queue shares with its thread, which may outlive it.
struct LVBackgroundQueue::Worker {
    std::atomic<std::uint64_t> limit = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Invocation> waiting;
    bool isRunning = false;

    void run()
    {
        LVSetThreadName("LVBackgroundQueueRun");
        ZKThread::lowerCurrentPriority();
        while (auto invocation = next())
            runCatching(invocation->invoke);
        cancel(std::exchange(waiting, {}), nullptr);
    }

    /// Nothing once the queue is gone.
    std::optional<Invocation> next()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return !isRunning || !waiting.empty(); });
        // Tested even when pieces are waiting, so those left at destruction go to run() to be
        // cancelled, not invoked.
        if (!isRunning)
            return std::nullopt;
        Invocation invocation = std::move(waiting.front());
        waiting.pop_front();
        return invocation;
    }
};

LVBackgroundQueue::LVBackgroundQueue()
    : _worker(std::make_shared<Worker>())
{
}

LVBackgroundQueue::~LVBackgroundQueue()
{
    std::unique_lock lock(_worker->mutex);
    bool hasThread = std::exchange(_worker->isRunning, false);
    _worker->changed.notify_one();
    lock.unlock();
    if (!hasThread)
        cancel(_worker->waiting, nullptr);
}

void LVBackgroundQueue::enqueueInvocation(Invocation invocation)
{
    std::deque<Invocation> dropped;
    {
        std::scoped_lock lock(_worker->mutex);
        try {
            // The new thread blocks on the mutex held here until the flag is set, so it can't take
            // a fresh start for destruction. If starting throws, the flag stays false, the piece
            // still waits, and the next enqueue tries again.
            if (!_worker->isRunning)
                ZKThread::start({}, [worker = _worker] { worker->run(); });
            _worker->isRunning = true;
        } catch (const std::system_error& failure) {
            logLine(
                formatString("*** Warning: background operation failed to initialize (%d)", failure.code().value()));
        }
        auto& waiting = _worker->waiting;
        // Makes room for the new piece: with 5 waiting and a limit of 2, four are dropped and the
        // new one makes 2.
        for (std::uint64_t limit = queueLimit(); limit != 0 && waiting.size() >= limit; waiting.pop_front())
            dropped.push_back(std::move(waiting.front()));
        waiting.push_back(std::move(invocation));
        _worker->changed.notify_one();
    }
    // Called after unlocking, since a handler may enqueue again and would deadlock on this mutex.
    cancel(dropped, this);
}

std::uint64_t LVBackgroundQueue::queueLimit() const { return _worker->limit; }
void LVBackgroundQueue::setQueueLimit(std::uint64_t limit) { _worker->limit = limit; }

} // namespace lumavex
