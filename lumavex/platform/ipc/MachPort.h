#pragma once

#include <lumavex/platform/ipc/MachMessage.h>

namespace lumavex {

/// The receiving end of a queue of messages. They come out in the order in which they went in,
/// whichever thread or process sent them. The port dies with this object.
class MachPort {
public:
    struct Ends;
    /// A new port and the first right to it. Both are null when the process has no descriptors left.
    [[nodiscard]] static Ends allocate();

    MachPort() = default;
    explicit MachPort(FileDescriptor socket);

    explicit operator bool() const { return bool(_socket); }
    /// Readable while `receive` wouldn't wait.
    [[nodiscard]] int descriptor() const { return _socket.get(); }

    /// Waits for a message. `errReceiveInvalidData` for a malformed one, which is dropped.
    /// `errReceivePortDied` once the queue is empty and the port is closed, or no right to it is left.
    Errstat receive(MachMessage& message) const;
    /// Refuses further messages; those that wait can still be received. Any thread may call it.
    void close() const;

private:
    FileDescriptor _socket;
};

struct MachPort::Ends {
    MachPort port;
    MachRight right;
};

/// Queues a message, waiting for room if need be. `errSendInvalidDestination` for a dead or null port.
Errstat machSend(const MachRight& destination, const MachMessage& message);
/// Queues a request whose answer is to go to `replyPort`.
Errstat machSend(const MachRight& destination, const MachMessage& request, const MachRight& replyPort);
/// Sends a request and waits, without a limit, on the calling thread's own reply port. If the
/// receiver drops the request or dies, the reply has the identifier `MachReplyRight::unansweredIdentifier`.
Errstat machCall(const MachRight& destination, const MachMessage& request, MachMessage& reply);

} // namespace lumavex
