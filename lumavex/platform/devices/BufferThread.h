#pragma once

#include <lumavex/platform/media/TLSampleBuffer.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace lumavex {

/// A thread that hands buffers, one at a time and in order, to a unit's work, so that the thread
/// that brings them never waits for that work. With a limit, the oldest waiting buffers that may be
/// dropped give way to new ones, and the work learns how many it lost; only those count.
class BufferThread {
public:
    using Work = std::function<void(std::uint32_t input, const TLSampleBuffer& buffer, std::uint32_t dropped)>;

    BufferThread(std::string name, Work work);
    ~BufferThread();

    /// 0: no limit.
    void setLimit(std::size_t count, TLTime duration = kTLTimePositiveInfinity);
    void start();
    /// Runs what waits, then ends the thread; `discard` drops what waits instead.
    void stop(bool discard = false);
    void push(std::uint32_t input, const TLSampleBuffer& buffer, bool mayDrop = true);
    [[nodiscard]] bool isCurrent() const { return std::this_thread::get_id() == _thread.get_id(); }
    [[nodiscard]] std::size_t waiting() const;

private:
    void run();

    const std::string _name;
    const Work _work;
    mutable std::mutex _lock;
    std::condition_variable _wake;
    struct Waiting {
        std::uint32_t input;
        TLSampleBuffer buffer;
        bool mayDrop;
    };
    std::deque<Waiting> _waiting;
    std::size_t _limit = 0;
    TLTime _limitDuration = kTLTimePositiveInfinity;
    std::uint32_t _dropped = 0;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace lumavex
