#pragma once

#include <lumavex/platform/base/ZKRunLoop.h>

#include <set>

namespace lumavex {

/// Run loops and modes, of which the first to get to a piece of work performs it, once. An
/// exception from the work is logged. One thread at a time may use the set.
class LVRunLoopSchedulingSet {
public:
    /// These raise ZKInternalInconsistencyException for a null loop or an empty mode.
    void addRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode);
    void removeRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode);
    [[nodiscard]] bool containsRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode) const;

    /// On the next pass.
    void scheduleSelector(std::function<void()> work) const { scheduleAtHostTime(0, std::move(work)); }
    void scheduleAtHostTime(HostTime hostTime, std::function<void()> work) const;

private:
    using Item = std::pair<std::shared_ptr<ZKRunLoop>, std::string>;

    static Item checkedItem(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode);

    std::set<Item> _items;
};

} // namespace lumavex
