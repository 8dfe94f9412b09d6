/*
 * Connects an image sender in the server to a local consumer. The factory allocates a port, hands
 * it to a listener that passes what arrives to the receiver, and only then gives the server a
 * right to that port. The destructor stops the receiver first and the sender after it.
 */
#include <lumavex/backends/legacy/LVMachPortImageProvider.h>

#include <lumavex/backends/legacy/RemoteImageReceiver.h>

namespace lumavex {

std::unique_ptr<LVMachPortImageProvider> LVMachPortImageProvider::initWithImageConsumer(
    std::shared_ptr<LVImageConsumer> consumer, const MachRight& imageSenderPort, std::uint64_t imageSenderContext)
{
    if (!consumer || !imageSenderPort)
        return nullptr;
    auto [port, right] = MachPort::allocate();
    std::unique_ptr<LVMachPortImageProvider> provider(
        new LVMachPortImageProvider(std::move(consumer), imageSenderPort, imageSenderContext, std::move(port)));
    // A server that doesn't start sending simply sends no frames.
    std::ignore = LVMachPortImageSender::startSendingImages(
        imageSenderPort, right, imageSenderContext, right, provider->_receiver->context());
    return provider;
}

// _receiver has to be declared before _workLoop, because the listener's callback copies that
// pointer. In destruction the order is reversed, so the listener goes while the receiver still
// exists.
LVMachPortImageProvider::LVMachPortImageProvider(
    std::shared_ptr<LVImageConsumer> consumer, MachRight senderPort, std::uint64_t senderContext, MachPort port)
    : _senderPort(std::move(senderPort))
    , _senderContext(senderContext)
    , _receiver(std::make_shared<RemoteImageReceiver>(std::move(consumer)))
    , _workLoop("Lumavex: LVMachPortImageProviderWorkLoop", std::move(port),
          std::bind_front(&RemoteImageReceiver::serve, _receiver))
{
}

LVMachPortImageProvider::~LVMachPortImageProvider()
{
    _receiver->stop();
    // Nothing is left to undo on a server that has gone, the one way in which this fails.
    std::ignore = LVMachPortImageSender::stopSendingImages(_senderPort, _senderContext);
}

std::shared_ptr<LVImageConsumer> LVMachPortImageProvider::imageConsumer() const { return _receiver->imageConsumer(); }

} // namespace lumavex
