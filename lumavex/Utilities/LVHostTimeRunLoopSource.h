#pragma once

#include <lumavex/platform/base/RunLoopSource.h>

namespace lumavex {

/// Given the source, and the host time that it was armed for.
using LVHostTimeCallback = std::function<void(ZKTimer& source, HostTime hostTime)>;

/// A run-loop source that calls back once for each time it is armed, and never early. `noHostTime`
/// leaves it unarmed, and 0 fires it on the next pass. Null without a callback.
[[nodiscard]] std::shared_ptr<ZKTimer> LVHostTimeRunLoopSourceCreate(
    HostTime hostTime, bool invalidatesAfterFiring, int order, LVHostTimeCallback callback);

/// Replaces the pending firing, or with `noHostTime` cancels it. Any thread may call it.
inline void LVHostTimeRunLoopSourceSetHostTime(ZKTimer& source, HostTime hostTime) { source.setFireTime(hostTime); }

} // namespace lumavex
