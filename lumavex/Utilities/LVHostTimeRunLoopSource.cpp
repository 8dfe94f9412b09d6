#include <lumavex/Utilities/LVHostTimeRunLoopSource.h>

namespace lumavex {

std::shared_ptr<ZKTimer> LVHostTimeRunLoopSourceCreate(
    HostTime hostTime, bool invalidatesAfterFiring, int order, LVHostTimeCallback callback)
{
    if (!callback)
        return nullptr;
    // The source owns this callback, so it is there whenever the callback runs.
    auto self = std::make_shared<ZKTimer*>();
    auto fire = [self, callback = std::move(callback)] { callback(**self, (*self)->lastFireTime()); };
    auto afterFiring = invalidatesAfterFiring ? ZKTimer::AfterFiring::Invalidate : ZKTimer::AfterFiring::Disarm;
    auto source = std::make_shared<ZKTimer>(hostTime, afterFiring, 0, std::move(fire), order);
    *self = source.get();
    return source;
}

} // namespace lumavex
