#pragma once

#include <lumavex/platform/ui/ZKPasteboard.h>

namespace lumavex {

class ZKView;

enum class ZKDragOperation { None = 0, Copy = 1 };

/// What a view is told about a drag that is over it.
struct ZKDraggingInfo {
    std::shared_ptr<ZKPasteboard> draggingPasteboard;
    /// Null for another program's drag.
    std::shared_ptr<ZKView> draggingSource;
    ZKDragOperation draggingSourceOperationMask = ZKDragOperation::Copy;
    /// In window coordinates.
    DWPoint draggingLocation;
};

} // namespace lumavex
