#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/BufferThread.h>

namespace lumavex {

BufferThread::BufferThread(std::string name, Work work)
    : _name(std::move(name))
    , _work(std::move(work))
{
}

BufferThread::~BufferThread()
{
    stop(true);
    // Only a thread whose own work destroys it is still here.
    if (_thread.joinable())
        _thread.detach();
}

void BufferThread::setLimit(std::size_t count, TLTime duration)
{
    std::lock_guard lock(_lock);
    _limit = count;
    _limitDuration = duration;
}

void BufferThread::start()
{
    std::unique_lock lock(_lock);
    if (_thread.joinable()) {
        if (!_stopping || isCurrent())
            return;
        // It was stopped by its own work and ends with what it has in hand.
        lock.unlock();
        _thread.join();
        lock.lock();
    }
    _stopping = false;
    _thread = std::thread([this] { run(); });
}

void BufferThread::stop(bool discard)
{
    {
        std::lock_guard lock(_lock);
        if (!_thread.joinable())
            return;
        _stopping = true;
        if (discard)
            _waiting.clear();
    }
    _wake.notify_all();
    // A unit's own work may stop it (a writer ending on a full disk): that can't wait for itself,
    // but the thread stays joinable, so that a stop from anywhere else still waits for that work.
    if (isCurrent())
        return;
    _thread.join();
}

void BufferThread::push(std::uint32_t input, const TLSampleBuffer& buffer, bool mayDrop)
{
    {
        std::lock_guard lock(_lock);
        if (!_thread.joinable() || _stopping)
            return;
        _waiting.push_back({input, buffer, mayDrop});
        if (!_limit || !mayDrop)
            return _wake.notify_one();
        auto droppable = [](const Waiting& waiting) { return waiting.mayDrop; };
        auto tooLong = [&] {
            auto oldest = std::ranges::find_if(_waiting, droppable);
            if (!_limitDuration.isNumeric() || oldest == _waiting.end() || &*oldest == &_waiting.back())
                return false;
            auto span = _waiting.back().buffer.presentationTime - oldest->buffer.presentationTime;
            return span.isNumeric() && span > _limitDuration;
        };
        while (std::size_t(std::ranges::count_if(_waiting, droppable)) > _limit || tooLong()) {
            _waiting.erase(std::ranges::find_if(_waiting, droppable));
            ++_dropped;
        }
    }
    _wake.notify_one();
}

std::size_t BufferThread::waiting() const
{
    std::lock_guard lock(_lock);
    return _waiting.size();
}

void BufferThread::run()
{
    ZKThread::setCurrentName(_name);
    std::unique_lock lock(_lock);
    for (;;) {
        _wake.wait(lock, [this] { return _stopping || !_waiting.empty(); });
        if (_waiting.empty())
            return;
        auto [input, buffer, mayDrop] = std::move(_waiting.front());
        _waiting.pop_front();
        auto dropped = std::exchange(_dropped, 0);
        lock.unlock();
        _work(input, buffer, dropped);
        lock.lock();
    }
}

} // namespace lumavex
