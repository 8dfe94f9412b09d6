/*
 * Buffers that come in through receive() are queued on one BufferThread per output, and each
 * thread's callback passes them on with emit(). A change of the element count adds or removes
 * threads through resize(), and a change of queueing sets the limits of one thread. The map of
 * threads and the started flag are shared by these paths, so both are touched only under the lock.
 */
#include <lumavex/platform/devices/BufferThread.h>
#include <lumavex/platform/devices/Units.h>

namespace lumavex {
namespace {

/// Gives each buffer of its input to every output. Each output has its own thread, so a slow
/// consumer falls behind alone; once it is too far behind, its oldest pictures are dropped. Sound
/// is never dropped: its buffers are small, and a file that lost some would drift from its pictures.
class FanOutUnit final : public MediaUnit {
public:
    FanOutUnit()
        : MediaUnit(graph::FanOutUnit)
    {
        declareProperties(
            {{graph::ElementCount, 1u << kGraphOutputScope}, {graph::FanOutQueueing, 1u << kGraphOutputScope}});
    }

    ~FanOutUnit() override { stop(); }

    Errstat start() override
    {
        std::lock_guard lock(_lock);
        for (auto& [output, thread] : _threads)
            thread->start();
        _started = true;
        return noErr;
    }

    void stop() override
    {
        std::lock_guard lock(_lock);
        _started = false;
        for (auto& [output, thread] : _threads)
            thread->stop();
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        // A buffer without a format counts as droppable, like a picture.
        bool mayDrop = !buffer.format || buffer.format->mediaType != kTLMediaType_Audio;
        std::lock_guard lock(_lock);
        for (auto& [output, thread] : _threads)
            thread->push(output, buffer, mayDrop);
    }

protected:
    void propertyDidChange(GraphProperty property, const Value& value) override
    {
        if (property.number == graph::ElementCount)
            resize(std::uint32_t(value.unsignedValue()));
        else if (property.number == graph::FanOutQueueing) {
            // An output that doesn't exist yet is passed over here; resize() reads its queueing
            // when it creates it.
            std::lock_guard lock(_lock);
            if (auto found = _threads.find(property.element); found != _threads.end())
                applyQueueing(*found->second, value);
        }
    }

private:
    static void applyQueueing(BufferThread& thread, const Value& queueing)
    {
        auto& parts = queueing.arrayValue();
        // With fewer than two parts the thread keeps the limit it has.
        if (parts.size() < 2)
            return;
        thread.setLimit(parts[1].unsignedValue(), parts[0].to<TLTime>());
    }

    void resize(std::uint32_t count)
    {
        // Declared before the lock, so the removed threads are destroyed after the lock is
        // released.
        std::vector<std::unique_ptr<BufferThread>> gone;
        std::lock_guard lock(_lock);
        // The map is ordered, so the highest output goes first: going from four outputs to two
        // removes 3, then 2, and stops at 1.
        while (!_threads.empty() && _threads.rbegin()->first >= count) {
            gone.push_back(std::move(_threads.rbegin()->second));
            _threads.erase(std::prev(_threads.end()));
        }
        // Outputs that remain keep their thread and what it has queued.
        for (std::uint32_t output = 0; output < count; ++output) {
            if (_threads.contains(output))
                continue;
            auto thread = std::make_unique<BufferThread>(
                "fan-out", [this](std::uint32_t output, const TLSampleBuffer& buffer, std::uint32_t dropped) {
                    if (!dropped) {
                        emit(output, buffer);
                        return;
                    }
                    // The buffer is const here, so the count of dropped ones goes on a copy.
                    auto marked = buffer;
                    marked.attachments.set(kTLIOSampleBufferAttachmentKey_DroppedFrameCount, dropped);
                    emit(output, marked);
                });
            applyQueueing(*thread, property({graph::FanOutQueueing, kGraphOutputScope, output}));
            // An output added while the unit runs must start here, since start() has already gone
            // through the map.
            if (_started)
                thread->start();
            _threads.emplace(output, std::move(thread));
        }
    }

    std::mutex _lock;
    std::map<std::uint32_t, std::unique_ptr<BufferThread>> _threads;
    bool _started = false;
};

} // namespace

std::shared_ptr<MediaUnit> makeFanOutUnit() { return std::make_shared<FanOutUnit>(); }

} // namespace lumavex
