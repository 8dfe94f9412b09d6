/*
 * Keeps the clock of one stretch of playing, and how far each part is ready, under one mutex.
 * Waiting threads wake when the origin is set, when a part leaves `unready`, or on a stop request.
 * The mutex isn't recursive, so methods that use others here call them before locking.
 */
#include <lumavex/platform/playback/Performance.h>

#include <algorithm>

namespace lumavex {

Performance::Performance(std::shared_ptr<const Composition> movie, const Course& course, bool showsEveryFrame)
    : movie(std::move(movie))
    , course(course)
    , showsEveryFrame(showsEveryFrame)
    , isRemote(
          std::ranges::any_of(this->movie->sources(), [](const auto& source) { return source && source->isRemote(); }))
{
}

std::optional<HostTime> Performance::origin() const
{
    std::scoped_lock lock(_mutex);
    return _origin;
}

void Performance::setOrigin(HostTime origin)
{
    std::scoped_lock lock(_mutex);
    _origin = origin;
    _changed.notify_all();
}

// Moves the origin so that `seconds` have elapsed now: at 5.0 with a limit of 4.2, second 0
// becomes 4.2 s ago.
void Performance::holdAt(double seconds)
{
    if (HostTime now = currentHostTime(); elapsed(now) > std::max(seconds, 0.0))
        setOrigin(now - hostTicksFromSeconds(seconds));
}

double Performance::elapsed(HostTime now) const
{
    return secondsFromHostTicks(now - std::min(now, origin().value_or(now)));
}

bool Performance::waitUntil(double seconds, const std::stop_token& stop) const
{
    constexpr double longestNap = 3600;
    std::unique_lock lock(_mutex);
    while (_changed.wait(lock, stop, [this] { return _origin.has_value(); }) && !stop.stop_requested()) {
        HostTime origin = *_origin;
        // Signed, since the origin may lie ahead: with it 0.5 s away, waiting for second 2 leaves
        // 2.5 s.
        double remaining = seconds - double(std::int64_t(currentHostTime() - origin)) / hostTicksPerSecond;
        if (remaining <= 0)
            return true;
        // A moved origin ends the nap early, and the loop works out the remainder afresh.
        _changed.wait_for(lock, stop, std::chrono::duration<double>(std::min(remaining, longestNap)),
            [&] { return _origin != origin; });
    }
    return false;
}

double Performance::readyUntil(Part part) const
{
    std::scoped_lock lock(_mutex);
    return _readyUntil[std::size_t(part)];
}

void Performance::setReadyUntil(Part part, double seconds)
{
    std::scoped_lock lock(_mutex);
    double& ready = _readyUntil[std::size_t(part)];
    // Only leaving `unready` wakes anyone, as waitForFirstPicture waits for nothing more.
    if (std::exchange(ready, std::max(ready, seconds)) == unready)
        _changed.notify_all();
}

void Performance::restartPicture()
{
    // With the clock running, the new job counts as ready up to now, so that the time before it
    // doesn't pass for starvation.
    double ready = origin() ? elapsed() : unready;
    std::scoped_lock lock(_mutex);
    _readyUntil[std::size_t(Part::Picture)] = ready;
}

bool Performance::waitForFirstPicture(const std::stop_token& stop) const
{
    std::unique_lock lock(_mutex);
    return _changed.wait(lock, stop, [this] { return _readyUntil[std::size_t(Part::Picture)] != unready; })
        && !stop.stop_requested();
}

} // namespace lumavex
