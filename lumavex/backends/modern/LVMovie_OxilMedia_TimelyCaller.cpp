/*
 * Ties a timer and two notifications to the current timebase of a playback item and passes their
 * events to the subclass on one queue. After start(), a change of timebase queues
 * attachToCurrentTimebase(), which replaces the whole attachment and then reports a jump, so that
 * the subclass sets the new timer. _mutex guards _itemObservation and _attachment, and run() lets
 * go of it before it calls the subclass.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia_TimelyCaller.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/oxil/OxilPlaybackItem.h>

namespace lumavex {

using TimelyCaller = LVMovie_OxilMedia_TimelyCaller;

TimelyCaller::LVMovie_OxilMedia_TimelyCaller(
    std::shared_ptr<OxilPlaybackItem> playbackItem, const std::shared_ptr<DispatchQueue>& queue)
    : _playbackItem(std::move(playbackItem))
    , _timerQueue(queue ? queue : DispatchQueue::main())
{
    require(_playbackItem != nullptr, "playbackItem");
}

LVMovie_OxilMedia_TimelyCaller::~LVMovie_OxilMedia_TimelyCaller()
{
    if (_itemObservation) {
        logLine(
            "A LVMovie_OxilMedia time observer token object was released without first being invalidated and removed from the LVMovie_OxilMedia");
    }
}

void TimelyCaller::require(bool condition, std::string_view parameter)
{
    if (!condition)
        throw ZKException(
            ZKInternalInconsistencyException, formatString("Invalid parameter not satisfying: %@", parameter));
}

void TimelyCaller::start()
{
    std::scoped_lock lock(_mutex);
    _itemObservation = ZKNotificationCenter::defaultCenter().addObserver(
        kOxilPlaybackItemNotification_TimebaseChanged, _playbackItem, weakly(this, &TimelyCaller::_timebaseDidChange));
    // The timebase the item already has needs a first attachment too. It is asked for after the
    // observation is in place, so a change in between isn't missed.
    _timebaseDidChange();
}

void TimelyCaller::invalidate()
{
    std::scoped_lock lock(_mutex);
    // This also marks the object as invalidated: an attachment still waiting on the queue sees it
    // unset and makes no new timer.
    _itemObservation.reset();
    _attachment.reset();
}

void TimelyCaller::setNextFireTime(TLTime time)
{
    std::scoped_lock lock(_mutex);
    // Without an attachment the time is dropped; the next one asks the subclass afresh.
    if (_attachment)
        _attachment->timer.setNextFireTime(time);
}

void TimelyCaller::_timebaseDidChange() { _timerQueue->async(weakly(this, &TimelyCaller::attachToCurrentTimebase)); }

void TimelyCaller::attachToCurrentTimebase()
{
    auto timebase = _playbackItem->timebase();
    {
        std::scoped_lock lock(_mutex);
        _attachment.reset();
        if (!_itemObservation || !timebase)
            return;
        // NOLINTNEXTLINE(modernize-make-unique): the timer can't be moved, so the attachment is built in place
        _attachment.reset(new Attachment {timebase,
            {timebase, _timerQueue, weakly(this, [](TimelyCaller& self) { self.run(&TimelyCaller::_timerDidFire); })},
            observe(kTLTimebaseNotification_TimeJumped, *timebase, &TimelyCaller::_handleTimeDiscontinuity),
            observe(kTLTimebaseNotification_EffectiveRateChanged, *timebase, &TimelyCaller::_effectiveRateChanged)});
    }
    // This stands outside the block above because run() locks _mutex itself, and a std::mutex
    // can't be locked twice by one thread.
    run(&TimelyCaller::_handleTimeDiscontinuity);
}

Subscription TimelyCaller::observe(std::string_view name, const TLTimebase& timebase, Step step)
{
    auto work = weakly(this, [step](TimelyCaller& self) { self.run(step); });
    // The handler may run on whichever thread posts, so it only queues the step.
    return ZKNotificationCenter::defaultCenter().addObserver(
        name, &timebase, [queue = _timerQueue, work](const ZKNotification&) { queue->async(work); });
}

void TimelyCaller::run(Step step)
{
    std::unique_lock lock(_mutex);
    // The copy keeps the timebase alive through the step, even if invalidate() drops the
    // attachment meanwhile. The lock must be gone by then, since a step may call
    // setNextFireTime(), which takes it.
    auto timebase = _attachment ? _attachment->timebase : nullptr;
    lock.unlock();
    if (timebase)
        (this->*step)(*timebase);
}

} // namespace lumavex
