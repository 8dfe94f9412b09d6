#pragma once

#include <lumavex/platform/ipc/MachPort.h>

#include <sys/socket.h>

namespace lumavex::test {

/// What a port makes of these bytes from a peer; nothing if it drops them.
inline std::optional<MachMessage> messageFromPeer(Bytes bytes)
{
    static const auto ends = MachPort::allocate();
    MachMessage message;
    if (send(ends.right.descriptor(), bytes.data(), bytes.size(), MSG_DONTWAIT) < 0
        || ends.port.receive(message) != noErr)
        return std::nullopt;
    return message;
}

} // namespace lumavex::test
