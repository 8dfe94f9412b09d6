#pragma once

#include <lumavex/core/LVTime.h>

#include <functional>

namespace lumavex {

class LVHUDMediaTimelineView;

/// The edge of a selection: the start, or the end.
enum class LVHUDSelectionEdge : std::int32_t { Start = -1, End = 1 };

/// Has a say in what the user does on a media timeline. Each member is optional; the time-valued ones answer the time
/// to use in place of the one proposed.
struct LVHUDMediaTimelineViewDelegate {
    using EdgeTime = std::function<LVTime(LVHUDMediaTimelineView&, LVHUDSelectionEdge, LVTime proposed)>;
    using Time = std::function<LVTime(LVHUDMediaTimelineView&, LVTime proposed)>;

    std::function<void(LVHUDMediaTimelineView&, LVHUDSelectionEdge)> willStartTrackingSelectionEdge;
    /// At every step of a drag, with the time already inside the edge's limits.
    EdgeTime willChangeSelectionEdge;
    std::function<void(LVHUDMediaTimelineView&, LVHUDSelectionEdge)> didStopTrackingSelectionEdge;
    EdgeTime willStepForwardSelectionEdge;
    EdgeTime willStepBackwardSelectionEdge;
    Time willStepForwardCurrentMediaTime;
    Time willStepBackwardCurrentMediaTime;
};

} // namespace lumavex
