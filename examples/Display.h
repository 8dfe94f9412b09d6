#pragma once

// What the programs that live in a window share: they end when their display goes.

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/window/WindowServer.h>

#include <iostream>

namespace example {

/// While it lasts, a lost connection to the display, whose windows nobody can see any more, is said on
/// standard error and ends the application's run; `lost` is then true, for the status to say it failed.
[[nodiscard]] inline lumavex::Subscription endingWithTheDisplay(std::string_view program, bool& lost)
{
    using namespace lumavex;
    return ZKNotificationCenter::defaultCenter().addObserver(
        DWWindowServerDidLoseConnectionNotification, nullptr, [program, &lost](const ZKNotification&) {
            std::cerr << program << ": lost the connection to the display " << WindowServer::shared()->displayName()
                      << '\n';
            lost = true;
            ZKApp().terminate();
        });
}

} // namespace example
