#include <services/server/ChapterWatch.h>

#include <lumavex/platform/base/HostClock.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

ChapterWatch::ChapterWatch(std::function<void()> didChange, std::function<void()> recheck)
    : _didChange(std::move(didChange))
    , _timer(DispatchQueue::main(), std::move(recheck))
{
}

void ChapterWatch::update(const std::vector<TLTime>& starts, TLTime now, double rate, bool announces)
{
    // Starts are in movie order; -1 is before the first chapter.
    auto passed = std::ranges::upper_bound(starts, now);
    std::ptrdiff_t index = passed - starts.begin() - 1;
    if (std::exchange(_index, index).value_or(index) != index && announces)
        _didChange();

    std::optional<TLTime> next;
    if (rate > 0 && passed != starts.end())
        next = *passed;
    else if (rate < 0 && index >= 0 && starts[std::size_t(index)] > kTLTimeZero)
        next = starts[std::size_t(index)] - TLTimeMake(1, 1'000'000'000);
    if (!next || !std::isfinite(rate)) {
        _timer.cancel();
        return;
    }
    // A little late rather than early, so that the start has been passed when it fires.
    constexpr double margin = 0.002;
    _timer.schedule(hostTimeAfter(std::abs((*next - now).seconds() / rate) + margin));
}

} // namespace lumavex
