#pragma once

#include <lumavex/platform/window/DWSRegion.h>

namespace lumavex {

class ZKView;

/// Where a view is in its window, and the region through which it is seen, both from the window's top left corner
/// and within whole points. The corners of an unflipped view go clockwise from its top left one.
/// False, storing nothing, for a view that is empty or has no window.
bool LVGetCornersAndDisplayClipRegionMatchingView(
    const ZKView& view, std::array<DWPoint, 4>* corners, DWSRegion* region);

} // namespace lumavex
