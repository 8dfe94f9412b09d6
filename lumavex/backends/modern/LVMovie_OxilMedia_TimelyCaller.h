#pragma once

#include <lumavex/platform/media/TLTimebase.h>

namespace lumavex {

class OxilPlaybackItem;

/// The base of time observers. It keeps a timer on a playback item's timebase, whichever that is, and
/// tells its subclass when the timer fires and when the timebase jumps or changes its rate.
class LVMovie_OxilMedia_TimelyCaller : public ZKObject {
public:
    using ZKObject::observe;
    /// Complains in the log unless it was invalidated.
    ~LVMovie_OxilMedia_TimelyCaller() override;

    [[nodiscard]] const std::shared_ptr<OxilPlaybackItem>& playbackItem() const { return _playbackItem; }
    /// Any thread may call it, and it doesn't wait. Only a call that has begun on the queue runs on.
    void invalidate();

protected:
    /// A null queue is the main one. Raises ZKInternalInconsistencyException without an item.
    LVMovie_OxilMedia_TimelyCaller(
        std::shared_ptr<OxilPlaybackItem> playbackItem, const std::shared_ptr<DispatchQueue>& queue);
    /// To be called once the object is whole and has an owner.
    void start();
    static void require(bool condition, std::string_view parameter);

    /// An invalid time disarms the timer.
    void setNextFireTime(TLTime time);

    // These are called on the queue.
    virtual void _timerDidFire(const TLTimebase& timebase) = 0;
    virtual void _handleTimeDiscontinuity(const TLTimebase& timebase) = 0;
    virtual void _effectiveRateChanged(const TLTimebase& timebase) = 0;

private:
    using Step = void (LVMovie_OxilMedia_TimelyCaller::*)(const TLTimebase&);

    /// What hangs on one timebase.
    struct Attachment {
        std::shared_ptr<TLTimebase> timebase;
        TLTimebaseTimer timer;
        Subscription jumps;
        Subscription rateChanges;
    };

    void _timebaseDidChange();
    void attachToCurrentTimebase();
    [[nodiscard]] Subscription observe(std::string_view name, const TLTimebase& timebase, Step step);
    void run(Step step);

    const std::shared_ptr<OxilPlaybackItem> _playbackItem;
    const std::shared_ptr<DispatchQueue> _timerQueue;
    std::mutex _mutex;
    /// Unset before the start and after invalidation.
    Subscription _itemObservation;
    std::unique_ptr<Attachment> _attachment;
};

} // namespace lumavex
