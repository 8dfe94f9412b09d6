#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

class LVHUDMediaTimelineTrack;
class RZLayer;

/// What a track of a media timeline shows. This one shows nothing: a client's subclass gives the layer of its
/// content, which the timeline places and sizes as the track's row. It should give the same layer for as long as its
/// track is in a timeline.
class LVHUDMediaTimelineTrackPreview : public ZKObject {
public:
    /// The track that holds the preview, which doesn't keep it alive.
    [[nodiscard]] std::shared_ptr<LVHUDMediaTimelineTrack> timelineTrack() const { return _timelineTrack.lock(); }
    void setTimelineTrack(const std::shared_ptr<LVHUDMediaTimelineTrack>& track) { _timelineTrack = track; }

    /// None: a track without a layer takes no row.
    [[nodiscard]] virtual std::shared_ptr<RZLayer> previewLayer() const { return nullptr; }

private:
    std::weak_ptr<LVHUDMediaTimelineTrack> _timelineTrack;
};

} // namespace lumavex
