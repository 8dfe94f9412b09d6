#pragma once

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/hud/timeline/LVHUDMediaTimelineRangeMarker.h>
#include <lumavex/hud/timeline/LVHUDMediaTimelineTrack.h>
#include <lumavex/hud/timeline/LVHUDMediaTimelineViewDelegate.h>
#include <lumavex/platform/ui/ZKView.h>

#include <map>

namespace lumavex {

class LVHUDDetentFunction;
class RZLayer;
struct RZLayerDelegate;

/// What a media timeline shows and answers, behind LVHUDMediaTimelineView: the media window, the selection with its
/// limits and detents, the current time, the tracks as rows of previews, and range markers. It draws with layers
/// only: a black well of previews, a gold frame with a grip at each end around the selection, dimming outside it,
/// bars for the markers and a playhead. The media window spans the view 12 points in from each end, where the grips
/// go. The setters store what they are given; only the mouse and the step commands keep the selection inside its
/// limits. Main thread only.
class LVHUDMediaTimelineTracksView final : public ZKView {
public:
    explicit LVHUDMediaTimelineTracksView(const DWRect& frame = {});
    ~LVHUDMediaTimelineTracksView() override;

    // The media window and the selection. The six times and the detents are observable keys.

    [[nodiscard]] LVTime mediaDuration() const { return _mediaDuration; }
    void setMediaDuration(LVTime duration);
    [[nodiscard]] LVTime mediaTimeOffset() const { return _mediaTimeOffset; }
    void setMediaTimeOffset(LVTime offset);
    [[nodiscard]] LVTime selectionStart() const { return _selectionStart; }
    void setSelectionStart(LVTime time);
    [[nodiscard]] LVTime selectionEnd() const { return _selectionEnd; }
    void setSelectionEnd(LVTime time);
    [[nodiscard]] LVTime currentMediaTime() const { return _currentMediaTime; }
    void setCurrentMediaTime(LVTime time);
    /// Also the step of the step commands; a thousandth of a second at first.
    [[nodiscard]] LVTime minimumSelectionDuration() const { return _minimumSelectionDuration; }
    void setMinimumSelectionDuration(LVTime duration);
    /// Indefinite for no maximum, as at first.
    [[nodiscard]] LVTime maximumSelectionDuration() const { return _maximumSelectionDuration; }
    void setMaximumSelectionDuration(LVTime duration);
    /// The times that a dragged edge snaps to.
    [[nodiscard]] const std::vector<LVTime>& selectionDetents() const { return _selectionDetents; }
    void setSelectionDetents(std::vector<LVTime> detents);
    [[nodiscard]] bool usesSelectionDetents() const { return _usesSelectionDetents; }
    void setUsesSelectionDetents(bool flag) { _usesSelectionDetents = flag; }

    [[nodiscard]] LVTime minSelectionStart() const { return _mediaTimeOffset; }
    [[nodiscard]] LVTime maxSelectionStart() const;
    [[nodiscard]] LVTime minSelectionEnd() const;
    [[nodiscard]] LVTime maxSelectionEnd() const;

    // Tracks, top row first.

    [[nodiscard]] std::size_t countForTimelineTracks() const { return _timelineTracks.size(); }
    [[nodiscard]] const std::vector<std::shared_ptr<LVHUDMediaTimelineTrack>>& timelineTracks() const
    {
        return _timelineTracks;
    }
    /// Both raise ZKRangeException for an index past the end, and change nothing.
    void insertObjectInTimelineTracksAtIndex(const std::shared_ptr<LVHUDMediaTimelineTrack>& track, std::size_t index);
    void removeObjectFromTimelineTracksAtIndex(std::size_t index);
    [[nodiscard]] bool showsTrackPreviews() const { return _showsTrackPreviews; }
    void setShowsTrackPreviews(bool flag);

    // Range markers, each equal only to itself.

    [[nodiscard]] std::vector<std::shared_ptr<LVHUDMediaTimelineRangeMarker>> rangeMarkers() const;
    void setRangeMarkers(const std::vector<std::shared_ptr<LVHUDMediaTimelineRangeMarker>>& markers);
    [[nodiscard]] bool showsRangeMarkers() const { return _showsRangeMarkers; }
    void setShowsRangeMarkers(bool flag);

    // Between times and positions in view points.

    /// 0 for an unusable time, duration or offset (indefinite, or of time scale 0), and for a zero duration.
    [[nodiscard]] static double positionForMediaTime(LVTime time, LVTime duration, LVTime offset, double width);
    /// At the suggested time scale; not kept inside the window. Too narrow a view maps everything to the offset.
    [[nodiscard]] static LVTime mediaTimeForPosition(double position, LVTime duration, LVTime offset, double width);
    /// Two units for each point, between 1 and the largest of 31 bits; 600 for a duration without seconds.
    [[nodiscard]] static std::int64_t suggestedTimeScaleForMediaDuration(LVTime duration, double width);
    [[nodiscard]] double positionForMediaTime(LVTime time) const;
    [[nodiscard]] LVTime mediaTimeForPosition(double position) const;

    // The mouse and the commands, which keep the selection inside its limits.

    void stepForwardSelectionStart();
    void stepBackwardSelectionStart();
    void stepForwardSelectionEnd();
    void stepBackwardSelectionEnd();
    void stepForwardCurrentMediaTime();
    void stepBackwardCurrentMediaTime();

    /// That of the timeline view that holds this one.
    [[nodiscard]] std::shared_ptr<LVHUDMediaTimelineViewDelegate> delegate() const;

    void viewDidMoveToWindow() override;
    void viewDidEndLiveResize() override;
    void updateTrackingAreas() override;
    void mouseEntered(const ZKEvent& event) override;
    void mouseExited(const ZKEvent& event) override;
    void mouseDown(const ZKEvent& event) override;
    [[nodiscard]] bool mouseDownCanMoveWindow() const override { return false; }
    [[nodiscard]] const KeyTable& keyTable() const override;

    // The layers, for those who look at them.

    [[nodiscard]] const std::shared_ptr<RZLayer>& tracksLayer() const { return _tracksLayer; }
    [[nodiscard]] const std::shared_ptr<RZLayer>& trackPreviewsContainerLayer() const
    {
        return _trackPreviewsContainerLayer;
    }
    [[nodiscard]] const std::shared_ptr<RZLayer>& selectionBorderLayer() const { return _selectionBorderLayer; }
    [[nodiscard]] const std::shared_ptr<RZLayer>& playheadLayer() const { return _playheadLayer; }
    [[nodiscard]] const std::shared_ptr<RZLayer>& unselectedStartOverlayLayer() const
    {
        return _unselectedStartOverlayLayer;
    }
    [[nodiscard]] const std::shared_ptr<RZLayer>& unselectedEndOverlayLayer() const
    {
        return _unselectedEndOverlayLayer;
    }
    [[nodiscard]] std::shared_ptr<RZLayer> layerForRangeMarker(const LVHUDMediaTimelineRangeMarker& marker) const;
    [[nodiscard]] const std::shared_ptr<const ZKTrackingArea>& leftEdgeTrackingArea() const
    {
        return _selectionLeftEdgeTrackingArea;
    }
    [[nodiscard]] const std::shared_ptr<const ZKTrackingArea>& rightEdgeTrackingArea() const
    {
        return _selectionRightEdgeTrackingArea;
    }
    /// Lays the layers out now, as a display pass would.
    void layoutLayers();

private:
    void setTime(LVTime& field, LVTime time, std::string_view key, bool layoutRoot);
    void setEdge(LVTime& field, LVTime time, std::string_view key);
    void createLayers();
    void addPreviewLayersInOrder();
    void addMarkerLayer(const std::shared_ptr<RZLayer>& layer);
    void layoutRootLayer(RZLayer& root);
    void layoutTracksLayer();
    void layoutOverlays(const DWRect& tracksBounds);
    void layoutPreviewRows(const DWRect& containerBounds);
    [[nodiscard]] double positionInTracksLayer(LVTime time) const;
    [[nodiscard]] std::shared_ptr<RZLayer> makeOverlay(bool isStart) const;
    void setNeedsLayoutOfTracks();
    void setNeedsLayoutOfBoth();
    [[nodiscard]] double drawingScale() const;
    void trackMouse(const ZKEvent& mouseDown);
    void moveEdge(LVHUDSelectionEdge edge, LVTime time);
    void step(LVHUDSelectionEdge edge, bool isForward);
    void stepCurrentMediaTime(bool isForward);
    using Ask = std::function<LVTime(LVHUDMediaTimelineView&, LVTime)>;
    /// A step from the current time within the limits, as the delegate would have it; nothing when it can't move.
    [[nodiscard]] std::optional<LVTime> steppedTime(
        LVTime current, bool isForward, LVTime low, LVTime high, const Ask& ask);
    [[nodiscard]] LVHUDMediaTimelineView* timelineView() const;

    std::vector<std::shared_ptr<LVHUDMediaTimelineTrack>> _timelineTracks;
    LVTime _mediaDuration = LVZeroTime;
    LVTime _mediaTimeOffset = LVZeroTime;
    LVTime _selectionStart {};
    LVTime _selectionEnd {};
    LVTime _currentMediaTime {};
    LVTime _minimumSelectionDuration {1, 1000, 0};
    LVTime _maximumSelectionDuration = LVIndefiniteTime;
    std::vector<LVTime> _selectionDetents;
    std::vector<std::pair<std::shared_ptr<LVHUDMediaTimelineRangeMarker>, std::shared_ptr<RZLayer>>>
        _layersForRangeMarkers;
    bool _didCreateLayers = false;
    bool _isTrackingSelection = false;
    bool _showsTrackPreviews = true;
    bool _showsRangeMarkers = true;
    bool _usesSelectionDetents = true;

    std::shared_ptr<RZLayerDelegate> _layerDelegate;
    std::shared_ptr<RZLayer> _tracksLayer;
    std::shared_ptr<RZLayer> _trackPreviewsContainerLayer;
    std::shared_ptr<RZLayer> _unselectedStartOverlayLayer;
    std::shared_ptr<RZLayer> _unselectedEndOverlayLayer;
    std::shared_ptr<RZLayer> _selectionBorderLayer;
    std::shared_ptr<RZLayer> _selectionBorderUnderlayLayer;
    std::shared_ptr<RZLayer> _leftSelectionHandleLayer;
    std::shared_ptr<RZLayer> _rightSelectionHandleLayer;
    std::shared_ptr<RZLayer> _playheadLayer;
    std::shared_ptr<const ZKTrackingArea> _selectionLeftEdgeTrackingArea;
    std::shared_ptr<const ZKTrackingArea> _selectionRightEdgeTrackingArea;
};

} // namespace lumavex
