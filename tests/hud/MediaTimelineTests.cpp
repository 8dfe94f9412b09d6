/*
 * Tests a media timeline: first its time and position arithmetic as static functions, then the
 * view with its tracks, markers, selection, dragging, stepping and zoom. The timeline view takes
 * the values, and its tracks view turns them into layers, tracking areas and pointer handling. The
 * shared fixture lasts 60 s and is 624 points wide, so with a margin of 12 points on either side a
 * time of s seconds lies at 12 + 10 * s. Tests call layoutLayers() after changing values and
 * before reading the frames of layers.
 */
#include <lumavex/hud/timeline/LVHUDMediaTimelineView.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/ui/ZKClipView.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <tests/support/Desktop.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using TracksView = LVHUDMediaTimelineTracksView;

LVTime seconds(double value) { return LVMakeTimeWithTimeInterval(value); }
// Returns NaN if the conversion writes nothing, and NaN fails the near comparisons this is used
// in.
double secondsOf(LVTime time)
{
    double value = NAN;
    (void)LVGetTimeInterval(&value, time);
    return value;
}

/// Shows a plain layer of its own.
struct LayerPreview final : LVHUDMediaTimelineTrackPreview {
    std::shared_ptr<RZLayer> previewLayer() const override { return layer; }
    std::shared_ptr<RZLayer> layer = std::make_shared<RZLayer>();
};

std::shared_ptr<LVHUDMediaTimelineTrack> trackShowing(std::shared_ptr<LVHUDMediaTimelineTrackPreview> preview)
{
    static int count = 0;
    auto track = LVHUDMediaTimelineTrack::initWithIdentifier(++count);
    track->setPreview(std::move(preview));
    return track;
}

TEST(MediaTimelineItems, TracksKeepTheirPreviewsBackReferenceAndMarkersTheirRanges)
{
    auto track = LVHUDMediaTimelineTrack::initWithIdentifier("video");
    auto first = std::make_shared<LayerPreview>(), second = std::make_shared<LayerPreview>();
    track->setPreview(first);
    EXPECT_EQ(first->timelineTrack(), track);
    // Setting the same preview again must not clear its reference to the track, as letting go of
    // the old preview after taking the new one would.
    track->setPreview(first);
    EXPECT_EQ(first->timelineTrack(), track);
    track->setPreview(second);
    EXPECT_EQ(first->timelineTrack(), nullptr);
    EXPECT_EQ(second->timelineTrack(), track);
    // The preview does not keep its track alive: once the last owner is gone, the reference reads
    // as null.
    track.reset();
    EXPECT_EQ(second->timelineTrack(), nullptr);

    const LVHUDMediaTimelineRangeMarker empty;
    EXPECT_EQ(empty.representedObject(), nullptr);
    EXPECT_EQ(empty.mediaTimeRange(), (LVTimeRange {LVZeroTime, LVZeroTime}));
    EXPECT_EQ(LVHUDMediaTimelineTrackPreview().previewLayer(), nullptr);
}

TEST(MediaTimeline, MapsTimesToPositionsAndBack)
{
    struct Case {
        LVTime time, duration, offset;
        double width, position;
    };
    const LVTime minute = LVMakeTime(60, 1);
    // The usable width is 624 - 24 = 600 points and starts at 12. At 40 s with an offset of 10 s
    // that gives 12 + (40 - 10) / 60 * 600 = 312. An unusable time or duration gives 0, left of
    // the 12 where time zero lies.
    for (const Case& test : std::vector<Case> {
             {LVZeroTime, minute, LVZeroTime, 624, 12},
             {LVMakeTime(30, 1), minute, LVZeroTime, 624, 312},
             {LVMakeTime(60, 1), minute, LVZeroTime, 624, 612},
             {LVMakeTime(40, 1), minute, LVMakeTime(10, 1), 624, 312},
             // Nanoseconds overflow 64-bit products after a few seconds.
             {LVMakeTime(30'000'000'000, 1'000'000'000), LVMakeTime(60'000'000'000, 1'000'000'000), LVZeroTime, 624,
                 312},
             {LVMakeTime(5, 1), LVIndefiniteTime, LVZeroTime, 624, 0},
             {LVMakeTime(5, 1), LVTime {5, 0, 0}, LVZeroTime, 624, 0},
             {LVMakeTime(5, 1), LVZeroTime, LVZeroTime, 624, 0},
             {LVTime {}, minute, LVZeroTime, 624, 0},
             {LVIndefiniteTime, minute, LVZeroTime, 624, 0},
         }) {
        EXPECT_DOUBLE_EQ(
            TracksView::positionForMediaTime(test.time, test.duration, test.offset, test.width), test.position)
            << test.time << " of " << test.duration;
    }

    // Position 312 is 300 points into the track, so 30 s. At 10 points per second a scale of 20 is
    // two ticks per point, and 30 * 20 = 600.
    const LVTime back = TracksView::mediaTimeForPosition(312, minute, LVZeroTime, 624);
    EXPECT_EQ(back, LVMakeTime(600, 20));
    EXPECT_EQ(TracksView::suggestedTimeScaleForMediaDuration(minute, 624), 20);
    // Without a usable duration the position is ignored and the offset comes back at scale 600: 3
    // * 600 = 1800.
    EXPECT_EQ(TracksView::mediaTimeForPosition(300, LVIndefiniteTime, LVMakeTime(3, 1), 624), LVMakeTime(1800, 600));
}

TEST(MediaTimeline, HostileWidthsAndDurationsGiveUsableTimes)
{
    const LVTime offset = LVMakeTime(7, 1);
    for (double width : std::vector<double> {0.0, 10.0, 24.0, -50.0, NAN, INFINITY, 1e300}) {
        // A nanosecond and a huge count of seconds push the suggested scale towards its two ends,
        // 1 and INT32_MAX.
        for (LVTime duration :
            {LVMakeTime(60, 1), LVMakeTime(1, 1'000'000'000), LVMakeTime(INT64_MAX, 1), LVZeroTime}) {
            const std::int64_t scale = TracksView::suggestedTimeScaleForMediaDuration(duration, width);
            EXPECT_GE(scale, 1);
            EXPECT_LE(scale, INT32_MAX);
            const LVTime time = TracksView::mediaTimeForPosition(100, duration, offset, width);
            EXPECT_FALSE(LVTimeIsIndefinite(time));
            // The margins alone take 24 points, so nothing is left to map and the offset is the
            // answer. Written as a negation, the condition also takes in NaN.
            if (!(width > 24)) {
                EXPECT_EQ(LVTimeCompare(time, offset), 0) << width;
            }
            (void)TracksView::positionForMediaTime(LVMakeTime(INT64_MAX, 1), duration, offset, width);
        }
    }
    EXPECT_EQ(TracksView::mediaTimeForPosition(NAN, LVMakeTime(60, 1), offset, 624), LVMakeTimeScaled(offset, 20));
}

struct Timeline : testing::Test {
    void SetUp() override
    {
        timeline->setMediaDuration(LVMakeTime(60, 1));
        window = desktop.show(timeline);
        tracks().layoutLayers();
    }
    TracksView& tracks() { return *timeline->tracksView(); }

    Desktop desktop;
    const std::shared_ptr<LVHUDMediaTimelineView> timeline
        = std::make_shared<LVHUDMediaTimelineView>(DWRect(0, 0, 624, 60));
    std::shared_ptr<ZKWindow> window;
};

TEST_F(Timeline, StacksPreviewRowsFromTheTop)
{
    std::vector<std::shared_ptr<LayerPreview>> previews;
    for (int i = 0; i < 3; ++i) {
        previews.push_back(std::make_shared<LayerPreview>());
        timeline->insertObjectInTimelineTracksAtIndex(trackShowing(previews.back()), i);
    }
    // The preview of this track has no layer, so it takes no row: three rows share the height,
    // though there are four tracks.
    timeline->insertObjectInTimelineTracksAtIndex(trackShowing(std::make_shared<LVHUDMediaTimelineTrackPreview>()), 1);
    timeline->setFrameSize({624, 102});
    tracks().layoutLayers();
    std::vector<double> rows;
    for (const auto& preview : previews) {
        EXPECT_EQ(preview->layer->frame().height(), 33);
        rows.push_back(preview->layer->frame().minY());
    }
    // The first track has the largest y, as the axis points up. Rows are 33 high and 34 apart,
    // which puts the last one at -1.
    EXPECT_THAT(rows, ElementsAre(67, 33, -1));
}

TEST_F(Timeline, KeepsPreviewsInTrackOrderBelowTheMarkers)
{
    auto first = std::make_shared<LayerPreview>(), third = std::make_shared<LayerPreview>();
    // The marker is there before any preview, so each preview has to be inserted beneath its layer
    // rather than appended.
    timeline->setRangeMarkers({std::make_shared<LVHUDMediaTimelineRangeMarker>()});
    timeline->insertObjectInTimelineTracksAtIndex(trackShowing(first), 0);
    // No layer comes from this track, so track index 2 has to become layer index 1; taken as a
    // layer index, 2 would land above the marker.
    timeline->insertObjectInTimelineTracksAtIndex(trackShowing(std::make_shared<LVHUDMediaTimelineTrackPreview>()), 1);
    timeline->insertObjectInTimelineTracksAtIndex(trackShowing(third), 2);
    const auto& container = *tracks().trackPreviewsContainerLayer();
    auto order = [&] {
        std::vector<const RZLayer*> layers;
        for (const auto& layer : container.sublayers())
            layers.push_back(layer.get());
        return layers;
    };
    const RZLayer* marker = tracks().layerForRangeMarker(*timeline->rangeMarkers().front()).get();
    EXPECT_THAT(order(), ElementsAre(first->layer.get(), third->layer.get(), marker));
    // Previews leave the container rather than being hidden in it, so showing them again has to
    // restore their order below the marker.
    timeline->setShowsTrackPreviews(false);
    EXPECT_THAT(order(), ElementsAre(marker));
    timeline->setShowsTrackPreviews(true);
    EXPECT_THAT(order(), ElementsAre(first->layer.get(), third->layer.get(), marker));
}

// Tracks and markers set before the view is in a window must appear once it is shown, with
// previews still below markers.
TEST(MediaTimelineBeforeAWindow, ShowsWhatCameBeforeItsLayers)
{
    Desktop desktop;
    auto timeline = std::make_shared<LVHUDMediaTimelineView>(DWRect(0, 0, 300, 40));
    auto preview = std::make_shared<LayerPreview>();
    timeline->insertObjectInTimelineTracksAtIndex(trackShowing(preview), 0);
    auto marker = std::make_shared<LVHUDMediaTimelineRangeMarker>(nullptr, LVTimeRange {seconds(1), seconds(1)});
    timeline->setRangeMarkers({marker});
    auto window = desktop.show(timeline);
    const auto& container = *timeline->tracksView()->trackPreviewsContainerLayer();
    ASSERT_EQ(container.sublayers().size(), 2);
    EXPECT_EQ(container.sublayers()[0], preview->layer);
    EXPECT_EQ(container.sublayers()[1], timeline->tracksView()->layerForRangeMarker(*marker));
}

TEST_F(Timeline, ReplacesOnlyTheMarkersThatGo)
{
    auto a = std::make_shared<LVHUDMediaTimelineRangeMarker>(), b = std::make_shared<LVHUDMediaTimelineRangeMarker>(),
         c = std::make_shared<LVHUDMediaTimelineRangeMarker>();
    EXPECT_TRUE(timeline->rangeMarkers().empty());
    timeline->setRangeMarkers({a, b});
    const auto aLayer = tracks().layerForRangeMarker(*a), bLayer = tracks().layerForRangeMarker(*b);
    // Hidden before the new list arrives: the layer made for c has to start out hidden, while b
    // keeps the layer it had.
    timeline->setShowsRangeMarkers(false);
    timeline->setRangeMarkers({b, c});
    EXPECT_EQ(aLayer->superlayer(), nullptr);
    EXPECT_EQ(tracks().layerForRangeMarker(*b), bLayer);
    EXPECT_TRUE(tracks().layerForRangeMarker(*c)->isHidden());
    EXPECT_TRUE(bLayer->isHidden());
}

TEST_F(Timeline, PlacesTheFrameOverlaysAndPlayheadByTheSelection)
{
    timeline->setSelectionStart(LVZeroTime);
    timeline->setSelectionEnd(LVMakeTime(60, 1));
    tracks().layoutLayers();
    // The border reaches 11 points past the selection on either side: 0 s to 60 s is 12 to 612, so
    // it runs from 1 to 623.
    EXPECT_EQ(tracks().selectionBorderLayer()->frame(), DWRect(1, 1, 622, 58));
    // With nothing left unselected there are no overlay layers, so the getters return null.
    EXPECT_EQ(tracks().unselectedStartOverlayLayer(), nullptr);
    EXPECT_EQ(tracks().unselectedEndOverlayLayer(), nullptr);

    timeline->setSelectionStart(LVMakeTime(10, 1));
    timeline->setSelectionEnd(LVMakeTime(30, 1));
    timeline->setCurrentMediaTime(LVMakeTime(10, 1));
    tracks().layoutLayers();
    EXPECT_EQ(tracks().selectionBorderLayer()->frame(), DWRect(101, 1, 222, 58));
    ASSERT_TRUE(tracks().unselectedStartOverlayLayer());
    // The overlays count from where the track starts, without the margin: 10 s is 100 and 30 s is
    // 300.
    EXPECT_EQ(tracks().unselectedStartOverlayLayer()->frame(), DWRect(0, 0, 100, 58));
    ASSERT_TRUE(tracks().unselectedEndOverlayLayer());
    EXPECT_EQ(tracks().unselectedEndOverlayLayer()->frame().minX(), 300);
    // On the first pixel inside the selection.
    EXPECT_EQ(tracks().playheadLayer()->position().x, 101);

    // Times outside the media stop at its ends: 0 on the left, and 601 on the right, one point
    // past the 600 of the track.
    timeline->setCurrentMediaTime(LVMakeTime(-5, 1));
    tracks().layoutLayers();
    EXPECT_EQ(tracks().playheadLayer()->position().x, 0);
    timeline->setCurrentMediaTime(LVMakeTime(90, 1));
    tracks().layoutLayers();
    EXPECT_EQ(tracks().playheadLayer()->position().x, 601);
}

TEST_F(Timeline, AZeroSelectionStartIsStoredAndShown)
{
    timeline->setSelectionEnd(LVMakeTime(30, 1));
    timeline->setSelectionStart(LVZeroTime);
    EXPECT_EQ(timeline->selectionStart().timeScale, 1);
    // No layout is asked for here, so the tracking area has to follow the setter; zero seconds
    // lies at 12.
    EXPECT_EQ(tracks().leftEdgeTrackingArea()->rect().maxX(), 12);
}

TEST_F(Timeline, HitZonesFollowTheDuration)
{
    timeline->setSelectionStart(LVMakeTime(30, 1));
    timeline->setSelectionEnd(LVMakeTime(60, 1));
    EXPECT_EQ(tracks().leftEdgeTrackingArea()->rect().maxX(), 312);
    // Twice the duration leaves 5 points per second, so 30 s moves to 12 + 150 = 162 and 60 s to
    // 312.
    timeline->setMediaDuration(LVMakeTime(120, 1));
    EXPECT_EQ(tracks().leftEdgeTrackingArea()->rect().maxX(), 162);
    EXPECT_EQ(tracks().rightEdgeTrackingArea()->rect().minX(), 312);
}

TEST_F(Timeline, TracksBelongToOneTimelineAndBadIndexesChangeNothing)
{
    auto track = trackShowing(std::make_shared<LayerPreview>());
    // Index 1 is past the end of an empty list, and the throw has to come before the track is
    // bound to the timeline.
    EXPECT_THROW(timeline->insertObjectInTimelineTracksAtIndex(track, 1), ZKException);
    EXPECT_EQ(track->timelineView(), nullptr);
    EXPECT_EQ(timeline->countForTimelineTracks(), 0);
    timeline->insertObjectInTimelineTracksAtIndex(track, 0);
    timeline->insertObjectInTimelineTracksAtIndex(track, 0);
    EXPECT_EQ(timeline->countForTimelineTracks(), 1);
    auto other = std::make_shared<LVHUDMediaTimelineView>(DWRect(0, 0, 100, 20));
    // A track has to be removed from its timeline before another one accepts it.
    EXPECT_THROW(other->insertObjectInTimelineTracksAtIndex(track, 0), ZKException);
    EXPECT_THROW(timeline->removeObjectFromTimelineTracksAtIndex(5), ZKException);
    timeline->removeObjectFromTimelineTracksAtIndex(0);
    EXPECT_EQ(track->timelineView(), nullptr);
    other->insertObjectInTimelineTracksAtIndex(track, 0);
    EXPECT_EQ(track->timelineView(), other.get());
    EXPECT_EQ(LVHUDMediaTimelineTrack::initWithIdentifier(Value()), nullptr);
}

TEST_F(Timeline, ObserversHearEachChangeOnce)
{
    std::vector<std::string> heard;
    auto observation = timeline->observe("selectionStart", {.prior = true},
        [&](const KeyChange& change) { heard.emplace_back(change.isPrior ? "will" : "did"); });
    // An observer of the start must not hear a change of the end. The step further down counts as
    // one change, just as the setter does.
    timeline->setSelectionEnd(LVMakeTime(60, 1));
    timeline->setSelectionStart(LVMakeTime(5, 1));
    tracks().stepForwardSelectionStart();
    EXPECT_THAT(heard, ElementsAre("will", "did", "will", "did"));
}

TEST_F(Timeline, DraggedEdgesSnapToDetentsAndStayInsideTheirLimits)
{
    timeline->setSelectionStart(LVZeroTime);
    timeline->setSelectionEnd(LVMakeTime(60, 1));
    // Positions 102 and 202, ten points per second.
    timeline->setSelectionDetents({LVMakeTime(9, 1), LVMakeTime(19, 1)});
    auto position = [&] { return tracks().positionForMediaTime(timeline->selectionStart()); };

    // Grabbed 6 points left of the edge, which keeps that distance until it sticks at 102 for 10 points.
    desktop.drag(tracks(), {{6, 30}, {50, 30}, {96, 30}, {104, 30}});
    EXPECT_NEAR(position(), 102, 0.1);
    // Grabbed again there, it has left the detent behind: it follows 10 points behind the pointer.
    desktop.drag(tracks(), {{96, 30}, {110, 30}, {120, 30}});
    // The pointer travels from 96 to 120, and the edge goes the same 24 points, from 102 to 126,
    // without sticking again.
    EXPECT_NEAR(position(), 126, 0.1);

    timeline->setUsesSelectionDetents(false);
    desktop.drag(tracks(), {{position() - 6, 30}, {900, 30}});
    // The start may not reach the end: it stops 1 ms short, at 59.999 s, however far the pointer
    // goes.
    EXPECT_EQ(LVTimeCompare(timeline->selectionStart(), LVTimeDecrement(LVMakeTime(60, 1), LVMakeTime(1, 1000))), 0);

    // Between the handles the playhead scrubs, and the selection stays.
    timeline->setSelectionStart(LVMakeTime(10, 1));
    desktop.drag(tracks(), {{400, 30}, {420, 30}});
    // Scrubbing takes the pointer's own position: (420 - 12) / 10 = 40.8 s.
    EXPECT_NEAR(secondsOf(timeline->currentMediaTime()), 40.8, 0.1);
    EXPECT_EQ(timeline->selectionStart(), LVMakeTime(10, 1));
}

TEST_F(Timeline, AFiniteMaximumPullsTheOtherEdge)
{
    timeline->setSelectionStart(LVMakeTime(20, 1));
    timeline->setSelectionEnd(LVMakeTime(30, 1));
    timeline->setMaximumSelectionDuration(LVMakeTime(15, 1));
    timeline->setUsesSelectionDetents(false);
    const double end = tracks().positionForMediaTime(timeline->selectionEnd());
    // The grab distance of 6 cancels out, so the end moves 200 points, or 20 s, to 50 s. The start
    // would then be 30 s away and is pulled along to 50 - 15 = 35 s.
    desktop.drag(tracks(), {{end + 6, 30}, {end + 206, 30}});
    EXPECT_NEAR(secondsOf(timeline->selectionEnd()), 50, 0.1);
    EXPECT_NEAR(secondsOf(timeline->selectionStart()), 35, 0.1);
}

TEST_F(Timeline, StepsStopAtTheLimitsAndAskTheDelegate)
{
    auto delegate = std::make_shared<LVHUDMediaTimelineViewDelegate>();
    int asked = 0;
    // The delegate's answer is still held to the limit: 1000 s becomes 19.999 s, 1 ms before the
    // selection's end.
    delegate->willStepForwardSelectionEdge = [&](LVHUDMediaTimelineView&, LVHUDSelectionEdge, LVTime) {
        ++asked;
        return LVMakeTime(1000, 1);
    };
    timeline->setDelegate(delegate);
    timeline->setSelectionStart(LVMakeTime(10, 1));
    timeline->setSelectionEnd(LVMakeTime(20, 1));
    tracks().stepForwardSelectionStart();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(LVTimeCompare(timeline->selectionStart(), LVTimeDecrement(LVMakeTime(20, 1), LVMakeTime(1, 1000))), 0);
    // Already at the limit, the start cannot move, so the delegate is not asked again.
    tracks().stepForwardSelectionStart();
    EXPECT_EQ(asked, 1);
    tracks().stepBackwardCurrentMediaTime();
    EXPECT_EQ(LVTimeCompare(timeline->currentMediaTime(), timeline->selectionStart()), 0);
}

TEST(MediaTimelineZoom, ZoomsInsideAScrollViewOnly)
{
    Desktop desktop;
    auto clip = std::make_shared<ZKClipView>(DWRect(0, 0, 600, 60));
    auto timeline = std::make_shared<LVHUDMediaTimelineView>(DWRect(0, 0, 600, 60));
    timeline->setMediaDuration(LVMakeTime(60, 1));
    EXPECT_THROW(timeline->setPointsPerSecond(40), ZKException);
    EXPECT_FALSE(timeline->canChangePointsPerSecond());
    // A clip view as parent makes zooming possible. Zoom counts the whole width, margins included:
    // the least is 600 points / 60 s = 10.
    clip->addSubview(timeline);
    EXPECT_EQ(timeline->minimumPointsPerSecond(), 10);
    EXPECT_EQ(timeline->maximumPointsPerSecond(), 81);
    timeline->setPointsPerSecond(40);
    EXPECT_EQ(timeline->frame().width(), 2400);
    // 5 is raised to the minimum of 10, so the timeline still fills the clip view: 10 * 60 = 600.
    timeline->setPointsPerSecond(5);
    EXPECT_EQ(timeline->frame().width(), 600);
    // A wider clip view raises the minimum to 900 / 60 = 15, and the timeline has to grow with it.
    clip->setFrameSize({900, 60});
    EXPECT_EQ(timeline->minimumPointsPerSecond(), 15);
    EXPECT_EQ(timeline->frame().width(), 900);
    // Filling 900 points with 5 s takes 180 points per second, above the maximum of 81 read
    // earlier, so no range is left to zoom in.
    timeline->setMediaDuration(LVMakeTime(5, 1));
    EXPECT_FALSE(timeline->canChangePointsPerSecond());
    timeline->setPointsPerSecond(NAN);
}

} // namespace
} // namespace lumavex::test
