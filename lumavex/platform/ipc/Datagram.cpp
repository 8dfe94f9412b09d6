/*
 * Turns a message into a single datagram with attached file descriptors, and back. Sending runs
 * `encode` and then `send` on one Encoder, which has to live through both because it owns the
 * memory files whose numbers it attaches. Receiving runs `receive` and then `decode` on one
 * Decoder. The two sides rely on the order of the attachments: the reply port goes first, then
 * whatever the descriptors need, in their order. Neither object resets its cursors and counts, so
 * each serves one message.
 */
#include <lumavex/platform/ipc/Datagram.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/ipc/NativeBytes.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace lumavex {
namespace {

// `size` covers the header, the descriptors and the body, but not the blocks placed after them. Of
// `bits`, the Decoder reads only `isComplex`; it recognises a reply port by a nonzero `localPort`.
struct Header {
    std::uint32_t bits;
    std::uint32_t size;
    std::uint32_t remotePort;
    std::uint32_t localPort;
    std::uint32_t voucherPort;
    std::int32_t identifier;
};

constexpr std::uint32_t remoteCopySend = 0x13;
constexpr std::uint32_t remoteMoveSendOnce = 0x12;
constexpr std::uint32_t localMakeSendOnce = 0x1500;
constexpr std::uint32_t isComplex = 0x80000000;

/// How both kinds of descriptor begin; that of a block goes on with its byte count.
struct DescriptorHead {
    /// For a block, its offset in the datagram, or 0 when it is attached. For a right, 0 when it is null.
    std::uint32_t name;
    std::uint32_t padding;
    std::uint8_t deallocates;
    std::uint8_t copyOption;
    MachDisposition disposition;
    std::uint8_t type;
};

constexpr std::uint8_t portType = 0;
constexpr std::uint8_t blockType = 1;
constexpr std::uint8_t virtualCopy = 1;
constexpr int blockSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

constexpr std::size_t largestDatagram = 8192;
constexpr std::size_t mostAttachments = MachMessage::mostDescriptors + 1;

struct alignas(cmsghdr) ControlBuffer {
    char bytes[CMSG_SPACE(mostAttachments * sizeof(int))] {};
};

FileDescriptor sealedCopyOf(Bytes bytes)
{
    FileDescriptor file(memfd_create("lumavex-block", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    // The seals go on last, since a file sealed against writing could no longer be filled.
    bool isMade = file && writeFully(file.get(), bytes, 0) && fcntl(file.get(), F_ADD_SEALS, blockSeals) == 0;
    return isMade ? std::move(file) : FileDescriptor();
}

// Maps a received block without copying it. `size` must not be zero, for which mmap fails;
// `takeDescriptor` handles empty blocks itself.
std::optional<Data> mapSealedBlock(const FileDescriptor& file, std::size_t size)
{
    struct stat status {};
    int seals = fcntl(file.get(), F_GET_SEALS);
    // If the sender could still shrink the file, reading past its new end would raise SIGBUS; if
    // it could still write, the bytes might change while in use. So all the seals must be there
    // already, and the size has to match exactly.
    if (seals < 0 || (seals & blockSeals) != blockSeals || fstat(file.get(), &status) != 0
        || std::size_t(status.st_size) != size)
        return std::nullopt;
    void* address = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (address == MAP_FAILED)
        return std::nullopt;
    std::shared_ptr<void> mapping(address, [size](void* start) { munmap(start, size); });
    return Data({static_cast<const std::uint8_t*>(address), size}, mapping);
}

class Encoder {
public:
    Errstat encode(const MachMessage& message, DatagramOptions options)
    {
        if (message.descriptors.size() > MachMessage::mostDescriptors)
            return errSendInvalidData;
        Header header {
            options.isReply ? remoteMoveSendOnce : remoteCopySend, sizeOf(message), 1, 0, 0, message.identifier};
        if (options.replyPort >= 0) {
            header.bits |= localMakeSendOnce;
            header.localPort = attach(options.replyPort);
        }
        header.bits |= message.descriptors.empty() ? 0 : isComplex;
        // Two cursors fill the buffer: `_next` writes the header, descriptors and body from the
        // front, while `_end` starts just past them and moves on with each block. For one block of
        // 100 bytes and no body, the front takes 24 + 4 + 16 = 44 bytes, so the block lies at 44
        // and the datagram ends at 144.
        _end = header.size;

        put(nativeBytes(header));
        if (!message.descriptors.empty())
            put(nativeBytes(std::uint32_t(message.descriptors.size())));
        for (const auto& descriptor : message.descriptors) {
            if (Errstat status = std::visit([this](const auto& held) { return putDescriptor(held); }, descriptor))
                return status;
        }
        put(message.body());
        return noErr;
    }

    Errstat send(int socket, int flags)
    {
        iovec vector {_bytes.data(), _end};
        msghdr datagram {.msg_iov = &vector, .msg_iovlen = 1};
        ControlBuffer control;
        if (std::size_t size = _attachmentCount * sizeof(int)) {
            datagram.msg_control = &control;
            datagram.msg_controllen = CMSG_SPACE(size);
            cmsghdr* rights = CMSG_FIRSTHDR(&datagram);
            rights->cmsg_len = CMSG_LEN(size);
            rights->cmsg_level = SOL_SOCKET;
            rights->cmsg_type = SCM_RIGHTS;
            std::memcpy(CMSG_DATA(rights), _attachments.data(), size);
        }
        // MSG_NOSIGNAL makes a vanished receiver an error code instead of a SIGPIPE. A full queue
        // gives EAGAIN if the send may not wait.
        if (TEMP_FAILURE_RETRY(sendmsg(socket, &datagram, flags | MSG_NOSIGNAL)) >= 0)
            return noErr;
        bool isShortage = errno == EAGAIN || errno == ENOMEM || errno == ENOBUFS || errno == ETOOMANYREFS;
        return isShortage ? errSendNoResources : errSendInvalidDestination;
    }

private:
    static std::uint32_t sizeOf(const MachMessage& message)
    {
        std::size_t size = sizeof(Header) + message.body().size() + (message.descriptors.empty() ? 0 : 4);
        for (const auto& descriptor : message.descriptors)
            size += sizeof(DescriptorHead) + (std::holds_alternative<Data>(descriptor) ? 4 : 0);
        return std::uint32_t(size);
    }

    void put(Bytes bytes) { _next = std::ranges::copy(bytes, _next).out; }

    // Returns the attachment's number counted from 1, so that it can't be taken for the 0 of a
    // null right. Only the number is stored, so the descriptor has to stay open until `send`.
    std::uint32_t attach(int descriptor)
    {
        _attachments[_attachmentCount] = descriptor;
        return ++_attachmentCount;
    }

    Errstat putDescriptor(const MachPortDescriptor& port)
    {
        put(nativeBytes(DescriptorHead {.name = port.right ? attach(port.right.descriptor()) : 0,
            .disposition = port.disposition,
            .type = portType}));
        return noErr;
    }

    Errstat putDescriptor(const Data& block)
    {
        if (block.size() > UINT32_MAX)
            return errSendInvalidData;
        DescriptorHead head {.copyOption = virtualCopy, .type = blockType};
        // The subtraction can't wrap: the front part is at most 24 + 4 + 8 * 16 + 256 = 412 bytes,
        // and a block is added only if it fits.
        if (block.size() > largestDatagram - _end) {
            const auto& file = _blockFiles.emplace_back(sealedCopyOf(block.bytes()));
            if (!file)
                return errSendNoResources;
            // `head.name` stays 0, which tells the receiver to take an attachment. An empty block
            // leaves it 0 too, but its byte count of 0 says that nothing is attached.
            attach(file.get());
        } else if (!block.empty()) {
            head.name = std::uint32_t(_end);
            std::memcpy(&_bytes[_end], block.data(), block.size());
            _end += block.size();
        }
        put(nativeBytes(head));
        put(nativeBytes(std::uint32_t(block.size())));
        return noErr;
    }

    std::array<std::uint8_t, largestDatagram> _bytes;
    std::uint8_t* _next = _bytes.data();
    std::size_t _end = 0;
    std::array<int, mostAttachments> _attachments {};
    std::uint32_t _attachmentCount = 0;
    std::vector<FileDescriptor> _blockFiles;
};

class Decoder {
public:
    Errstat receive(int socket)
    {
        iovec vector {_bytes.data(), _bytes.size()};
        ControlBuffer control;
        msghdr datagram {
            .msg_iov = &vector, .msg_iovlen = 1, .msg_control = &control, .msg_controllen = sizeof control};
        ssize_t size = TEMP_FAILURE_RETRY(recvmsg(socket, &datagram, MSG_CMSG_CLOEXEC));
        if (size < 0)
            return errReceivePortDied;
        if (cmsghdr* rights = CMSG_FIRSTHDR(&datagram); rights && rights->cmsg_type == SCM_RIGHTS) {
            // Each descriptor that arrived gets an owner before anything is checked, so those of a
            // rejected datagram are closed with the Decoder. The array has an element for every
            // int that the control buffer could hold.
            Bytes numbers(CMSG_DATA(rights), rights->cmsg_len - CMSG_LEN(0));
            while (auto number = takeNative<int>(numbers))
                _attachments[_attachmentCount++].reset(*number);
        }
        // A size of 0 can mean an empty datagram or the end of the connection. Even with no events
        // requested, poll reports a hang-up, which tells them apart. An empty datagram goes on to
        // `decode`, which finds no header in it.
        pollfd hangUp {socket, 0, 0};
        if (size == 0 && poll(&hangUp, 1, 0) > 0)
            return errReceivePortDied;
        _datagram = {_bytes.data(), std::size_t(size)};
        _isCut = datagram.msg_flags & (MSG_TRUNC | MSG_CTRUNC);
        return noErr;
    }

    std::optional<MachMessage> decode()
    {
        Bytes whole = _datagram;
        auto header = takeNative<Header>(whole);
        if (!header)
            return std::nullopt;
        MachMessage message(header->identifier);
        // Taken before the checks below: if one of them fails, destroying `message` sends the
        // unanswered reply, and the caller stops waiting.
        if (header->localPort)
            message.reply = MachReplyRight(nextAttachment());
        // Cuts off the blocks that follow the front part. Once the descriptors are taken from
        // `rest`, what remains is the body, and its limit is checked here so that `append` can't
        // throw.
        auto rest = header->size >= sizeof(Header) ? takeBytes(whole, header->size - sizeof(Header)) : std::nullopt;
        if (_isCut || !rest || ((header->bits & isComplex) && !takeDescriptors(*rest, message))
            || rest->size() > MachMessage::largestBody)
            return std::nullopt;
        message.append(*rest);
        return message;
    }

private:
    FileDescriptor nextAttachment()
    {
        return _takenCount < _attachmentCount ? std::move(_attachments[_takenCount++]) : FileDescriptor();
    }

    bool takeDescriptors(Bytes& rest, MachMessage& message)
    {
        std::uint32_t count = takeNative<std::uint32_t>(rest).value_or(0);
        if (count == 0 || count > MachMessage::mostDescriptors)
            return false;
        while (message.descriptors.size() < count) {
            auto descriptor = takeDescriptor(rest);
            if (!descriptor)
                return false;
            message.descriptors.push_back(std::move(*descriptor));
        }
        return true;
    }

    std::optional<MachMessage::Descriptor> takeDescriptor(Bytes& rest)
    {
        auto head = takeNative<DescriptorHead>(rest);
        if (head && head->type == portType)
            return MachPortDescriptor {head->name ? MachRight(nextAttachment()) : MachRight(), head->disposition};
        auto size = takeNative<std::uint32_t>(rest);
        if (!head || !size || head->type != blockType)
            return std::nullopt;
        if (head->name == 0)
            return *size ? mapSealedBlock(nextAttachment(), *size) : Data();
        // Added in 64 bits, because in 32 an offset of 0xFFFFFFFF and a size of 2 would wrap to 1
        // and pass.
        if (std::uint64_t(head->name) + *size > _datagram.size())
            return std::nullopt;
        return Data::copying(_datagram.subspan(head->name, *size));
    }

    std::array<std::uint8_t, largestDatagram> _bytes;
    Bytes _datagram;
    bool _isCut = false;
    std::array<FileDescriptor, sizeof(ControlBuffer) / sizeof(int)> _attachments;
    std::size_t _attachmentCount = 0;
    std::size_t _takenCount = 0;
};

} // namespace

Errstat sendDatagram(int socket, const MachMessage& message, DatagramOptions options)
{
    Encoder encoder;
    Errstat status = encoder.encode(message, options);
    return status != noErr ? status : encoder.send(socket, options.isReply ? MSG_DONTWAIT : 0);
}

Errstat receiveDatagram(int socket, MachMessage& message)
{
    Decoder decoder;
    if (Errstat status = decoder.receive(socket))
        return status;
    auto decoded = decoder.decode();
    if (!decoded)
        return errReceiveInvalidData;
    // Reached only on success, so a failed receive leaves the caller's message as it was.
    message = std::move(*decoded);
    return noErr;
}

} // namespace lumavex
