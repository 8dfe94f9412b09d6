/*
 * Finds samples by presentation time, each query walking a fresh cursor from a seek point. Samples
 * arrive in decode order, which for video can differ from presentation order, so the frame queries
 * read a bounded way past the time in question before they settle on a result. No state is kept
 * between calls.
 */
#include <lumavex/platform/container/Media.h>

namespace lumavex {

Media::Media(Tetrakind type, std::int32_t timescale, std::vector<Storage> storage)
    : _type(type)
    , _timescale(timescale)
    , _storage(std::move(storage))
{
}

std::optional<TLTimeRange> Media::frameAt(TLTime mediaTime) const
{
    std::int64_t target = mediaTime.ticks(_timescale, TLTimeRounding::Down);
    std::optional<Sample> shown;
    std::optional<std::int64_t> following;
    // Video passes over 16 later samples and stops at the 17th, since a sample decoded after a
    // later one may still be presented earlier. Other types stop at the first.
    int laterAllowed = _type == kTLMediaType_Video ? deepestReordering : 0;

    auto reader = cursor();
    reader->seek(mediaTime);
    while (auto sample = reader->next()) {
        std::int64_t start = sample->presentationTime();
        if (start > target) {
            following = std::min(start, following.value_or(start));
            if (laterAllowed-- == 0)
                break;
        } else if (!shown || start >= shown->presentationTime()) {
            shown = sample;
        }
    }
    reader.reset();
    // With nothing at or before the target, the earliest later sample stands in: asking again at
    // its own start makes it count as shown.
    if (!shown)
        return following ? frameAt(time(*following)) : std::nullopt;
    TLTime end = following ? time(*following) : std::max(time(shown->presentationEnd()), duration());
    return TLTimeRange::between(time(shown->presentationTime()), end);
}

std::optional<TLTime> Media::syncTimeAtOrBefore(TLTime mediaTime) const
{
    std::optional<TLTime> found;
    auto reader = cursor();
    reader->seek(mediaTime);
    while (auto sample = reader->next()) {
        TLTime start = time(sample->presentationTime());
        // A later match replaces an earlier one. The walk ends at a sync sample presented after
        // `mediaTime`, or at another sample decoded after it.
        if (sample->isSync && start <= mediaTime)
            found = start;
        else if (sample->isSync || time(sample->decodeTime) > mediaTime)
            break;
    }
    return found;
}

std::optional<TLTime> Media::syncTimeAfter(TLTime mediaTime) const
{
    auto reader = cursor();
    reader->seek(mediaTime);
    while (auto sample = reader->next()) {
        if (TLTime start = time(sample->presentationTime()); sample->isSync && start > mediaTime)
            return start;
    }
    return std::nullopt;
}

Media::Frames Media::wholeFramesIn(TLTimeRange range) const
{
    // Times that fall between ticks: a sample starts at or after the range's start, and before its end.
    const std::int64_t first = range.start.ticks(_timescale, TLTimeRounding::Up);
    const std::int64_t end = range.end().ticks(_timescale, TLTimeRounding::Up);
    std::vector<std::int64_t> starts;
    int laterAllowed = _type == kTLMediaType_Video ? deepestReordering : 0;
    auto reader = cursor();
    reader->seek(range.start);
    while (auto sample = reader->next()) {
        if (std::int64_t start = sample->presentationTime(); start >= end) {
            if (laterAllowed-- == 0)
                break;
        } else if (start >= first) {
            starts.push_back(start);
        }
    }
    std::ranges::sort(starts);
    // The first of them may have been shortened to begin with the range, and the last may go on past it.
    if (starts.size() < 3)
        return {};
    // Starts of 0, 10, 20 and 30 give 2 frames, those at 10 and 20, lasting 30 - 10 = 20.
    return {std::int64_t(starts.size()) - 2, time(starts.back() - starts[1])};
}

} // namespace lumavex
