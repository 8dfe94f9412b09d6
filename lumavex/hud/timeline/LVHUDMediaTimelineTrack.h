#pragma once

#include <lumavex/hud/timeline/LVHUDMediaTimelineTrackPreview.h>

namespace lumavex {

class LVHUDMediaTimelineView;

/// One row of a media timeline, named by an identifier of the client's. Equal only to itself.
class LVHUDMediaTimelineTrack final : public ZKObject {
public:
    /// Null for a nil identifier: a track needs one. Values are immutable, so the track keeps its own copy.
    [[nodiscard]] static std::shared_ptr<LVHUDMediaTimelineTrack> initWithIdentifier(const Value& identifier);
    ~LVHUDMediaTimelineTrack() override;

    [[nodiscard]] const Value& identifier() const { return _identifier; }
    /// The timeline that holds the track, which sets and clears this; it isn't kept alive.
    [[nodiscard]] LVHUDMediaTimelineView* timelineView() const { return _timelineView; }
    void setTimelineView(LVHUDMediaTimelineView* view) { _timelineView = view; }
    [[nodiscard]] const std::shared_ptr<ZKObject>& representedObject() const { return _representedObject; }
    void setRepresentedObject(std::shared_ptr<ZKObject> object) { _representedObject = std::move(object); }
    [[nodiscard]] const std::shared_ptr<LVHUDMediaTimelineTrackPreview>& preview() const { return _preview; }
    /// The old preview forgets the track, and the new one learns of it.
    void setPreview(std::shared_ptr<LVHUDMediaTimelineTrackPreview> preview);

    /// Use `initWithIdentifier`.
    explicit LVHUDMediaTimelineTrack(Value identifier)
        : _identifier(std::move(identifier))
    {
    }

private:
    const Value _identifier;
    LVHUDMediaTimelineView* _timelineView = nullptr;
    std::shared_ptr<ZKObject> _representedObject;
    std::shared_ptr<LVHUDMediaTimelineTrackPreview> _preview;
};

} // namespace lumavex
