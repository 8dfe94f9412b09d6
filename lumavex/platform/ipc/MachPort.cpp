#include <lumavex/platform/ipc/MachPort.h>

#include <lumavex/platform/ipc/Datagram.h>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumavex {
namespace {

/// Lends the calling thread's reply port for one call, after which it may be given back.
class ReplyPortLoan {
public:
    ReplyPortLoan()
        : ends(!hasThreadEnded && kept.ends.port ? std::move(kept.ends) : MachPort::allocate())
    {
    }

    void giveBack()
    {
        if (!hasThreadEnded)
            kept.ends = std::move(ends);
    }

    MachPort::Ends ends;

private:
    /// Objects that are destroyed after their thread's storage still make calls.
    struct Kept {
        ~Kept() { hasThreadEnded = true; }
        MachPort::Ends ends;
    };
    static thread_local Kept kept;
    static inline thread_local bool hasThreadEnded = false;
};

thread_local ReplyPortLoan::Kept ReplyPortLoan::kept;

/// Waits for the reply or for the death of the destination, and answers whether the reply is there.
bool waitForReply(const MachPort& replyPort, const MachRight& destination)
{
    pollfd waits[] {{replyPort.descriptor(), POLLIN, 0}, {destination.descriptor(), 0, 0}};
    TEMP_FAILURE_RETRY(poll(waits, std::size(waits), -1));
    return waits[0].revents != 0;
}

} // namespace

MachPort::Ends MachPort::allocate()
{
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        return {};
    return {MachPort(FileDescriptor(sockets[0])), MachRight(FileDescriptor(sockets[1]))};
}

MachPort::MachPort(FileDescriptor socket)
    : _socket(std::move(socket))
{
}

Errstat MachPort::receive(MachMessage& message) const { return receiveDatagram(_socket.get(), message); }

void MachPort::close() const { shutdown(_socket.get(), SHUT_RDWR); }

Errstat machSend(const MachRight& destination, const MachMessage& message)
{
    return machSend(destination, message, {});
}

Errstat machSend(const MachRight& destination, const MachMessage& request, const MachRight& replyPort)
{
    if (!destination)
        return errSendInvalidDestination;
    return sendDatagram(destination.descriptor(), request, {.replyPort = replyPort.descriptor()});
}

Errstat machCall(const MachRight& destination, const MachMessage& request, MachMessage& reply)
{
    ReplyPortLoan loan;
    auto& [port, right] = loan.ends;
    if (!port)
        return errSendNoResources;
    if (Errstat status = machSend(destination, request, right)) {
        // Nothing went out, so nothing can come back on the port: the next call may use it.
        loan.giveBack();
        return status;
    }

    // Whoever took the request may outlive its port and still answer. Without our own right, the
    // reply port dies exactly when nobody can.
    if (!waitForReply(port, destination))
        right = {};
    Errstat status = port.receive(reply);
    if (status == errReceivePortDied) {
        reply = MachMessage(MachReplyRight::unansweredIdentifier);
        return noErr;
    }
    if (status == noErr && right)
        loan.giveBack();
    return status;
}

} // namespace lumavex
