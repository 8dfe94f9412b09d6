#include <lumavex/platform/devices/Units.h>

namespace lumavex {
namespace {

/// Hands every buffer to the render callback of its ConsumerCallbacks, on the thread that carries it,
/// and tells the other callbacks of the graph's life. Stopping returns once no callback runs.
class ConsumerUnit final : public MediaUnit {
public:
    ConsumerUnit()
        : MediaUnit(graph::ConsumerUnit)
    {
        declareProperties({{graph::ConsumerCallbacks}});
    }

    Errstat initialize() override
    {
        if (auto callbacks = current(); callbacks && callbacks->initialize)
            callbacks->initialize();
        return noErr;
    }
    Errstat start() override
    {
        if (auto callbacks = current(); callbacks && callbacks->start)
            callbacks->start();
        return noErr;
    }
    void stop() override
    {
        // A render in flight holds the lock.
        std::lock_guard lock(_rendering);
        if (auto callbacks = current(); callbacks && callbacks->stop)
            callbacks->stop();
    }
    void uninitialize() override
    {
        if (auto callbacks = current(); callbacks && callbacks->uninitialize)
            callbacks->uninitialize();
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        std::lock_guard lock(_rendering);
        if (!isRunning())
            return;
        if (auto callbacks = current(); callbacks && callbacks->render)
            if (auto status = callbacks->render(buffer))
                storeProperty({graph::LastRenderError}, Value(status));
    }

private:
    std::shared_ptr<GraphConsumerCallbacks> current() const
    {
        return property({graph::ConsumerCallbacks}).object<GraphConsumerCallbacks>();
    }

    std::mutex _rendering;
};

} // namespace

std::shared_ptr<MediaUnit> makeConsumerUnit() { return std::make_shared<ConsumerUnit>(); }

} // namespace lumavex
