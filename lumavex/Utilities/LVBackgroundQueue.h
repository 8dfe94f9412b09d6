#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace lumavex {

/// Runs work in order on one low-priority thread of its own, which starts with the first piece.
/// Any thread may use it. An exception from the work is logged.
///
/// Destroying the queue doesn't wait: the running piece finishes, and the rest are cancelled on the
/// queue's thread.
class LVBackgroundQueue {
public:
    struct Invocation {
        std::function<void()> invoke;
        /// Optional. Called instead of `invoke`: with the queue when newer work pushed this out,
        /// and with null when the queue was destroyed.
        std::function<void(LVBackgroundQueue*)> wasCanceled;
    };

    LVBackgroundQueue();
    ~LVBackgroundQueue();
    LVBackgroundQueue(const LVBackgroundQueue&) = delete;
    LVBackgroundQueue& operator=(const LVBackgroundQueue&) = delete;

    void enqueueInvocation(Invocation invocation);

    /// Calls `work(*target)`, and keeps the target alive until then. A null target does nothing.
    template <class T, class Work>
    void enqueueWithTarget(
        std::shared_ptr<T> target, Work work, std::function<void(LVBackgroundQueue*)> wasCanceled = nullptr)
    {
        if (target)
            enqueueInvocation({[target = std::move(target), work = std::move(work)] { std::invoke(work, *target); },
                std::move(wasCanceled)});
    }

    /// How much work may wait; 0, the default, is no limit. Each enqueue drops the oldest beyond it.
    [[nodiscard]] std::uint64_t queueLimit() const;
    void setQueueLimit(std::uint64_t limit);

private:
    struct Worker;
    const std::shared_ptr<Worker> _worker;
};

} // namespace lumavex
