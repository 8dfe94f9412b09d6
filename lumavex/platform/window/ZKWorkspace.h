#pragma once

#include <lumavex/platform/base/ZKNotificationCenter.h>

namespace lumavex {

inline constexpr std::string_view ZKWorkspaceWillSleepNotification = "ZKWorkspaceWillSleepNotification";
/// Another user's session has taken the screen.
inline constexpr std::string_view ZKWorkspaceSessionDidResignActiveNotification
    = "ZKWorkspaceSessionDidResignActiveNotification";

/// The user's login session.
class ZKWorkspace {
public:
    /// Where the notifications above are posted, on the main thread and with no sender. The first call
    /// starts to listen to the login manager, if there is one.
    [[nodiscard]] static ZKNotificationCenter& notificationCenter();
};

} // namespace lumavex
