/*
 * Keeps frames sorted by due time, next to the one on show. insertImage sorts a frame in, imageAt
 * only looks, and advanceTo moves the due frame out of the waiting ones and on show, dropping
 * those it overtook. One mutex guards both. Images that are let go are gathered in a Releases,
 * whose destructor makes their callbacks once the lock is gone.
 */
#include <lumavex/platform/compositor/RZImageQueue.h>

#include <algorithm>
#include <sys/sdt.h>

namespace lumavex {

void RZImageQueue::fireDropProbe(Fate fate)
{
    // Traces show 0 for Shown, 1 for Overtaken and 2 for Flushed, so reordering Fate would change
    // what they mean.
    const auto reason = std::uint8_t(fate);
    DTRACE_PROBE1(Vantrel, RZQueue_Drop, reason);
}

/// Makes the callbacks when it goes. Declared before a lock, it does so after that is released.
class RZImageQueue::Releases {
public:
    ~Releases()
    {
        for (const auto& [image, fate] : _images) {
            if (image.didRelease)
                image.didRelease(fate);
        }
        if (observer)
            observer();
    }

    // The exchange leaves an empty image behind, so a callback can't be made twice, and `_shown`
    // then shows nothing.
    void add(Image& image, Fate fate) { _images.emplace_back(std::exchange(image, {}), fate); }

    std::function<void()> observer;

private:
    std::vector<std::pair<Image, Fate>> _images;
};

RZImageQueue::RZImageQueue(unsigned capacity, PixelTransfer::Quality colorQuality)
    : _capacity(capacity)
    , _colorQuality(colorQuality)
{
}

RZImageQueue::~RZImageQueue() { invalidate(); }

bool RZImageQueue::insertImage(Image image)
{
    Releases releases;
    const std::scoped_lock lock(_mutex);
    // A refused image goes without a call to its didRelease, so the caller has to act on false.
    if (!_isValid || !image.buffer || _waiting.size() >= _capacity)
        return false;
    // Of equal times the newest goes last: a second 20 put into 10, 20, 30 lands before 30, and
    // dropOvertaken then prefers it.
    const auto place = std::ranges::upper_bound(_waiting, image.time, {}, &Image::time);
    if (place == _waiting.begin())
        releases.observer = _observer;
    _waiting.insert(place, std::move(image));
    return true;
}

void RZImageQueue::dropOvertaken(HostTime time, Releases& releases)
{
    // The latest due image stays in front: at 25, of 10, 20 and 30 only 10 goes.
    for (; _waiting.size() > 1 && _waiting[1].time <= time; _waiting.pop_front())
        releases.add(_waiting.front(), Fate::Overtaken);
}

unsigned RZImageQueue::collect(HostTime now)
{
    Releases releases;
    const std::scoped_lock lock(_mutex);
    dropOvertaken(now, releases);
    return _capacity - unsigned(_waiting.size());
}

void RZImageQueue::flush()
{
    Releases releases;
    const std::scoped_lock lock(_mutex);
    // Survivors go back in their old order, so the queue stays sorted. Their flag is used up, so a
    // second flush takes them.
    for (Image& image : std::exchange(_waiting, {})) {
        // The empty image that a clear leaves is no frame to flush: without it, the picture that was taken
        // down would come back, or stay on for good if no other frame follows.
        if (!image.buffer || std::exchange(image.survivesFlush, false))
            _waiting.push_back(std::move(image));
        else
            releases.add(image, Fate::Flushed);
    }
}

void RZImageQueue::clear()
{
    Releases releases;
    const std::scoped_lock lock(_mutex);
    if (_isValid)
        takeDownEverything(releases);
}

void RZImageQueue::invalidate()
{
    Releases releases;
    const std::scoped_lock lock(_mutex);
    if (std::exchange(_isValid, false))
        takeDownEverything(releases);
}

void RZImageQueue::takeDownEverything(Releases& releases)
{
    releases.add(_shown, Fate::Shown);
    for (Image& image : _waiting)
        releases.add(image, Fate::Flushed);
    // An image without a buffer, due at once, takes the picture off the screen.
    _waiting.assign(1, {});
    releases.observer = _observer;
}

RZImageQueue::Image RZImageQueue::imageAt(HostTime time) const
{
    const std::scoped_lock lock(_mutex);
    const auto later = std::ranges::upper_bound(_waiting, time, {}, &Image::time);
    // The last of the due images, or the one on show when none is due: the same that advanceTo
    // would choose.
    const Image& due = later == _waiting.begin() ? _shown : *std::prev(later);
    return {due.buffer, due.time, due.isOpaque};
}

void RZImageQueue::advanceTo(HostTime time)
{
    Releases releases;
    const std::scoped_lock lock(_mutex);
    dropOvertaken(time, releases);
    if (_waiting.empty() || _waiting.front().time > time)
        return;
    releases.add(_shown, Fate::Shown);
    _shown = std::move(_waiting.front());
    _waiting.pop_front();
}

HostTime RZImageQueue::nextChangeTime() const
{
    const std::scoped_lock lock(_mutex);
    return _waiting.empty() ? noHostTime : _waiting.front().time;
}

void RZImageQueue::setObserver(std::function<void()> observer)
{
    const std::scoped_lock lock(_mutex);
    // The old observer ends up in the parameter, which outlives the lock, so its captures aren't
    // destroyed under it.
    _observer.swap(observer);
}

} // namespace lumavex
