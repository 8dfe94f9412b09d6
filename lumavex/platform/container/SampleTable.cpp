/*
 * Packs samples into four compressed sequences and puts them together again one at a time.
 * `SampleTable::append` splits each sample: offset with size and decode time with duration each go
 * to a `Progression`, while the presentation offset and the format with its sync bit each go to a
 * `Column`. A sequence begins as runs and turns once, for good, to a form with an entry per sample
 * when its runs are too short to pay. Look-ups carry a hint, the place of the last run found,
 * which makes reading in order cheap.
 */
#include <lumavex/platform/container/SampleTable.h>

#include <algorithm>
#include <utility>

namespace lumavex {
namespace {

/// A table turns to one entry per sample once it has this many runs and they take more room than that would.
/// So many changes take a table of kilobytes, which a small file that claims millions of samples doesn't have.
constexpr std::size_t fewestRunsForDense = 1024;

// Dereferencing gives a value, which the C++20 concept allows, though the iterator's older
// category can then be only that of an input iterator.
static_assert(std::random_access_iterator<SampleTable::Iterator>);

/// The run that holds entry `index`, in runs ordered by their first entry: the one at `hint` or the next,
/// else the one that a search finds, whose place `hint` becomes.
template <typename Run>
const Run& runHolding(const std::vector<Run>& runs, std::size_t index, std::size_t& hint)
{
    auto holds = [&](std::size_t run) {
        return run < runs.size() && runs[run].first <= index && (run + 1 == runs.size() || index < runs[run + 1].first);
    };
    // The second test also moves `hint` on by one, as reading in order needs at the end of a run.
    // With runs that begin at 0, 5 and 9 and `hint` at 0, index 6 is found by that step; index 9
    // takes the search, where `upper_bound` gives 3, and one less is run 2. The first run must
    // begin at or before `index`, or the subtraction wraps.
    if (!holds(hint) && !holds(++hint))
        hint = std::size_t(std::ranges::upper_bound(runs, index, {}, &Run::first) - runs.begin()) - 1;
    return runs[hint];
}

template <typename Item>
std::size_t capacityBytes(const std::vector<Item>& items)
{
    // Capacity, not size, so that room set aside for growth counts until it is given back.
    return items.capacity() * sizeof(Item);
}

} // namespace

void SampleTable::Progression::append(std::uint64_t value, std::uint32_t step)
{
    if (isDense())
        return appendDense(value, step);
    // A gap, an overlap or a new step starts a run. Offsets 100, 110 and 120 of size 10 share one;
    // 140 after them begins another.
    bool continues = !_runs.empty() && _runs.back().step == step && value == _last.value + _last.step;
    if (!continues)
        _runs.push_back({_count, value, step});
    ++_count;
    _last = {value, step};
    // The dense form can take two 32-bit words an entry, in `_ends` and `_lows`, so the runs are
    // weighed against that. With a `Run` of 24 bytes, it wins at more than one run to three
    // entries.
    if (_runs.size() >= fewestRunsForDense && _runs.size() * sizeof(Run) > 2 * _count * sizeof(std::uint32_t))
        becomeDense();
}

void SampleTable::Progression::appendDense(std::uint64_t value, std::uint32_t step)
{
    if (!_blocks.empty()) {
        // The subtraction is unsigned, so a value that falls below the block's wraps to a huge
        // distance and starts a new block too.
        if ((value - _blocks.back().value) >> 32 != 0)
            _blocks.push_back({_count, value});
        _lows.push_back(std::uint32_t(value));
    } else {
        // The new entry's distance from the first of its stretch, in 64 bits because `_ends` shows
        // it only modulo 2^32.
        std::uint64_t inStretch = _lastInStretch + _last.step;
        if (_count == 0 || value != _last.value + _last.step || inStretch >> 32 != 0) {
            _stretches.push_back({_count, value});
            inStretch = 0;
        }
        _lastInStretch = inStretch;
    }
    _ends.push_back(_ends.back() + step);
    ++_count;
    _last = {value, step};
    if (_blocks.empty() && _stretches.size() >= fewestRunsForDense
        && _stretches.size() * sizeof(Stretch) > _count * sizeof(std::uint32_t))
        keepLowBits();
}

void SampleTable::Progression::keepLowBits()
{
    std::vector<std::uint32_t> lows;
    lows.reserve(_ends.capacity());
    std::vector<Stretch> blocks;
    std::size_t hint = 0;
    for (std::size_t index = 0; index < _count; ++index) {
        // This still reads from the stretches, since `_blocks` stays empty until the loop is done.
        // Filling the members directly would make `denseValue` look in the unfinished blocks.
        std::uint64_t value = denseValue(index, hint);
        if (blocks.empty() || (value - blocks.back().value) >> 32 != 0)
            blocks.push_back({index, value});
        lows.push_back(std::uint32_t(value));
    }
    _lows = std::move(lows);
    _blocks = std::move(blocks);
    _stretches = {};
}

std::uint64_t SampleTable::Progression::denseValue(std::size_t index, std::size_t& hint) const
{
    if (!_blocks.empty()) {
        const Stretch& block = runHolding(_blocks, index, hint);
        // The inner subtraction wraps on purpose. For a block at 0xFFFFFFF0 and a low word of 0x10
        // it gives 0x20, and so the value 0x100000010.
        return block.value + std::uint32_t(_lows[index] - std::uint32_t(block.value));
    }
    const Stretch& stretch = runHolding(_stretches, index, hint);
    return stretch.value + std::uint32_t(_ends[index] - _ends[stretch.first]);
}

// Replays every entry through `appendDense`, which counts them afresh and restores `_last`. The 0
// put first in `_ends` makes `isDense()` true and is the sum before the first entry.
void SampleTable::Progression::becomeDense()
{
    std::vector<Run> runs = std::exchange(_runs, {});
    std::size_t count = std::exchange(_count, 0);
    _ends.reserve(count + count / 2 + 1);
    _ends.push_back(0);
    _last = {};
    for (std::size_t run = 0; run < runs.size(); ++run) {
        std::size_t last = run + 1 < runs.size() ? runs[run + 1].first : count;
        for (std::size_t index = runs[run].first; index < last; ++index)
            appendDense(runs[run].value + (index - runs[run].first) * runs[run].step, runs[run].step);
    }
}

// A run stores no length but reaches to the next one's first entry, so `setLastStep` can cut the
// last entry off a run just by adding another.
std::size_t SampleTable::Progression::runCount(std::size_t run) const
{
    return (run + 1 < _runs.size() ? _runs[run + 1].first : _count) - _runs[run].first;
}

void SampleTable::Progression::setLastStep(std::uint32_t step)
{
    if (_count == 0)
        return;
    // `_ends` has one item more than there are entries, so `_ends[_count - 1]` is the sum before
    // the last entry.
    if (isDense())
        _ends.back() = _ends[_count - 1] + step;
    else if (runCount(_runs.size() - 1) == 1)
        _runs.back().step = step;
    else
        _runs.push_back({_count - 1, _last.value, step});
    // The next `append` checks against this whether its value follows without a gap.
    _last.step = step;
}

SampleTable::Progression::Entry SampleTable::Progression::at(std::size_t index, std::size_t& hint) const
{
    if (!isDense()) {
        const Run& run = runHolding(_runs, index, hint);
        return {run.value + (index - run.first) * run.step, run.step};
    }
    return {denseValue(index, hint), std::uint32_t(_ends[index + 1] - _ends[index])};
}

std::size_t SampleTable::Progression::firstAfter(std::int64_t value) const
{
    auto isNotAfter = [&](std::uint64_t start) { return std::int64_t(start) <= value; };
    // How far past `start` the value lies, where it lies at or past it.
    auto distance = [&](std::uint64_t start) { return std::uint64_t(value) - start; };
    if (!isDense()) {
        auto later = std::ranges::partition_point(_runs, isNotAfter, &Run::value);
        if (later == _runs.begin())
            return 0;
        std::size_t run = std::size_t(later - _runs.begin()) - 1;
        std::uint64_t count = runCount(run);
        // For a run of 5 entries from 100 by 10, the value 125 gives 2 steps, so the answer is the
        // run's fourth entry, 130. For 200 it gives 10, which is cut to the run's end. With a step
        // of 0 all entries are equal, so the whole run is passed.
        std::uint64_t steps = _runs[run].step == 0 ? count : distance(_runs[run].value) / _runs[run].step;
        return _runs[run].first + (steps >= count ? count : steps + 1);
    }
    const std::vector<Stretch>& groups = _blocks.empty() ? _stretches : _blocks;
    auto later = std::ranges::partition_point(groups, isNotAfter, &Stretch::value);
    if (later == groups.begin())
        return 0;
    std::size_t low = later[-1].first;
    // Every probe lies in this group, so `denseValue` finds it at the hint without a search.
    std::size_t hint = std::size_t(later - groups.begin()) - 1;
    for (std::size_t high = later == groups.end() ? _count : later->first; low < high;) {
        std::size_t middle = low + (high - low) / 2;
        if (isNotAfter(denseValue(middle, hint)))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void SampleTable::Progression::shrinkToFit()
{
    _runs.shrink_to_fit();
    _ends.shrink_to_fit();
    _stretches.shrink_to_fit();
    _lows.shrink_to_fit();
    _blocks.shrink_to_fit();
}

std::size_t SampleTable::Progression::memoryUsed() const
{
    return capacityBytes(_runs) + capacityBytes(_ends) + capacityBytes(_stretches) + capacityBytes(_lows)
        + capacityBytes(_blocks);
}

template <typename Value>
void SampleTable::Column<Value>::append(Value value)
{
    // Counted first, so that the last run already covers the new value when the runs are unpacked
    // below.
    ++_count;
    if (_isDense)
        return _dense.push_back(value);
    if (!_runs.empty() && _runs.back().value == value)
        return;
    _runs.push_back({_count - 1, value});
    if (_runs.size() < fewestRunsForDense || _runs.size() * sizeof(Run) <= 2 * _count * sizeof(Value))
        return;
    _dense.reserve(_count + _count / 2);
    for (std::size_t run = 0; run < _runs.size(); ++run) {
        std::size_t last = run + 1 < _runs.size() ? _runs[run + 1].first : _count;
        _dense.insert(_dense.end(), last - _runs[run].first, _runs[run].value);
    }
    _runs = {};
    _isDense = true;
}

template <typename Value>
Value SampleTable::Column<Value>::at(std::size_t index, std::size_t& hint) const
{
    return _isDense ? _dense[index] : runHolding(_runs, index, hint).value;
}

template <typename Value>
void SampleTable::Column<Value>::shrinkToFit()
{
    _runs.shrink_to_fit();
    _dense.shrink_to_fit();
}

template <typename Value>
std::size_t SampleTable::Column<Value>::memoryUsed() const
{
    return capacityBytes(_runs) + capacityBytes(_dense);
}

SampleTable::SampleTable(std::span<const Sample> samples)
{
    for (const Sample& sample : samples)
        append(sample);
    shrinkToFit();
}

void SampleTable::append(const Sample& sample)
{
    // Must come before `_times.append`, while `last()` is still the previous sample, whose
    // duration is now final.
    if (_count > 0)
        _endBeforeLast = std::max(_endBeforeLast, _lastPresentationTime + _times.last().step);
    _bytes.append(sample.offset, sample.size);
    _times.append(std::uint64_t(sample.decodeTime), sample.duration);
    _presentationOffsets.append(sample.presentationOffset);
    // Format index 3 on a sync sample is stored as 7; `at` gets 3 back by the shift and the sync
    // bit from the remainder.
    _kinds.append(std::uint32_t(sample.formatIndex) << 1 | std::uint32_t(sample.isSync));
    _byteCount += sample.size;
    _leastPresentationOffset = std::min(_leastPresentationOffset, sample.presentationOffset);
    _lastPresentationTime = sample.presentationTime();
    ++_count;
}

// `presentationEnd` and the next `append` read the duration back from `_times`, so no other field
// needs an update.
void SampleTable::setLastDuration(std::uint32_t duration) { _times.setLastStep(duration); }

void SampleTable::shrinkToFit()
{
    _bytes.shrinkToFit();
    _times.shrinkToFit();
    _presentationOffsets.shrinkToFit();
    _kinds.shrinkToFit();
}

Sample SampleTable::at(std::size_t index, Hints& hints) const
{
    auto [offset, size] = _bytes.at(index, hints.bytes);
    auto [time, duration] = _times.at(index, hints.times);
    std::uint32_t kind = _kinds.at(index, hints.kinds);
    return {.offset = offset,
        .decodeTime = std::int64_t(time),
        .presentationOffset = _presentationOffsets.at(index, hints.presentationOffsets),
        .duration = duration,
        .size = size,
        .formatIndex = std::uint16_t(kind >> 1),
        .isSync = (kind & 1) != 0};
}

// Decode times must not fall from one sample to the next, as the binary search relies on their
// order.
std::size_t SampleTable::firstDecodedAfter(std::int64_t time) const { return _times.firstAfter(time); }

std::int64_t SampleTable::presentationEnd() const
{
    // With reordered pictures the last sample decoded need not be the last shown, hence the
    // maximum. `_endBeforeLast` starts at 0, so the result is never less.
    return _count == 0 ? 0 : std::max(_endBeforeLast, _lastPresentationTime + _times.last().step);
}

std::size_t SampleTable::memoryUsed() const
{
    return sizeof *this + _bytes.memoryUsed() + _times.memoryUsed() + _presentationOffsets.memoryUsed()
        + _kinds.memoryUsed();
}

} // namespace lumavex
