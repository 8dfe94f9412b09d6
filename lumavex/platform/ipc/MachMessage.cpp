/*
 * Makes sure that a waiting caller is answered where possible: a reply right that still has its
 * port when destroyed sends the unanswered message, and `send` falls back on that message when the
 * real reply can't go.
 */
#include <lumavex/platform/ipc/MachMessage.h>

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/ipc/Datagram.h>

#include <algorithm>

namespace lumavex {

MachReplyRight::MachReplyRight(FileDescriptor port)
    : _port(std::move(port))
{
}

MachReplyRight& MachReplyRight::operator=(MachReplyRight&& other) noexcept
{
    // The old port passes to `other`, whose destructor then answers it.
    std::swap(_port, other._port);
    return *this;
}

MachReplyRight::~MachReplyRight()
{
    if (_port)
        send(MachMessage(unansweredIdentifier));
}

void MachReplyRight::send(const MachMessage& reply)
{
    // Emptied before sending, so that the destructor doesn't answer a second time.
    FileDescriptor port = std::move(_port);
    // If even the short answer can't go, the port is gone, and so is whoever waited on it.
    if (port && sendDatagram(port.get(), reply, {.isReply = true}) != noErr)
        std::ignore = sendDatagram(port.get(), MachMessage(unansweredIdentifier), {.isReply = true});
}

void MachMessage::append(Bytes bytes)
{
    // `_bodySize` never exceeds `largestBody`, so this subtraction can't wrap, as a sum with a
    // huge size could.
    if (bytes.size() > largestBody - _bodySize)
        throw ZKException(ZKRangeException, "The body of a message is too long.");
    std::ranges::copy(bytes, _body.begin() + std::ptrdiff_t(_bodySize));
    _bodySize += bytes.size();
}

MachRight MachMessage::rightAt(std::size_t index) const
{
    const auto* port = index < descriptors.size() ? std::get_if<MachPortDescriptor>(&descriptors[index]) : nullptr;
    return port ? port->right : MachRight();
}

} // namespace lumavex
