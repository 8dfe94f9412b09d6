#pragma once

#include <iterator>
#include <ranges>

namespace lumavex {

// For sets and maps that are ordered by time, in which an entry stays in force until the next.

/// The entry in force at `time`, or else the first.
template <class Entries, class Time>
[[nodiscard]] auto firstNeededAt(Entries& entries, const Time& time)
{
    auto later = entries.upper_bound(time);
    return later == entries.begin() ? later : std::prev(later);
}

/// The entry in force at `time`, or else the end.
template <class Entries, class Time>
[[nodiscard]] auto inForceAt(Entries& entries, const Time& time)
{
    auto later = entries.upper_bound(time);
    return later == entries.begin() ? entries.end() : std::prev(later);
}

/// From `first` through the last entry that isn't after `max`; empty when `first` is beyond that.
template <class Entries, class Iterator, class Time>
[[nodiscard]] std::ranges::subrange<Iterator> entriesThrough(Entries& entries, Iterator first, const Time& max)
{
    auto end = entries.upper_bound(max);
    bool isEmpty = first == entries.end() || (end != entries.end() && !entries.value_comp()(*first, *end));
    return {first, isEmpty ? first : end};
}

} // namespace lumavex
