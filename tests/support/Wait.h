#pragma once

#include <lumavex/platform/base/ZKRunLoop.h>

namespace lumavex::test {

/// Runs this thread's loop until `condition` holds, whichever thread makes it so. False on time-out.
[[nodiscard]] inline bool waitUntil(const std::function<bool()>& condition, double seconds = 30)
{
    constexpr double pollingInterval = 0.002;
    for (HostTime deadline = hostTimeAfter(seconds); !condition();) {
        if (currentHostTime() > deadline)
            return false;
        ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, pollingInterval, true);
    }
    return true;
}

/// Runs this thread's loop until it has nothing more to do at once.
inline void drainRunLoop()
{
    constexpr int mostPasses = 1000;
    for (int pass = 0; pass < mostPasses; ++pass) {
        if (ZKRunLoop::currentRunLoop()->runInMode(ZKDefaultRunLoopMode, 0, true) != ZKRunLoop::Result::HandledSource)
            return;
    }
}

} // namespace lumavex::test
