#pragma once

#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/media/TLTime.h>

#include <vector>

namespace lumavex {

/// Tells when playing takes a movie into another chapter. It sleeps until the next chapter start
/// that the rate leads to, so a paused movie costs nothing. It belongs to the main thread.
class ChapterWatch {
public:
    /// Both are called on the main thread: `didChange` when the chapter has changed, and `recheck` when
    /// a chapter start is due, to call `update` again.
    ChapterWatch(std::function<void()> didChange, std::function<void()> recheck);

    /// After the chapters, the time or the rate changed, and when a chapter start is due. The first
    /// time, and when it isn't to announce a change, it only learns the chapter.
    void update(const std::vector<TLTime>& starts, TLTime now, double rate, bool announces = true);

private:
    std::function<void()> _didChange;
    DispatchTimer _timer;
    std::optional<std::ptrdiff_t> _index;
};

} // namespace lumavex
