/*
 * Serves the server's image messages for one consumer. Each message is offered to one routine
 * after another; the unarchiver turns frames into pixel buffers, which go to the consumer through
 * deliver. Frames and flushes count only while the context matches and stop hasn't been called,
 * whereas requests to map or unmap memory go to the unarchiver whatever the state.
 */
#include <lumavex/backends/legacy/RemoteImageReceiver.h>

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/protocol/ImageAttachments.h>

namespace lumavex {

using namespace wire;

namespace {

std::uint64_t nextContext()
{
    // The first context is 1, and the atomic step keeps receivers made on different threads from
    // sharing one.
    static std::atomic<std::uint64_t> last = 0;
    return ++last;
}

} // namespace

RemoteImageReceiver::RemoteImageReceiver(std::shared_ptr<LVImageConsumer> consumer)
    : _consumer(std::move(consumer))
    , _context(nextContext())
{
}

void RemoteImageReceiver::serve(MachMessage& request)
{
    auto setImageBuffer = [this](UInt64 context, RemoteImageKind kind, const Data& description, const Data& attachments,
                              const PlaneDescriptions& planes, UInt64 address, UInt64 size,
                              const MachRight& releasePort, UInt64 identifier, HostTime hostTime) {
        // Made before the checks, so that an early return or a failed buffer also gives the frame
        // back. It copies the port and the identifier, because a delivered buffer can outlive the
        // request.
        auto lease = std::make_shared<Subscription>(
            // Nothing is left to undo on a server that has gone, the one way in which this fails.
            [=] { std::ignore = LVMachPortImageSender::releaseRemoteBuffer(releasePort, identifier); });
        if (!accepts(context) || kind != RemoteImageKind::PixelBuffer)
            return;
        if (auto buffer = _unarchiver.createPixelBuffer(description.bytes(), planes, address, size, lease)) {
            applyAttachmentsDataToImageBuffer(*buffer, attachments.bytes());
            deliver(buffer, hostTime);
        }
    };
    auto setGlazen = [this](UInt64 context, const MachRight& surface, HostTime hostTime) {
        // No lease here: this message brings no release port or identifier.
        if (auto buffer
            = accepts(context) ? LVRemotePXImageBufferUnarchiver::createPixelBufferWithGlazen(surface) : nullptr)
            deliver(buffer, hostTime);
    };
    auto flush = [this](UInt64 context, HostTime hostTime) {
        if (accepts(context))
            runCatching([&] { _consumer->flushImageBuffersAfterHostTime(hostTime); });
    };

    // The first routine that recognises the message ends the chain, and a message that none
    // recognises is answered with errUnknownRoutine.
    bool isServed = LVMachPortImageReceiver::setImageBufferForHostTime.serve(request, setImageBuffer)
        || LVMachPortImageReceiver::setGlazenForHostTime.serve(request, setGlazen)
        || LVMachPortImageReceiver::flushImageBuffersAfterHostTime.serve(request, flush)
        || LVMachPortImageTask::mapMemory.serve(
            request, std::bind_front(&LVRemotePXImageBufferUnarchiver::mapMemory, &_unarchiver))
        || LVMachPortImageTask::unmapMemory.serve(
            request, std::bind_front(&LVRemotePXImageBufferUnarchiver::unmapMemory, &_unarchiver));
    if (!isServed)
        RoutineFrame::answer(request, errUnknownRoutine);
}

void RemoteImageReceiver::deliver(const PXPixelBufferRef& buffer, HostTime hostTime) const
{
    runCatching([&] { _consumer->setImageBuffer(buffer, hostTime); });
}

} // namespace lumavex
