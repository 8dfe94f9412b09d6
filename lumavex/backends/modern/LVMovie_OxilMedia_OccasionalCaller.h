#pragma once

#include <lumavex/backends/modern/LVMovie_OxilMedia_TimelyCaller.h>
#include <lumavex/core/LVTime.h>

namespace lumavex {

/// Calls a block on a queue whenever playback passes one of some times, in either direction.
class LVMovie_OxilMedia_OccasionalCaller final : public LVMovie_OxilMedia_TimelyCaller {
public:
    /// Raises ZKInternalInconsistencyException without an item, a time or a block.
    [[nodiscard]] static std::shared_ptr<LVMovie_OxilMedia_OccasionalCaller> initWithOxilPlaybackItem(
        std::shared_ptr<OxilPlaybackItem> playbackItem, const std::vector<LVTime>& times,
        const std::shared_ptr<DispatchQueue>& queue, std::function<void()> block);

private:
    using LVMovie_OxilMedia_TimelyCaller::LVMovie_OxilMedia_TimelyCaller;

    void _timerDidFire(const TLTimebase& timebase) override;
    void _handleTimeDiscontinuity(const TLTimebase& timebase) override { _resetNextFireTime(timebase); }
    void _effectiveRateChanged(const TLTimebase& timebase) override;
    void _resetNextFireTime(const TLTimebase& timebase);

    /// Both are strict, and invalid when there is no such time.
    [[nodiscard]] TLTime _nextFiringTimeAfterTime(TLTime time) const;
    [[nodiscard]] TLTime _previousFiringTimeBeforeTime(TLTime time) const;

    /// In rising order.
    std::vector<TLTime> _times;
    std::function<void()> _block;
    /// The rate for which the timer was last set.
    double _currentRate = 0;
};

} // namespace lumavex
