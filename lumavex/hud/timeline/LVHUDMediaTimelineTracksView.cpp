/*
 * Holds the state of the timeline and converts between times and view positions. The setters of
 * the window and the selection store a time, announce it if they pass a key, and ask for layout;
 * they also rebuild the tracking areas, except during a drag. Tracks and range markers are lists
 * whose layers share one container, previews below markers, and the lists are kept up even while
 * there is no container. The two conversions mirror each other around the same 12 point margins,
 * so they must change together.
 */
#include <lumavex/hud/timeline/LVHUDMediaTimelineTracksView.h>

#include <lumavex/hud/timeline/LVHUDMediaTimelineView.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/compositor/RZLayer.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

using TracksView = LVHUDMediaTimelineTracksView;

/// The grips take this much at each end of the view.
constexpr double margin = 12;

// Scale 0 marks a time that was never set, and as a divisor it would break `positionForMediaTime`.
bool isUsable(LVTime time) { return !LVTimeIsIndefinite(time) && time.timeScale != 0; }

} // namespace

TracksView::LVHUDMediaTimelineTracksView(const DWRect& frame)
    : ZKView(frame)
    , _layerDelegate(std::make_shared<RZLayerDelegate>())
{
    setLayer(std::make_shared<RZLayer>());
    setWantsLayer(true);
}

TracksView::~LVHUDMediaTimelineTracksView()
{
    for (const auto& track : _timelineTracks) {
        // Only a link to this view's own timeline is cleared; a track that now points to another
        // timeline keeps its link.
        if (track->timelineView() == timelineView())
            track->setTimelineView(nullptr);
    }
}

const KeyTable& TracksView::keyTable() const
{
    // Built on the first call and shared by all instances. The qualified call reaches the base
    // class's table, where a virtual one would come back here.
    static const KeyTable table(&ZKView::keyTable(),
        {
            key("mediaDuration", &TracksView::mediaDuration, &TracksView::setMediaDuration),
            key("mediaTimeOffset", &TracksView::mediaTimeOffset, &TracksView::setMediaTimeOffset),
            key("selectionStart", &TracksView::selectionStart, &TracksView::setSelectionStart),
            key("selectionEnd", &TracksView::selectionEnd, &TracksView::setSelectionEnd),
            key("currentMediaTime", &TracksView::currentMediaTime, &TracksView::setCurrentMediaTime),
            key("minimumSelectionDuration", &TracksView::minimumSelectionDuration,
                &TracksView::setMinimumSelectionDuration),
            key("maximumSelectionDuration", &TracksView::maximumSelectionDuration,
                &TracksView::setMaximumSelectionDuration),
            key("selectionDetents", &TracksView::selectionDetents),
            key("usesSelectionDetents", &TracksView::usesSelectionDetents, &TracksView::setUsesSelectionDetents),
            key("showsTrackPreviews", &TracksView::showsTrackPreviews, &TracksView::setShowsTrackPreviews),
            key("showsRangeMarkers", &TracksView::showsRangeMarkers, &TracksView::setShowsRangeMarkers),
        });
    return table;
}

// Null without a superview, or when the superview is of another kind, so callers check the result.
LVHUDMediaTimelineView* TracksView::timelineView() const { return dynamic_cast<LVHUDMediaTimelineView*>(superview()); }

std::shared_ptr<LVHUDMediaTimelineViewDelegate> TracksView::delegate() const
{
    const auto* view = timelineView();
    return view ? view->delegate() : nullptr;
}

// The media window and the selection

void TracksView::setTime(LVTime& field, LVTime time, std::string_view key, bool layoutRoot)
{
    // A time of scale 0 compares equal to zero, and is only ever the initial placeholder.
    const bool isSame = field.timeScale != 0 && LVTimeCompare(field, time) == 0;
    const bool announces = !key.empty();
    if (announces)
        willChangeValueForKey(key);
    // An equal time is still announced, but neither stored nor laid out: setting 2/2 over 1/1
    // leaves 1/1 in the field, with its old scale.
    if (!isSame) {
        field = time;
        layoutRoot ? setNeedsLayoutOfBoth() : setNeedsLayoutOfTracks();
    }
    if (announces)
        didChangeValueForKey(key);
}

void TracksView::setMediaDuration(LVTime duration)
{
    setTime(_mediaDuration, duration, {}, true);
    // The handles move, and so must the places where a click grabs them.
    if (!_isTrackingSelection)
        updateTrackingAreas();
}

void TracksView::setMediaTimeOffset(LVTime offset)
{
    setTime(_mediaTimeOffset, offset, {}, true);
    if (!_isTrackingSelection)
        updateTrackingAreas();
}

void TracksView::setEdge(LVTime& field, LVTime time, std::string_view key)
{
    // During a drag the areas stay as they are, and `trackMouse` rebuilds them once at the end.
    setTime(field, time, key, true);
    if (!_isTrackingSelection)
        updateTrackingAreas();
}

void TracksView::setSelectionStart(LVTime time) { setEdge(_selectionStart, time, "selectionStart"); }
void TracksView::setSelectionEnd(LVTime time) { setEdge(_selectionEnd, time, "selectionEnd"); }
void TracksView::setCurrentMediaTime(LVTime time) { setTime(_currentMediaTime, time, "currentMediaTime", false); }

void TracksView::setMinimumSelectionDuration(LVTime duration)
{
    // The selection isn't adjusted to the new minimum, which first counts at the next drag or
    // step.
    ChangingKey change(*this, "minimumSelectionDuration");
    _minimumSelectionDuration = duration;
}

void TracksView::setMaximumSelectionDuration(LVTime duration)
{
    ChangingKey change(*this, "maximumSelectionDuration");
    _maximumSelectionDuration = duration;
}

void TracksView::setSelectionDetents(std::vector<LVTime> detents)
{
    ChangingKey change(*this, "selectionDetents");
    _selectionDetents = std::move(detents);
}

// These limits keep the minimum between the edges: with a selection from 2 s to 8 s and a minimum
// of 1 s, the start can go up to 7 s and the end down to 3 s. The maximum has no part in them;
// `moveEdge` applies it.
LVTime TracksView::maxSelectionStart() const { return LVTimeDecrement(_selectionEnd, _minimumSelectionDuration); }
LVTime TracksView::minSelectionEnd() const { return LVTimeIncrement(_selectionStart, _minimumSelectionDuration); }
LVTime TracksView::maxSelectionEnd() const { return LVTimeIncrement(_mediaTimeOffset, _mediaDuration); }

// Tracks

void TracksView::insertObjectInTimelineTracksAtIndex(
    const std::shared_ptr<LVHUDMediaTimelineTrack>& track, std::size_t index)
{
    // An index equal to the count is allowed and appends. Both checks come before the first
    // change, so a throw leaves the list as it was.
    if (index > _timelineTracks.size())
        throw ZKException(ZKRangeException, "No track can go at that index");
    if (!track)
        throw ZKException(ZKInvalidArgumentException, "A timeline takes no null track");
    _timelineTracks.insert(_timelineTracks.begin() + std::ptrdiff_t(index), track);
    const auto layer = track->preview() ? track->preview()->previewLayer() : nullptr;
    if (!_showsTrackPreviews || !layer || !_trackPreviewsContainerLayer)
        return setNeedsLayoutOfTracks();
    const RZLayer* below = nullptr;
    // Looks back for the nearest earlier track that has a layer, since tracks without one leave
    // gaps. Going right above that layer, or to the bottom if there is none, keeps the layers in
    // track order and below the markers. With layers for tracks 0 and 2 only, a track inserted at
    // 2 goes above the layer of track 0.
    for (std::size_t earlier = index; earlier-- > 0 && !below;) {
        const auto& preview = _timelineTracks[earlier]->preview();
        if (auto earlierLayer = preview ? preview->previewLayer() : nullptr)
            below = earlierLayer.get();
    }
    if (below)
        _trackPreviewsContainerLayer->insertSublayerAbove(layer, below);
    else
        _trackPreviewsContainerLayer->insertSublayer(layer, 0);
    setNeedsLayoutOfTracks();
}

void TracksView::removeObjectFromTimelineTracksAtIndex(std::size_t index)
{
    if (index >= _timelineTracks.size())
        throw ZKException(ZKRangeException, "No track is at that index");
    // This refers to a member of the track, so the track must stay in the list until its layer has
    // been dealt with.
    const auto& preview = _timelineTracks[index]->preview();
    if (auto layer = preview ? preview->previewLayer() : nullptr; layer && _showsTrackPreviews) {
        layer->removeFromSuperlayer();
        setNeedsLayoutOfTracks();
    }
    _timelineTracks.erase(_timelineTracks.begin() + std::ptrdiff_t(index));
}

void TracksView::setShowsTrackPreviews(bool flag)
{
    if (flag == _showsTrackPreviews)
        return;
    _showsTrackPreviews = flag;
    // Tracks inserted while previews were hidden got no layer in the container, so showing them
    // goes through the whole list. Hiding only detaches the layers; the tracks keep their
    // previews.
    if (flag) {
        addPreviewLayersInOrder();
    } else {
        for (const auto& track : _timelineTracks) {
            if (auto layer = track->preview() ? track->preview()->previewLayer() : nullptr)
                layer->removeFromSuperlayer();
        }
    }
    setNeedsLayoutOfTracks();
}

void TracksView::addPreviewLayersInOrder()
{
    if (!_trackPreviewsContainerLayer)
        return;
    // Counting only the tracks that have a layer keeps the previews below the markers, in order.
    std::size_t position = 0;
    for (const auto& track : _timelineTracks) {
        if (auto layer = track->preview() ? track->preview()->previewLayer() : nullptr)
            _trackPreviewsContainerLayer->insertSublayer(layer, position++);
    }
}

// Range markers

std::vector<std::shared_ptr<LVHUDMediaTimelineRangeMarker>> TracksView::rangeMarkers() const
{
    std::vector<std::shared_ptr<LVHUDMediaTimelineRangeMarker>> markers;
    markers.reserve(_layersForRangeMarkers.size());
    for (const auto& [marker, layer] : _layersForRangeMarkers)
        markers.push_back(marker);
    return markers;
}

std::shared_ptr<RZLayer> TracksView::layerForRangeMarker(const LVHUDMediaTimelineRangeMarker& marker) const
{
    auto found
        = std::ranges::find_if(_layersForRangeMarkers, [&](const auto& entry) { return entry.first.get() == &marker; });
    return found != _layersForRangeMarkers.end() ? found->second : nullptr;
}

void TracksView::setRangeMarkers(const std::vector<std::shared_ptr<LVHUDMediaTimelineRangeMarker>>& markers)
{
    // Markers that stay keep their layers and their places, and new ones go to the end: replacing
    // A, B with C, B gives B, C. `rangeMarkers` can therefore return another order than the one
    // set here.
    std::erase_if(_layersForRangeMarkers, [&](const auto& entry) {
        if (std::ranges::count(markers, entry.first))
            return false;
        entry.second->removeFromSuperlayer();
        return true;
    });
    for (const auto& marker : markers) {
        // Skips nulls, markers kept from before, and repeats within the list, whose first
        // occurrence has just been given a layer.
        if (!marker || layerForRangeMarker(*marker))
            continue;
        auto layer = std::make_shared<RZLayer>();
        layer->setBackgroundColor(DWColor::black().withAlpha(0.6));
        // A marker added while markers are hidden starts hidden, as `setShowsRangeMarkers` only
        // touches layers that exist when the flag changes.
        layer->setHidden(!_showsRangeMarkers);
        addMarkerLayer(layer);
        _layersForRangeMarkers.emplace_back(marker, layer);
    }
    setNeedsLayoutOfTracks();
}

void TracksView::addMarkerLayer(const std::shared_ptr<RZLayer>& layer)
{
    // Added on top, so above the previews. Without a container the layer is only remembered in
    // `_layersForRangeMarkers`.
    if (_trackPreviewsContainerLayer)
        _trackPreviewsContainerLayer->addSublayer(layer);
}

void TracksView::setShowsRangeMarkers(bool flag)
{
    if (flag == _showsRangeMarkers)
        return;
    _showsRangeMarkers = flag;
    for (const auto& [marker, layer] : _layersForRangeMarkers)
        layer->setHidden(!flag);
}

// Times and positions

double TracksView::positionForMediaTime(LVTime time, LVTime duration, LVTime offset, double width)
{
    // The 0 returned here lies outside the media window, whose start is at 12. A zero duration
    // would otherwise be a zero divisor.
    if (!isUsable(duration) || !isUsable(offset) || !isUsable(time) || duration.timeValue == 0)
        return 0;
    const LVTime distance = LVTimeDecrement(time, offset);
    // The subtraction can have an unusable result of its own, so it is checked as well.
    if (!isUsable(distance))
        return 0;
    // In 128 bits, which nanosecond scales need after a few seconds.
    const auto numerator = __int128(duration.timeScale) * distance.timeValue;
    // Cross-multiplying the scales leaves a single division, at the end. For 2.5 s as 5/2, a
    // duration of 10/1, no offset and a width of 224, this is 5 * 200 / 20 + 12 = 62.
    const auto denominator = __int128(distance.timeScale) * duration.timeValue;
    return double(numerator) * (width - 2 * margin) / double(denominator) + margin;
}

std::int64_t TracksView::suggestedTimeScaleForMediaDuration(LVTime duration, double width)
{
    double seconds = 0;
    if (!LVGetTimeInterval(&seconds, duration) || seconds == 0)
        return 600;
    // The points for each second are rounded up before doubling: 10 s across 200 usable points
    // gives 20, so a scale of 40. The absolute value gives a negative duration the same scale as a
    // positive one.
    const double scale = 2 * std::ceil((width - 2 * margin) / std::fabs(seconds));
    // A NaN would pass through the clamp, and converting it to an integer is undefined. A view
    // narrower than its margins gives a negative scale, raised to 1 here.
    return std::isnan(scale) ? 1 : std::int64_t(std::clamp(scale, 1.0, double(INT32_MAX)));
}

LVTime TracksView::mediaTimeForPosition(double position, LVTime duration, LVTime offset, double width)
{
    const std::int64_t scale = suggestedTimeScaleForMediaDuration(duration, width);
    double seconds = 0;
    // Stays zero, and so yields the offset, when the checks below fail.
    LVTime relative = LVMakeTime(0, duration.timeScale ? duration.timeScale : 1);
    // The inverse of the example above: position 62 gives 50 / 200 * 10 = 2.5 s, or 100/40.
    // Position 0 gives -0.6 s, so callers that need a time inside the window must clamp it.
    if (LVGetTimeInterval(&seconds, duration) && seconds != 0 && width > 2 * margin && std::isfinite(position))
        relative
            = LVMakeTimeScaled(LVMakeTimeWithTimeInterval((position - margin) / (width - 2 * margin) * seconds), scale);
    // Scaled once more because the sum with the offset may come out at another scale.
    return LVMakeTimeScaled(LVTimeIncrement(relative, offset), scale);
}

double TracksView::positionForMediaTime(LVTime time) const
{
    return positionForMediaTime(time, _mediaDuration, _mediaTimeOffset, bounds().width());
}

LVTime TracksView::mediaTimeForPosition(double position) const
{
    return mediaTimeForPosition(position, _mediaDuration, _mediaTimeOffset, bounds().width());
}

} // namespace lumavex
