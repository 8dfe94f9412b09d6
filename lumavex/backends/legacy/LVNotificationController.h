#pragma once

#include <lumavex/platform/ipc/PortListener.h>

namespace lumavex {

/// Posts the server's notifications on the main thread, in the order in which they came, each with
/// the local object that stands for its target.
class LVNotificationController {
public:
    [[nodiscard]] static std::unique_ptr<PortListener> listenOnNotificationPort(MachPort port);

private:
    static void handleNotification(const MachMessage& message);
};

} // namespace lumavex
