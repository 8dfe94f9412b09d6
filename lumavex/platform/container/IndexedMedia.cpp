/*
 * Serves samples from a complete table, along with figures worked out from it. A cursor walks the
 * table in decode order: a seek picks the sync sample to start from, each step makes one sample
 * current, and its bytes are then read from the storage that the sample names. Cursors keep their
 * own position, hints and error, so several can share one media. Frame rate, data rate, reordering
 * and loaded ranges come from the table and the sources without decoding anything.
 */
#include <lumavex/platform/container/IndexedMedia.h>

#include <lumavex/platform/base/ByteWriter.h>

#include <algorithm>
#include <array>
#include <span>

namespace lumavex {

class IndexedMedia::Cursor final : public SampleCursor {
public:
    // The base class holds the media by shared pointer, which keeps the table referred to here
    // alive. The media must itself be owned by a shared pointer, or shared_from_this throws.
    explicit Cursor(const IndexedMedia& media)
        : SampleCursor(media.shared_from_this())
        , _samples(media._samples)
    {
    }

    void seek(TLTime mediaTime) override
    {
        _error = nullptr;
        // From the candidate on, everything is presented after the target. With a target of 100
        // and a least offset of -20, the candidate is the first sample decoded after 120, which
        // can't be presented before 101.
        std::int64_t target = mediaTime.ticks(_media->timescale(), TLTimeRounding::Down);
        // No sample before this one is presented later than `target`.
        std::size_t candidate = _samples.firstDecodedAfter(target - _samples.leastPresentationOffset());
        // Walks back to a sync sample that is presented by the target, since decoding can only
        // start at one. If there is none, reading starts at the first sample.
        while (candidate > 0) {
            Sample sample = _samples.at(--candidate, _hints);
            if (sample.isSync && sample.presentationTime() <= target)
                break;
        }
        _next = candidate;
    }

    std::optional<Sample> next() override
    {
        // A failed read ends the sequence until the next seek clears the error.
        if (_error || _next == _samples.size())
            return std::nullopt;
        return _current = _samples.at(_next++, _hints);
    }

    // Reads the sample that `next` returned last, so `next` must have succeeded first.
    std::optional<Data> data() override
    {
        return _media->storage()[_current.formatIndex].source->read({_current.offset, _current.size}, &_error);
    }

private:
    const SampleTable& _samples;
    SampleTable::Hints _hints;
    std::size_t _next = 0;
    Sample _current;
};

IndexedMedia::IndexedMedia(Tetrakind type, std::int32_t timescale, std::vector<Storage> storage, SampleTable samples)
    : Media(type, timescale, std::move(storage))
    , _samples(std::move(samples))
{
}

MediaRef IndexedMedia::inMemory(
    TLFormatDescriptionRef format, std::int32_t timescale, const std::vector<MemorySample>& samples)
{
    ByteWriter bytes;
    SampleTable index;
    std::int64_t time = 0;
    for (const auto& [data, duration] : samples) {
        // The offset is the number of bytes written so far, so the entry must be added before its
        // data. Samples of 10 and 4 bytes lasting 600 and 300 get offsets 0 and 10 and times 0 and
        // 600.
        index.append(
            {.offset = bytes.size(), .decodeTime = time, .duration = duration, .size = std::uint32_t(data.size())});
        bytes.bytes(data.bytes());
        time += duration;
    }
    std::vector<Storage> storage {{format, ByteSource::withData(bytes.take())}};
    return std::make_shared<IndexedMedia>(format->mediaType, timescale, std::move(storage), std::move(index));
}

double IndexedMedia::perSecond(double amount) const
{
    if (_samples.empty())
        return 0;
    Sample first = _samples.front();
    Sample last = _samples.back();
    // Includes the last sample's duration: 30 samples of 20 ticks at a time scale of 600 span 600
    // ticks, which gives 30 per second. The start of the first sample doesn't matter.
    std::int64_t ticks = last.decodeTime + last.duration - first.decodeTime;
    return ticks > 0 ? amount * timescale() / double(ticks) : 0;
}

double IndexedMedia::nominalFrameRate() const { return perSecond(double(_samples.size())); }

double IndexedMedia::bytesPerSecond() const { return perSecond(double(_samples.byteCount())); }

int IndexedMedia::reorderDepth() const
{
    // Several threads may ask at once; one does the work and the others wait for it.
    std::call_once(_reorderDepthFound, [this] {
        if (type() != kTLMediaType_Video)
            return;
        // Only the last few decoded can be presented after the next sample: no codec reorders deeper.
        std::array<std::int64_t, deepestReordering> recent {};
        SampleTable::Hints hints;
        for (std::size_t index = 0; index < _samples.size() && _reorderDepth < deepestReordering; ++index) {
            std::int64_t shown = _samples.at(index, hints).presentationTime();
            // Until the ring is full, only its first `index` slots hold times. Their order is
            // irrelevant, as they are only counted. Presentation times 0, 4, 2, 1, 3 give a depth
            // of 2, because 4 and 2 were decoded before 1.
            auto earlier = std::span(recent).first(std::min(index, recent.size()));
            _reorderDepth
                = std::max(_reorderDepth, int(std::ranges::count_if(earlier, [&](auto time) { return time > shown; })));
            recent[index % recent.size()] = shown;
        }
    });
    return _reorderDepth;
}

std::vector<TLTimeRange> IndexedMedia::loadedRanges() const
{
    std::vector<std::vector<ByteRange>> loaded;
    bool isWhole = true;
    for (const auto& [format, source] : storage()) {
        // Kept in the order of the storage, so that a sample's format index finds its source's
        // ranges.
        loaded.push_back(source->loadedRanges());
        isWhole = isWhole && source->size() && source->isLoaded({0, *source->size()});
    }
    if (isWhole)
        return {{kTLTimeZero, duration()}};

    auto isLoaded = [&](const Sample& sample) {
        // One range must hold the whole sample; a sample that is only partly loaded doesn't count.
        return std::ranges::any_of(loaded[sample.formatIndex], [&](ByteRange range) {
            return range.offset <= sample.offset && sample.offset + sample.size <= range.end();
        });
    };
    std::vector<TLTimeRange> ranges;
    // Each pass turns one run of loaded samples into a range. If only the second and third of five
    // samples are loaded, each 100 ticks long, the result is 100 to 300.
    for (auto first = _samples.begin(); (first = std::find_if(first, _samples.end(), isLoaded)) != _samples.end();) {
        auto last = std::find_if_not(first, _samples.end(), isLoaded);
        ranges.push_back(TLTimeRange::between(
            time(first->decodeTime), last == _samples.end() ? duration() : time(last->decodeTime)));
        first = last;
    }
    return ranges;
}

std::unique_ptr<SampleCursor> IndexedMedia::cursor() const { return std::make_unique<Cursor>(*this); }

} // namespace lumavex
