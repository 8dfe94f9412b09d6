#pragma once

#include <lumavex/platform/ipc/PortListener.h>
#include <lumavex/platform/media/PXPixelBufferPool.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <lumavex/protocol/ImageRoutines.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {

/// Sends one movie's frames to the client, which maps each buffer's memory once. A frame that is in
/// shared memory already crosses as it is; any other is copied into a pool.
///
/// It never waits for the client. While that holds `mostFramesLent` frames, only the newest is kept,
/// to be sent when one comes back. Any thread may use it, and it serves its port on a thread of its own.
class ImageSender final : public LVImageConsumer {
public:
    static constexpr std::size_t mostFramesLent = 24;

    /// `receiverChanged` is called on the main thread after the client has started or stopped receiving.
    [[nodiscard]] static std::shared_ptr<ImageSender> create(std::function<void()> receiverChanged);

    /// The answer to `routine::imageSenderPortAndContext`.
    [[nodiscard]] std::tuple<MachRight, std::int64_t> portAndContext() const { return {_port, context}; }
    /// While this is false, frames are dropped.
    [[nodiscard]] bool isSending() const;

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override;
    void flushImageBuffersAfterHostTime(HostTime hostTime) override;

private:
    /// Each sender has a port of its own, so all share one context.
    static constexpr std::int64_t context = 1;

    struct Receiver {
        MachRight task;
        MachRight port;
        std::uint64_t context = 0;
    };
    struct Frame {
        PXPixelBufferRef buffer;
        HostTime hostTime = 0;
    };

    ImageSender() = default;
    void serve(MachMessage& request);
    void setReceiver(std::uint64_t senderContext, Receiver receiver);
    void takeBack(std::uint64_t identifier);

    // These need the mutex.
    void sendWaitingFrame();
    PXPixelBufferRef inSharedMemory(const PXPixelBufferRef& buffer);
    std::uint64_t addressInClient(const std::shared_ptr<SharedMemory>& memory);

    std::function<void()> _receiverChanged;
    MachRight _port;
    std::unique_ptr<PortListener> _listener;

    mutable std::mutex _mutex;
    Receiver _receiver;
    Frame _waiting;
    std::map<std::uint64_t, PXPixelBufferRef> _lent;
    std::uint64_t _lastIdentifier = 0;
    std::map<std::uint64_t, std::weak_ptr<SharedMemory>> _regions;
    std::uint64_t _lastAddress = 0;
    /// No frame that the client has queued is later than this.
    std::optional<HostTime> _latestQueued;
    PXPixelBufferPool _pool {PXPixelBufferPool::Memory::Shared, mostFramesLent};
    PixelTransfer _transfer;
};

} // namespace lumavex
