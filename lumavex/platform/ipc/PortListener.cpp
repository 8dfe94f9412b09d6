/*
 * Runs a handler on a thread that shares ownership of the port with the listener, so the port
 * outlives a listener destroyed while messages still wait.
 */
#include <lumavex/platform/ipc/PortListener.h>

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKThread.h>

namespace lumavex {

PortListener::PortListener(std::string_view threadName, MachPort port, Handler handler, std::function<void()> portDied)
    : _port(std::make_shared<MachPort>(std::move(port)))
{
    ZKThread::start(threadName, [port = _port, handler = std::move(handler), portDied = std::move(portDied)] {
        // A malformed message or a throwing handler doesn't end the loop; a dead port does.
        for (Errstat status = noErr; status != errReceivePortDied;) {
            MachMessage message;
            status = port->receive(message);
            if (status == noErr)
                runCatching([&] { handler(message); });
        }
        if (portDied)
            portDied();
    });
}

PortListener::~PortListener() { _port->close(); }

} // namespace lumavex
