#pragma once

#include <lumavex/hud/timeline/LVHUDMediaTimelineTracksView.h>

namespace lumavex {

/// The media timeline control: a media item's tracks as rows of previews, with a selection whose edges the user
/// drags, a playhead to scrub and range markers. It fills itself with a tracks view, passes its properties to it and
/// tells its own observers of each change there once. Inside a scroll view it also zooms, in points per second, from
/// the width that fits the whole duration up to 81 points per second. Main thread only.
class LVHUDMediaTimelineView final : public ZKView {
public:
    explicit LVHUDMediaTimelineView(const DWRect& frame = {});
    ~LVHUDMediaTimelineView() override;

    [[nodiscard]] const std::shared_ptr<LVHUDMediaTimelineTracksView>& tracksView() const { return _tracksView; }

    [[nodiscard]] LVTime mediaDuration() const { return _mediaDuration; }
    void setMediaDuration(LVTime duration);
    [[nodiscard]] LVTime mediaTimeOffset() const { return _mediaTimeOffset; }
    void setMediaTimeOffset(LVTime offset);
    [[nodiscard]] LVTime selectionStart() const { return _tracksView->selectionStart(); }
    void setSelectionStart(LVTime time);
    [[nodiscard]] LVTime selectionEnd() const { return _tracksView->selectionEnd(); }
    void setSelectionEnd(LVTime time);
    [[nodiscard]] LVTime minimumSelectionDuration() const { return _tracksView->minimumSelectionDuration(); }
    void setMinimumSelectionDuration(LVTime duration);
    [[nodiscard]] LVTime maximumSelectionDuration() const { return _tracksView->maximumSelectionDuration(); }
    void setMaximumSelectionDuration(LVTime duration);
    [[nodiscard]] const std::vector<LVTime>& selectionDetents() const { return _tracksView->selectionDetents(); }
    void setSelectionDetents(std::vector<LVTime> detents);
    [[nodiscard]] bool usesSelectionDetents() const { return _tracksView->usesSelectionDetents(); }
    void setUsesSelectionDetents(bool flag) { _tracksView->setUsesSelectionDetents(flag); }
    [[nodiscard]] LVTime currentMediaTime() const { return _tracksView->currentMediaTime(); }
    void setCurrentMediaTime(LVTime time);
    [[nodiscard]] bool showsTrackPreviews() const { return _tracksView->showsTrackPreviews(); }
    void setShowsTrackPreviews(bool flag) { _tracksView->setShowsTrackPreviews(flag); }
    [[nodiscard]] std::vector<std::shared_ptr<LVHUDMediaTimelineRangeMarker>> rangeMarkers() const
    {
        return _tracksView->rangeMarkers();
    }
    void setRangeMarkers(const std::vector<std::shared_ptr<LVHUDMediaTimelineRangeMarker>>& markers)
    {
        _tracksView->setRangeMarkers(markers);
    }
    [[nodiscard]] bool showsRangeMarkers() const { return _tracksView->showsRangeMarkers(); }
    void setShowsRangeMarkers(bool flag) { _tracksView->setShowsRangeMarkers(flag); }

    /// Held weakly.
    [[nodiscard]] std::shared_ptr<LVHUDMediaTimelineViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(const std::shared_ptr<LVHUDMediaTimelineViewDelegate>& delegate) { _delegate = delegate; }

    // Tracks. A track belongs to one timeline at a time.

    [[nodiscard]] std::size_t countForTimelineTracks() const { return _tracksView->countForTimelineTracks(); }
    [[nodiscard]] const std::vector<std::shared_ptr<LVHUDMediaTimelineTrack>>& timelineTracks() const
    {
        return _tracksView->timelineTracks();
    }
    /// A track that is already here stays where it is. One of another timeline raises ZKInvalidArgumentException, and
    /// an index past the end ZKRangeException; neither changes anything.
    void insertObjectInTimelineTracksAtIndex(const std::shared_ptr<LVHUDMediaTimelineTrack>& track, std::size_t index);
    /// Raises ZKRangeException for an index past the end.
    void removeObjectFromTimelineTracksAtIndex(std::size_t index);

    // Zooming, inside a scroll view.

    [[nodiscard]] double pointsPerSecond() const;
    /// Raises ZKInternalInconsistencyException outside a scroll view.
    void setPointsPerSecond(double pointsPerSecond);
    [[nodiscard]] double minimumPointsPerSecond() const { return _minimumPointsPerSecond; }
    [[nodiscard]] double maximumPointsPerSecond() const;
    [[nodiscard]] bool canChangePointsPerSecond() const;

    [[nodiscard]] static double positionForMediaTime(LVTime time, LVTime duration, LVTime offset, double width)
    {
        return LVHUDMediaTimelineTracksView::positionForMediaTime(time, duration, offset, width);
    }
    [[nodiscard]] static LVTime mediaTimeForPosition(double position, LVTime duration, LVTime offset, double width)
    {
        return LVHUDMediaTimelineTracksView::mediaTimeForPosition(position, duration, offset, width);
    }

    void viewWillMoveToSuperview(ZKView* newSuperview) override;
    void viewDidMoveToSuperview() override;
    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    void relayTracksViewChanges();
    void rescalePointsPerSecond();
    template <class Change>
    void guarded(const Change& change);

    LVTime _mediaDuration = LVZeroTime;
    LVTime _mediaTimeOffset = LVZeroTime;
    double _minimumPointsPerSecond = 0;
    std::shared_ptr<LVHUDMediaTimelineTracksView> _tracksView;
    bool _hasEnclosingScrollView = false;
    bool _pinAtMinimumPointsPerSecond = false;
    bool _mutatingTracksViewTimes = false;
    std::weak_ptr<LVHUDMediaTimelineViewDelegate> _delegate;
    std::vector<Subscription> _tracksViewObservations;
    Subscription _superviewFrameObservation;
};

} // namespace lumavex
