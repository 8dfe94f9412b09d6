/*
 * Lends frames in shared memory to a client and takes them back by number. A frame from
 * setImageBuffer() waits in a single slot until sendWaitingFrame() can post it, either at once or
 * when takeBack() frees a place. The listener's thread and the callers' threads share the
 * receiver, the slot, the lent frames and the mapped regions, all under one mutex.
 */
#include <services/server/ImageSender.h>

#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/SharedMemory.h>
#include <lumavex/protocol/ImageAttachments.h>

namespace lumavex {
namespace {

// Regions are mapped 4 GiB apart, the first at 0x100000000, so one of up to that size can't reach
// into the next.
constexpr std::uint64_t addressSpacing = std::uint64_t(1) << 32;

/// Each plane is given the picture's size; how it is subsampled follows from the format.
wire::PlaneDescriptions planesOf(const PXPixelBuffer& buffer)
{
    wire::PlaneDescriptions planes;
    for (const auto& plane : buffer.planes()) {
        // Offsets count from the start of the shared memory, so the buffer has to be in some by
        // now. Planes without bytes are left out.
        if (plane.bytes) {
            planes.push_back({std::uint64_t(plane.bytes - buffer.sharedMemory()->bytes().data()),
                std::uint64_t(buffer.width()), std::uint64_t(buffer.height()), plane.bytesPerRow});
        }
    }
    return planes;
}

} // namespace

std::shared_ptr<ImageSender> ImageSender::create(std::function<void()> receiverChanged)
{
    std::shared_ptr<ImageSender> sender(new ImageSender);
    auto [port, right] = MachPort::allocate();
    sender->_receiverChanged = std::move(receiverChanged);
    sender->_port = right;
    // The listener is made last, so that a request served on its thread finds the callback and the
    // port in place.
    sender->_listener = std::make_unique<PortListener>(
        "Lumavex: imageSender", std::move(port), weakly(sender.get(), &ImageSender::serve));
    return sender;
}

bool ImageSender::isSending() const
{
    std::scoped_lock lock(_mutex);
    return bool(_receiver.port);
}

void ImageSender::serve(MachMessage& request)
{
    using namespace LVMachPortImageSender;
    auto start = [this](const MachRight& task, UInt64 senderContext, const MachRight& port, UInt64 receiverContext) {
        setReceiver(senderContext, {task, port, receiverContext});
    };
    bool isServed = releaseRemoteBuffer.serve(request, [this](UInt64 identifier) { takeBack(identifier); })
        || startSendingImages.serve(request, start)
        || stopSendingImages.serve(request, [this](UInt64 senderContext) { setReceiver(senderContext, {}); });
    if (!isServed)
        RoutineFrame::answer(request, errUnknownRoutine);
}

void ImageSender::setReceiver(std::uint64_t senderContext, Receiver receiver)
{
    // A request that names another context changes nothing. To stop is to set an empty receiver.
    if (senderContext != context)
        return;
    std::scoped_lock lock(_mutex);
    _receiver = std::move(receiver);
    _waiting = {};
    // The addresses were mapped in the former receiver's task and mean nothing in another.
    _regions.clear();
    _latestQueued.reset();
    // Queued rather than called here, where the mutex is held: a callback that asks isSending()
    // would lock it a second time.
    DispatchQueue::main()->async(weakly(this, [](ImageSender& sender) { sender._receiverChanged(); }));
}

void ImageSender::takeBack(std::uint64_t identifier)
{
    std::scoped_lock lock(_mutex);
    _lent.erase(identifier);
    sendWaitingFrame();
}

void ImageSender::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    std::scoped_lock lock(_mutex);
    if (!_receiver.port)
        return;
    // Replaces a frame that still waits, so the newest wins. A buffer of another kind casts to
    // null, which empties the slot.
    _waiting = {std::dynamic_pointer_cast<PXPixelBuffer>(buffer), hostTime};
    sendWaitingFrame();
}

void ImageSender::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    std::scoped_lock lock(_mutex);
    if (hostTime == 0 || _waiting.hostTime > hostTime)
        _waiting = {};
    // Flushes that would drop nothing aren't sent, so they can't fill the queue of a client that has stalled.
    if (!_latestQueued || (hostTime != 0 && *_latestQueued <= hostTime))
        return;
    // With 500 queued last, a flush after 300 is posted and 300 is noted, so a second flush after
    // 300 returns above. A flush with 0 leaves nothing noted.
    _latestQueued = hostTime != 0 ? std::optional(hostTime) : std::nullopt;
    // A client that can't be told has gone, and takes its frames with it.
    std::ignore
        = LVMachPortImageReceiver::flushImageBuffersAfterHostTime.post(_receiver.port, _receiver.context, hostTime);
}

void ImageSender::sendWaitingFrame()
{
    if (!_waiting.buffer || _lent.size() >= mostFramesLent)
        return;
    // The slot is emptied before anything can fail, so a frame that can't be copied or posted is
    // dropped and not tried again.
    auto [original, hostTime] = std::exchange(_waiting, {});
    auto buffer = inSharedMemory(original);
    if (!buffer)
        return;

    auto planes = planesOf(*buffer);
    // A single plane at offset 0 is described by the buffer's own row length, with a plane count
    // of 0.
    bool isFlat = planes.size() == 1 && planes[0].offset == 0;
    PixelBufferDescription description {std::uint64_t(buffer->width()), std::uint64_t(buffer->height()),
        buffer->pixelFormat(), isFlat ? 0 : std::uint32_t(planes.size()), buffer->bytesPerRow()};
    Errstat status = LVMachPortImageReceiver::setImageBufferForHostTime.post(_receiver.port, _receiver.context,
        RemoteImageKind::PixelBuffer, Data::copying(nativeBytes(description)), attachmentsDataOfImageBuffer(*original),
        planes, addressInClient(buffer->sharedMemory()), buffer->sharedMemory()->bytes().size(), _port,
        ++_lastIdentifier, hostTime);
    if (status == noErr) {
        // This reference keeps the buffer alive while the client reads it; takeBack() lets go of
        // it.
        _lent[_lastIdentifier] = buffer;
        _latestQueued = std::max(_latestQueued.value_or(0), hostTime);
    }
}

PXPixelBufferRef ImageSender::inSharedMemory(const PXPixelBufferRef& buffer)
{
    if (buffer->sharedMemory())
        return buffer;
    auto copy = _pool.createPixelBuffer(buffer->width(), buffer->height(), buffer->pixelFormat());
    if (!copy)
        return nullptr;
    copy->setTraits(buffer->traits());
    return _transfer.transfer(*buffer, *copy) == noErr ? copy : nullptr;
}

std::uint64_t ImageSender::addressInClient(const std::shared_ptr<SharedMemory>& memory)
{
    for (const auto& [address, region] : _regions) {
        if (region.lock() == memory)
            return address;
    }
    // New memory usually replaces old.
    std::erase_if(_regions, [this](const auto& entry) {
        // A region that couldn't be unmapped keeps its entry, and is tried again when new memory
        // next comes.
        return entry.second.expired() && LVMachPortImageTask::unmapMemory(_receiver.task, entry.first).status == noErr;
    });
    _lastAddress += addressSpacing;
    if (LVMachPortImageTask::mapMemory(_receiver.task, _lastAddress, MachRight::memoryEntry(memory)).status == noErr)
        _regions[_lastAddress] = memory;
    return _lastAddress;
}

} // namespace lumavex
