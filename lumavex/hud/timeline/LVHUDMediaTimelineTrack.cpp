/*
 * Makes tracks and ties each to its preview: the track owns the preview, which has only a weak
 * link back, so the pair forms no ownership cycle.
 */
#include <lumavex/hud/timeline/LVHUDMediaTimelineTrack.h>

namespace lumavex {

std::shared_ptr<LVHUDMediaTimelineTrack> LVHUDMediaTimelineTrack::initWithIdentifier(const Value& identifier)
{
    // `setPreview` needs the track to be shared already.
    return identifier.isNil() ? nullptr : std::make_shared<LVHUDMediaTimelineTrack>(identifier);
}

LVHUDMediaTimelineTrack::~LVHUDMediaTimelineTrack()
{
    if (_preview)
        _preview->setTimelineTrack(nullptr);
}

void LVHUDMediaTimelineTrack::setPreview(std::shared_ptr<LVHUDMediaTimelineTrackPreview> preview)
{
    if (preview == _preview)
        return;
    if (_preview)
        _preview->setTimelineTrack(nullptr);
    _preview = std::move(preview);
    if (_preview)
        _preview->setTimelineTrack(shared(this));
}

} // namespace lumavex
