#pragma once

#include <lumavex/platform/container/Sample.h>

#include <compare>
#include <cstddef>
#include <iterator>
#include <vector>

namespace lumavex {

/// A media's samples in decode order, kept the way a movie file's tables keep them: samples that follow
/// one another with the same size, duration, description, sync-ness and presentation offset take the
/// room of one, so a table of millions of like samples costs a few bytes. A field that changes from
/// sample to sample costs about four bytes a sample. Any sample is found by its number, and the first
/// one decoded after a time by a binary search.
///
/// Built by appending on one thread; once built, any thread may read it.
class SampleTable {
public:
    /// Gives samples by value, since none of them is stored as a `Sample`.
    class Iterator;

    SampleTable() = default;
    explicit SampleTable(std::span<const Sample> samples);

    void append(const Sample& sample);
    /// The last sample lasts `duration` instead. Those appended after it keep their own decode times.
    void setLastDuration(std::uint32_t duration);
    /// Gives back the room that growing set aside.
    void shrinkToFit();

    [[nodiscard]] std::size_t size() const { return _count; }
    [[nodiscard]] bool empty() const { return _count == 0; }
    /// Where the last look-up found each field, so that the next one, at the same place or just after,
    /// needs no search.
    struct Hints {
        std::size_t bytes = 0;
        std::size_t times = 0;
        std::size_t presentationOffsets = 0;
        std::size_t kinds = 0;
    };

    /// `index` must be below `size()`.
    [[nodiscard]] Sample operator[](std::size_t index) const
    {
        Hints hints;
        return at(index, hints);
    }
    /// The same, quicker when read in order.
    [[nodiscard]] Sample at(std::size_t index, Hints& hints) const;
    [[nodiscard]] Sample front() const { return (*this)[0]; }
    [[nodiscard]] Sample back() const { return (*this)[_count - 1]; }
    [[nodiscard]] Iterator begin() const;
    [[nodiscard]] Iterator end() const;

    /// The number of the first sample whose decode time is later than `time`, or `size()`.
    [[nodiscard]] std::size_t firstDecodedAfter(std::int64_t time) const;

    /// The sum of the samples' sizes.
    [[nodiscard]] std::uint64_t byteCount() const { return _byteCount; }
    /// The least presentation offset, and never more than 0.
    [[nodiscard]] std::int32_t leastPresentationOffset() const { return _leastPresentationOffset; }
    /// The latest that any sample's presentation ends; 0 without samples.
    [[nodiscard]] std::int64_t presentationEnd() const;
    /// What the table itself takes, in bytes.
    [[nodiscard]] std::size_t memoryUsed() const;

private:
    /// Values that each follow the one before by its step, such as offsets and sizes or decode times and
    /// durations: runs of equal steps with no gap, or where those are short, one step per sample.
    class Progression {
    public:
        struct Entry {
            std::uint64_t value = 0;
            std::uint32_t step = 0;
        };

        void append(std::uint64_t value, std::uint32_t step);
        void setLastStep(std::uint32_t step);
        [[nodiscard]] Entry last() const { return _last; }
        [[nodiscard]] Entry at(std::size_t index, std::size_t& hint) const;
        /// The first entry whose value, taken as signed, is greater than `value`; values must not fall.
        [[nodiscard]] std::size_t firstAfter(std::int64_t value) const;
        void shrinkToFit();
        [[nodiscard]] std::size_t memoryUsed() const;

    private:
        struct Run {
            std::size_t first = 0;
            std::uint64_t value = 0;
            std::uint32_t step = 0;
        };
        /// Samples with no gap between them, whose value is the stretch's and the steps since its first.
        struct Stretch {
            std::size_t first = 0;
            std::uint64_t value = 0;
        };

        [[nodiscard]] bool isDense() const { return !_ends.empty(); }
        void appendDense(std::uint64_t value, std::uint32_t step);
        void becomeDense();
        void keepLowBits();
        [[nodiscard]] std::uint64_t denseValue(std::size_t index, std::size_t& hint) const;
        [[nodiscard]] std::size_t runCount(std::size_t run) const;

        std::size_t _count = 0;
        std::vector<Run> _runs;
        /// Once dense: the sum of the steps before each entry and after the last, modulo 2^32. A stretch is
        /// cut before its steps add up to 2^32, so that the differences are exact within it.
        std::vector<std::uint32_t> _ends;
        std::vector<Stretch> _stretches;
        /// Where stretches are short, as when each chunk holds one sample, the low 32 bits of each value
        /// instead, and blocks in place of the stretches. A block's values all lie within 2^32 above its own.
        std::vector<std::uint32_t> _lows;
        std::vector<Stretch> _blocks;
        Entry _last;
        std::uint64_t _lastInStretch = 0;
    };

    /// Runs of equal values, or where those are short, one value per sample.
    template <typename Value>
    class Column {
    public:
        void append(Value value);
        [[nodiscard]] Value at(std::size_t index, std::size_t& hint) const;
        void shrinkToFit();
        [[nodiscard]] std::size_t memoryUsed() const;

    private:
        struct Run {
            std::size_t first = 0;
            Value value {};
        };

        std::size_t _count = 0;
        std::vector<Run> _runs;
        std::vector<Value> _dense;
        bool _isDense = false;
    };

    std::size_t _count = 0;
    Progression _bytes;
    Progression _times;
    Column<std::int32_t> _presentationOffsets;
    /// A sample's format index shifted left by one, with whether it is a sync sample in the lowest bit.
    Column<std::uint32_t> _kinds;
    std::uint64_t _byteCount = 0;
    std::int32_t _leastPresentationOffset = 0;
    /// Of all the samples but the last, whose duration may still change.
    std::int64_t _endBeforeLast = 0;
    std::int64_t _lastPresentationTime = 0;
};

class SampleTable::Iterator {
public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = Sample;
    using difference_type = std::ptrdiff_t;
    using reference = Sample;

    /// Holds a sample for `->`.
    struct Pointer {
        Sample sample;
        const Sample* operator->() const { return &sample; }
    };

    Iterator() = default;
    Iterator(const SampleTable* table, std::size_t index)
        : _table(table)
        , _index(index)
    {
    }

    [[nodiscard]] std::size_t index() const { return _index; }

    Sample operator*() const { return _table->at(_index, _hints); }
    Pointer operator->() const { return {**this}; }
    Sample operator[](difference_type offset) const { return _table->at(_index + offset, _hints); }

    Iterator& operator++()
    {
        ++_index;
        return *this;
    }
    Iterator operator++(int) { return {_table, _index++}; }
    Iterator& operator--()
    {
        --_index;
        return *this;
    }
    Iterator operator--(int) { return {_table, _index--}; }
    Iterator& operator+=(difference_type offset)
    {
        _index += offset;
        return *this;
    }
    Iterator& operator-=(difference_type offset)
    {
        _index -= offset;
        return *this;
    }
    friend Iterator operator+(Iterator it, difference_type offset) { return it += offset; }
    friend Iterator operator+(difference_type offset, Iterator it) { return it += offset; }
    friend Iterator operator-(Iterator it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(const Iterator& a, const Iterator& b)
    {
        return difference_type(a._index) - difference_type(b._index);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a._index == b._index; }
    friend std::strong_ordering operator<=>(const Iterator& a, const Iterator& b) { return a._index <=> b._index; }

private:
    const SampleTable* _table = nullptr;
    std::size_t _index = 0;
    mutable Hints _hints;
};

inline SampleTable::Iterator SampleTable::begin() const { return {this, 0}; }
inline SampleTable::Iterator SampleTable::end() const { return {this, _count}; }

} // namespace lumavex
