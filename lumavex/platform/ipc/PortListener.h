#pragma once

#include <lumavex/platform/ipc/MachPort.h>

#include <functional>
#include <string_view>

namespace lumavex {

/// Serves a port on a thread of its own, one message at a time.
///
/// Destroying the listener closes the port and doesn't wait: the thread hands over the messages
/// that are still queued and then ends, so the handler owns whatever it uses.
class PortListener {
public:
    using Handler = std::function<void(MachMessage&)>;

    /// An exception from the handler is logged. `portDied` is the thread's last act.
    PortListener(std::string_view threadName, MachPort port, Handler handler, std::function<void()> portDied = nullptr);
    PortListener(const PortListener&) = delete;
    PortListener& operator=(const PortListener&) = delete;
    ~PortListener();

private:
    const std::shared_ptr<const MachPort> _port;
};

} // namespace lumavex
