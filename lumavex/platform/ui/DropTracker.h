#pragma once

#include <lumavex/platform/ui/ZKDraggingInfo.h>

namespace lumavex {

class ZKWindow;

/// Follows one drag over our windows, and tells the views that are registered for its types. Destroying it
/// before the drop is an exit.
class DropTracker {
public:
    explicit DropTracker(ZKDraggingInfo info);
    DropTracker(const DropTracker&) = delete;
    ~DropTracker();

    /// To a point of a window, or with null to none of ours. Answers whether a drop there is wanted.
    bool moveTo(const ZKWindow* window, DWPoint location);
    bool drop();

private:
    [[nodiscard]] std::shared_ptr<ZKView> destinationAt(const ZKWindow& window, DWPoint location) const;

    ZKDraggingInfo _info;
    std::shared_ptr<ZKView> _destination;
    bool _isWanted = false;
};

} // namespace lumavex
