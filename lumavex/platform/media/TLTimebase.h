#pragma once

#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/media/TLTime.h>

namespace lumavex {

/// Posted through the default centre, with the timebase as sender, on the thread that changed it.
inline constexpr std::string_view kTLTimebaseNotification_EffectiveRateChanged = "TLTimebaseEffectiveRateChanged";
inline constexpr std::string_view kTLTimebaseNotification_TimeJumped = "TLTimebaseTimeJumped";

/// A movie's clock: a time that moves against the host clock at some rate. It starts at zero and
/// stopped. Any thread may use it.
class TLTimebase final : public ZKObject {
public:
    explicit TLTimebase(std::shared_ptr<const HostClock> clock = HostClock::system());

    [[nodiscard]] const HostClock& clock() const { return *_clock; }
    [[nodiscard]] double rate() const;
    [[nodiscard]] TLTime time() const { return timeAt(_clock->now()); }
    [[nodiscard]] TLTime timeAt(HostTime hostTime) const;
    /// When it shows, or showed, that time if it goes on as it is; nothing while it is stopped.
    [[nodiscard]] std::optional<HostTime> hostTimeOf(TLTime time) const;

    void setRate(double rate);
    void setTime(TLTime time);
    /// From now on it is the clock that shows `time` at `hostTime` and moves at `rate`.
    void setRateAndAnchorTime(double rate, TLTime time, HostTime hostTime);
    /// Moves it slightly without a notification, to keep it in step with another clock.
    void nudge(TLTime time, HostTime hostTime);

private:
    struct Anchor {
        TLTime time = kTLTimeZero;
        HostTime hostTime = 0;
        double rate = 0;

        [[nodiscard]] TLTime timeAt(HostTime when) const;
    };

    [[nodiscard]] Anchor anchor() const;
    void change(std::optional<double> rate, std::optional<TLTime> time, HostTime hostTime);

    const std::shared_ptr<const HostClock> _clock;
    mutable std::mutex _mutex;
    Anchor _anchor;
};

/// Calls a handler on a queue when a running timebase reaches a time, from either direction, however
/// its rate and time change meanwhile. Any thread may use it; destroying it cancels it.
class TLTimebaseTimer {
public:
    TLTimebaseTimer(
        std::shared_ptr<TLTimebase> timebase, std::shared_ptr<DispatchQueue> queue, DispatchQueue::Work handler);
    ~TLTimebaseTimer();

    /// It fires once for each time that is set; an invalid time disarms it.
    void setNextFireTime(TLTime time);

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace lumavex
