#pragma once

#include <lumavex/platform/ipc/MachMessage.h>

namespace lumavex {

// A message on a socket, private to this folder. One datagram holds the header, the descriptors and
// the body, and after them any blocks that are small enough to fit. Larger blocks travel as sealed
// memory files, attached with the reply port and the rights.

struct DatagramOptions {
    /// The socket that the receiver is to answer on.
    int replyPort = -1;
    /// A reply never waits for room in its queue.
    bool isReply = false;
};

Errstat sendDatagram(int socket, const MachMessage& message, DatagramOptions options = {});
/// Waits for the next one. A malformed one is dropped, with all that it carries.
Errstat receiveDatagram(int socket, MachMessage& message);

} // namespace lumavex
