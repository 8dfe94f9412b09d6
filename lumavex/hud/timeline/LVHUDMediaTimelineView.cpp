/*
 * Puts a tracks view inside a scalable timeline and passes times, selection and tracks through to
 * it. Duration and offset are also stored here, since the zoom is worked out from them. Zoom has
 * no field of its own: it is the frame width divided by the duration, so setting it resizes the
 * frame, and rescalePointsPerSecond renews the limits when duration, offset or superview changes.
 * Changes that start in the tracks view are relayed to this view's observers, while a flag mutes
 * the relay during the setters that announce the change themselves.
 */
#include <lumavex/hud/timeline/LVHUDMediaTimelineView.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/compositor/Autoresizing.h>
#include <lumavex/platform/ui/ZKClipView.h>

#include <cmath>

namespace lumavex {
namespace {

using Timeline = LVHUDMediaTimelineView;

constexpr double mostPointsPerSecond = 81;
// The setters of exactly these six properties go through guarded. A key added here needs a guarded
// setter as well, or its observers would hear of one change twice.
constexpr std::string_view relayedKeys[] = {"selectionStart", "selectionEnd", "minimumSelectionDuration",
    "maximumSelectionDuration", "selectionDetents", "currentMediaTime"};

// Gives nothing for a time that has no length in seconds and also for zero, because the callers
// divide by the result.
std::optional<double> secondsOf(LVTime time)
{
    double seconds = 0;
    return LVGetTimeInterval(&seconds, time) && seconds != 0 ? std::optional(seconds) : std::nullopt;
}

} // namespace

Timeline::LVHUDMediaTimelineView(const DWRect& frame)
    : ZKView(frame)
    , _tracksView(std::make_shared<LVHUDMediaTimelineTracksView>(DWRect(0, 0, frame.width(), frame.height())))
{
    // Zooming resizes this view alone; the flexible mask is what makes the tracks view follow.
    _tracksView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(_tracksView);
    relayTracksViewChanges();
}

Timeline::~LVHUDMediaTimelineView()
{
    // The tracks are shared and can outlive this view, so their pointers back to it have to be
    // cleared.
    for (const auto& track : _tracksView->timelineTracks())
        track->setTimelineView(nullptr);
    _tracksViewObservations.clear();
}

const KeyTable& Timeline::keyTable() const
{
    // Built once and shared by all timelines, with the table of ZKView as its parent. Keys listed
    // without a setter can be read and observed here but not written.
    static const KeyTable table(&ZKView::keyTable(),
        {
            key("mediaDuration", &Timeline::mediaDuration, &Timeline::setMediaDuration),
            key("mediaTimeOffset", &Timeline::mediaTimeOffset, &Timeline::setMediaTimeOffset),
            key("selectionStart", &Timeline::selectionStart, &Timeline::setSelectionStart),
            key("selectionEnd", &Timeline::selectionEnd, &Timeline::setSelectionEnd),
            key("minimumSelectionDuration", &Timeline::minimumSelectionDuration,
                &Timeline::setMinimumSelectionDuration),
            key("maximumSelectionDuration", &Timeline::maximumSelectionDuration,
                &Timeline::setMaximumSelectionDuration),
            key("selectionDetents", &Timeline::selectionDetents),
            key("currentMediaTime", &Timeline::currentMediaTime, &Timeline::setCurrentMediaTime),
            key("pointsPerSecond", &Timeline::pointsPerSecond, &Timeline::setPointsPerSecond),
            key("minimumPointsPerSecond", &Timeline::minimumPointsPerSecond),
            key("maximumPointsPerSecond", &Timeline::maximumPointsPerSecond),
            key("canChangePointsPerSecond", &Timeline::canChangePointsPerSecond),
        });
    return table;
}

/// A change that the user makes in the tracks view reaches this view's observers once; one made through a setter
/// here is announced by the setter.
void Timeline::relayTracksViewChanges()
{
    for (std::string_view key : relayedKeys) {
        _tracksViewObservations.push_back(
            _tracksView->observe(key, {.prior = true}, [this, key = std::string(key)](const KeyChange& change) {
                // One flag silences all six keys, not just the one whose setter is running.
                if (_mutatingTracksViewTimes)
                    return;
                // Each change arrives twice, before and after it happens, and the pair becomes a
                // matching will and did call here.
                if (change.isPrior)
                    willChangeValueForKey(key);
                else
                    didChangeValueForKey(key);
            }));
    }
}

// Runs a change of the tracks view with the relay muted. It puts back the earlier value instead of
// false, so a setter called from within another does not unmute the outer one, and it does so on
// an exception too.
template <class Change>
void Timeline::guarded(const Change& change)
{
    const bool wasMutating = std::exchange(_mutatingTracksViewTimes, true);
    try {
        change();
    } catch (...) {
        _mutatingTracksViewTimes = wasMutating;
        throw;
    }
    _mutatingTracksViewTimes = wasMutating;
}

void Timeline::setMediaDuration(LVTime duration)
{
    if (LVTimeCompare(duration, _mediaDuration) == 0)
        return;
    ChangingKey change(*this, "mediaDuration");
    // Stored before rescaling, which reads this field to work out the new limits.
    _mediaDuration = duration;
    // Not guarded: if the tracks view adjusts its selection to the new duration, the relay still
    // tells observers about it.
    _tracksView->setMediaDuration(duration);
    rescalePointsPerSecond();
}

void Timeline::setMediaTimeOffset(LVTime offset)
{
    if (LVTimeCompare(offset, _mediaTimeOffset) == 0)
        return;
    ChangingKey change(*this, "mediaTimeOffset");
    _mediaTimeOffset = offset;
    _tracksView->setMediaTimeOffset(offset);
    rescalePointsPerSecond();
}

void Timeline::setSelectionStart(LVTime time)
{
    ChangingKey change(*this, "selectionStart");
    guarded([&] { _tracksView->setSelectionStart(time); });
}

void Timeline::setSelectionEnd(LVTime time)
{
    ChangingKey change(*this, "selectionEnd");
    guarded([&] { _tracksView->setSelectionEnd(time); });
}

void Timeline::setMinimumSelectionDuration(LVTime duration)
{
    ChangingKey change(*this, "minimumSelectionDuration");
    guarded([&] { _tracksView->setMinimumSelectionDuration(duration); });
}

void Timeline::setMaximumSelectionDuration(LVTime duration)
{
    ChangingKey change(*this, "maximumSelectionDuration");
    guarded([&] { _tracksView->setMaximumSelectionDuration(duration); });
}

void Timeline::setSelectionDetents(std::vector<LVTime> detents)
{
    ChangingKey change(*this, "selectionDetents");
    guarded([&] { _tracksView->setSelectionDetents(std::move(detents)); });
}

void Timeline::setCurrentMediaTime(LVTime time)
{
    ChangingKey change(*this, "currentMediaTime");
    guarded([&] { _tracksView->setCurrentMediaTime(time); });
}

// Tracks

void Timeline::insertObjectInTimelineTracksAtIndex(
    const std::shared_ptr<LVHUDMediaTimelineTrack>& track, std::size_t index)
{
    if (!track)
        throw ZKException(ZKInvalidArgumentException, "A timeline takes no null track");
    // Comes before the test for another owner, so a track that is already here is left alone
    // whatever the index.
    if (track->timelineView() == this)
        return;
    if (track->timelineView()) {
        throw ZKException(ZKInvalidArgumentException,
            "LVHUDMediaTimelineView insertObjectInTimelineTracksAtIndex - A timeline track cannot be added to a "
            "timeline view when it has already been added to a different timeline view");
    }
    // The tracks view checks the index before it changes anything, and only then is the track ours.
    _tracksView->insertObjectInTimelineTracksAtIndex(track, index);
    track->setTimelineView(this);
}

void Timeline::removeObjectFromTimelineTracksAtIndex(std::size_t index)
{
    if (index >= _tracksView->countForTimelineTracks())
        throw ZKException(ZKRangeException, "No track is at that index");
    // A copy of the pointer, not a reference into the list, so the track is still alive for the
    // last line after the tracks view has let go of it.
    const auto track = _tracksView->timelineTracks()[index];
    _tracksView->removeObjectFromTimelineTracksAtIndex(index);
    track->setTimelineView(nullptr);
}

// Zooming

double Timeline::pointsPerSecond() const
{
    const auto seconds = secondsOf(_mediaDuration);
    // 810 points for 10 seconds give 81. Without a usable duration the answer is 0.
    return seconds ? frame().width() / *seconds : 0;
}

// Short media can need more than 81 points per second just to fill the width: 5 seconds in 600
// points need 120. The maximum then rises to the minimum, and canChangePointsPerSecond turns
// false.
double Timeline::maximumPointsPerSecond() const
{
    return std::isnan(_minimumPointsPerSecond) ? mostPointsPerSecond
                                               : std::max(_minimumPointsPerSecond, mostPointsPerSecond);
}

bool Timeline::canChangePointsPerSecond() const
{
    return _hasEnclosingScrollView && maximumPointsPerSecond() > _minimumPointsPerSecond;
}

void Timeline::setPointsPerSecond(double pointsPerSecond)
{
    if (!_hasEnclosingScrollView) {
        throw ZKException(ZKInternalInconsistencyException,
            "LVHUDMediaTimelineView setPointsPerSecond - Can only be called when view is inside of a scroll view.");
    }
    // NaN counts as a request for the minimum. With 20 seconds in 600 points the minimum is 30, so
    // 10 becomes 30 and 200 becomes 81.
    double value
        = std::isnan(pointsPerSecond) ? _minimumPointsPerSecond : std::max(pointsPerSecond, _minimumPointsPerSecond);
    value = std::min(value, maximumPointsPerSecond());
    // At the present zoom nothing is resized or announced, and the pin keeps its state.
    if (value == this->pointsPerSecond())
        return;
    ChangingKey change(*this, "pointsPerSecond");
    const auto seconds = secondsOf(_mediaDuration);
    if (value == _minimumPointsPerSecond || !seconds) {
        // Takes the superview's width itself instead of multiplying back, so the fit is exact. The
        // pin makes later rescaling follow the superview.
        setFrameSize({superview() ? superview()->bounds().width() : 0, frame().height()});
        _pinAtMinimumPointsPerSecond = true;
    } else {
        // Rounded up to whole points, so the zoom read back can be slightly higher: 81 for 10.01
        // seconds gives 811 points, or about 81.02.
        setFrameSize({std::ceil(value * *seconds), frame().height()});
        _pinAtMinimumPointsPerSecond = false;
    }
}

void Timeline::rescalePointsPerSecond()
{
    // The maximum and canChangePointsPerSecond are computed from the minimum, so all three are
    // announced around its change.
    willChangeValueForKey("canChangePointsPerSecond");
    willChangeValueForKey("maximumPointsPerSecond");
    willChangeValueForKey("minimumPointsPerSecond");
    const auto seconds = secondsOf(_mediaDuration);
    const double width = superview() ? superview()->bounds().width() : 0;
    _minimumPointsPerSecond = seconds ? width / *seconds : 0;
    // A pinned timeline goes to the new minimum. Otherwise pointsPerSecond() already uses the new
    // duration, so the width is kept if the limits allow: 810 points set for 10 seconds stay 810
    // for 20, now at 40.5.
    if (_hasEnclosingScrollView)
        setPointsPerSecond(_pinAtMinimumPointsPerSecond ? _minimumPointsPerSecond : pointsPerSecond());
    didChangeValueForKey("minimumPointsPerSecond");
    didChangeValueForKey("maximumPointsPerSecond");
    didChangeValueForKey("canChangePointsPerSecond");
}

void Timeline::viewWillMoveToSuperview(ZKView* newSuperview)
{
    // Here superview() is still the old parent. Its observation and flag must go now, because
    // viewDidMoveToSuperview returns early when there is no new parent.
    if (superview()) {
        _superviewFrameObservation.reset();
        _hasEnclosingScrollView = false;
    }
    ZKView::viewWillMoveToSuperview(newSuperview);
}

void Timeline::viewDidMoveToSuperview()
{
    ZKView::viewDidMoveToSuperview();
    auto* parent = superview();
    if (!parent)
        return;
    _superviewFrameObservation = ZKNotificationCenter::defaultCenter().addObserver(ZKViewFrameDidChangeNotification,
        static_cast<const ZKObject*>(parent), [this](const ZKNotification&) { rescalePointsPerSecond(); });
    // Just a clip view as the direct parent counts as being inside a scroll view. The flag is set
    // before rescaling, which resizes the timeline only when it is true.
    _hasEnclosingScrollView = dynamic_cast<ZKClipView*>(parent) != nullptr;
    rescalePointsPerSecond();
}

} // namespace lumavex
