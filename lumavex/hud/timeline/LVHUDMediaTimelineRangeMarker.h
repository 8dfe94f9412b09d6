#pragma once

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// A span of the media that a timeline marks with a translucent bar, tied to an object of the client's. Equal only to
/// itself. Immutable.
class LVHUDMediaTimelineRangeMarker final : public ZKObject {
public:
    explicit LVHUDMediaTimelineRangeMarker(
        std::shared_ptr<ZKObject> representedObject = nullptr, LVTimeRange mediaTimeRange = {LVZeroTime, LVZeroTime})
        : _representedObject(std::move(representedObject))
        , _mediaTimeRange(mediaTimeRange)
    {
    }
    [[nodiscard]] static std::shared_ptr<LVHUDMediaTimelineRangeMarker> rangeMarkerWithRepresentedObject(
        std::shared_ptr<ZKObject> representedObject, LVTimeRange mediaTimeRange)
    {
        return std::make_shared<LVHUDMediaTimelineRangeMarker>(std::move(representedObject), mediaTimeRange);
    }

    [[nodiscard]] const std::shared_ptr<ZKObject>& representedObject() const { return _representedObject; }
    [[nodiscard]] LVTimeRange mediaTimeRange() const { return _mediaTimeRange; }

private:
    const std::shared_ptr<ZKObject> _representedObject;
    const LVTimeRange _mediaTimeRange;
};

} // namespace lumavex
