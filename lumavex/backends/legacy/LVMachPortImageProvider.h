#pragma once

#include <lumavex/platform/ipc/PortListener.h>

namespace lumavex {

class LVImageConsumer;
class RemoteImageReceiver;

/// Has one of the server's image senders send its frames to a consumer, for as long as it lives.
/// The consumer is called on the provider's own thread. Frames may outlive the provider.
class LVMachPortImageProvider {
public:
    /// Null without a consumer or a port.
    [[nodiscard]] static std::unique_ptr<LVMachPortImageProvider> initWithImageConsumer(
        std::shared_ptr<LVImageConsumer> consumer, const MachRight& imageSenderPort, std::uint64_t imageSenderContext);
    ~LVMachPortImageProvider();

    [[nodiscard]] std::shared_ptr<LVImageConsumer> imageConsumer() const;

private:
    LVMachPortImageProvider(
        std::shared_ptr<LVImageConsumer> consumer, MachRight senderPort, std::uint64_t senderContext, MachPort port);

    const MachRight _senderPort;
    const std::uint64_t _senderContext;
    const std::shared_ptr<RemoteImageReceiver> _receiver;
    const PortListener _workLoop;
};

} // namespace lumavex
