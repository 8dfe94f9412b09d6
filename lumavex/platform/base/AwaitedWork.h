#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace lumavex {

/// Work that one thread hands to another and waits for.
class AwaitedWork {
public:
    explicit AwaitedWork(const std::function<void()>& work)
        : _work(work)
    {
    }

    /// What the other thread calls. The wait ends when this, and every copy of it, is destroyed.
    [[nodiscard]] std::function<void()> handOver()
    {
        return [self = std::shared_ptr<AwaitedWork>(this, std::mem_fn(&AwaitedWork::release))] { self->run(); };
    }

    /// Rethrows what the work threw. False when it was dropped without running.
    bool wait()
    {
        std::unique_lock lock(_mutex);
        _released.wait(lock, [this] { return _isReleased; });
        if (_exception)
            std::rethrow_exception(_exception);
        return _didRun;
    }

private:
    void run()
    {
        _didRun = true;
        try {
            _work();
        } catch (...) {
            _exception = std::current_exception();
        }
    }

    void release()
    {
        std::scoped_lock lock(_mutex);
        _isReleased = true;
        _released.notify_one();
    }

    const std::function<void()>& _work;
    std::mutex _mutex;
    std::condition_variable _released;
    std::exception_ptr _exception;
    bool _didRun = false;
    bool _isReleased = false;
};

} // namespace lumavex
