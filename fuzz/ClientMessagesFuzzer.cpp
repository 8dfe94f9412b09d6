// Everything that the server can send the library: replies, frames, and the blocks of notifications and questions.

#include <fuzz/Datagrams.h>
#include <lumavex/backends/legacy/RemoteImageReceiver.h>
#include <lumavex/platform/ipc/KonveyMessage.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <lumavex/protocol/DelegateCall.h>
#include <lumavex/protocol/NotificationMessage.h>
#include <lumavex/protocol/SharedBlock.h>

using namespace lumavex;

namespace {

/// Reads every pixel that it is given.
struct Viewer final : LVImageConsumer {
    void setImageBuffer(const PXImageBufferRef& buffer, HostTime) override
    {
        // Converting makes the whole picture be read, which holding the buffer alone would not;
        // the copy is thrown away.
        std::ignore = PixelTransfer().converted(static_cast<PXPixelBuffer&>(*buffer), kPXPixelFormatType_32BGRA);
    }
    void flushImageBuffersAfterHostTime(HostTime) override { }
};

template <class... Results>
void readAsEach(const MachMessage& reply)
{
    // A new reader for each type starts again at the head of the reply, so what one type consumes
    // doesn't change what the next one sees.
    auto read = [&reply](auto result) { MessageReader(reply, MessageReader::Direction::Reply).get(result); };
    (read(Results {}), ...);
}

void receiveFrame(MachMessage& message)
{
    // Made for the first message and kept for later inputs, so a frame meets whatever state
    // earlier ones left. The mapping is served first, as frames would otherwise have no shared
    // memory to refer to; if it doesn't arrive, the run aborts instead of going on without it.
    static RemoteImageReceiver& receiver = []() -> auto& {
        static RemoteImageReceiver prepared(std::make_shared<Viewer>());
        auto [port, right] = MachPort::allocate();
        std::ignore = LVMachPortImageTask::mapMemory(right, 1, MachRight::memoryEntry(SharedMemory::create(4096)));
        MachMessage mapping;
        if (port.receive(mapping) != noErr)
            std::abort();
        prepared.serve(mapping);
        return prepared;
    }();
    receiver.serve(message);
}

void readAsBlock(Bytes bytes)
{
    // The block holds the input, and both messages below state its true length: for 4 bytes, the
    // notification carries a 64-bit 4, and the question the words 0, 1, 0, 4, 0.
    MachPortDescriptor entry {MachRight::memoryEntry(sharedBlockOf({bytes}))};
    MachMessage notification;
    notification.descriptors = {entry};
    notification.append(nativeBytes(std::uint64_t(bytes.size())));
    if (auto decoded = NotificationMessage::decode(notification))
        std::ignore = decoded->userInfo();

    MachMessage question;
    question.descriptors = {entry};
    question.append(nativeBytes(std::array<std::uint32_t, 5> {0, 1, 0, std::uint32_t(bytes.size()), 0}));
    DelegateCall call(question);
    std::ignore = call.question();
    call.finish({});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace wire;
    // Takes the raw bytes, so it runs even for input that the port drops as a message.
    readAsBlock({data, size});
    if (auto message = test::messageFromPeer({data, size})) {
        readAsEach<Value, Proxies, Text, List, Attributes, Blob, Date, Color, Error, FrameImage, LVTimeRange,
            MovedRight>(*message);
        std::ignore = decodeKonveyMessage(*message);
        receiveFrame(*message);
    }
    return 0;
}
