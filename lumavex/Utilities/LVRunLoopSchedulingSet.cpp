/*
 * Keeps a set of checked pairs of run loop and mode, and schedules work by adding one shared timer
 * source to all of them.
 */
#include <lumavex/Utilities/LVRunLoopSchedulingSet.h>

#include <lumavex/Utilities/LVHostTimeRunLoopSource.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {

LVRunLoopSchedulingSet::Item LVRunLoopSchedulingSet::checkedItem(
    const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode)
{
    if (!runLoop)
        throw ZKException(ZKInternalInconsistencyException, "Scheduled run loop should not equal nil");
    if (mode.empty())
        throw ZKException(ZKInternalInconsistencyException, "Scheduled run loop mode should not equal nil");
    return {runLoop, std::string(mode)};
}

void LVRunLoopSchedulingSet::addRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode)
{
    // Pairs are unique, so one added twice still takes a single removal.
    _items.insert(checkedItem(runLoop, mode));
}

void LVRunLoopSchedulingSet::removeRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode)
{
    _items.erase(checkedItem(runLoop, mode));
}

bool LVRunLoopSchedulingSet::containsRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode) const
{
    return _items.contains(checkedItem(runLoop, mode));
}

void LVRunLoopSchedulingSet::scheduleAtHostTime(HostTime hostTime, std::function<void()> work) const
{
    // Its first firing invalidates it, which keeps the other loops and modes from running the work
    // again.
    auto source = LVHostTimeRunLoopSourceCreate(hostTime, true, 0, [work = std::move(work)](ZKTimer&, HostTime) {
        runCatching(work, "*** Caught exception during scheduled perform: ");
    });
    // With an empty set no loop receives the source, so the work is dropped without running.
    for (const auto& [runLoop, mode] : _items)
        runLoop->add(source, mode);
}

} // namespace lumavex
