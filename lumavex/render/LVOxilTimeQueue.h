#pragma once

#include <lumavex/platform/media/TLTime.h>

#include <map>
#include <string>

namespace lumavex {

/// Media times in rising order, each with flags. Equal times stay in the order of their arrival.
/// An empty queue answers the invalid time and no flags. A value; its owner does the locking.
class LVOxilTimeQueue {
public:
    struct Entry {
        TLTime time;
        std::uint32_t flags = 0;
    };

    [[nodiscard]] std::size_t count() const { return _entries.size(); }
    /// Ignores an invalid time.
    void enqueueOxilTime(TLTime time, std::uint32_t flags);

    [[nodiscard]] TLTime smallestOxilTime() const;
    [[nodiscard]] TLTime greatestOxilTime() const;
    /// Of the first entry at that time, or 0.
    [[nodiscard]] std::uint32_t flagsForOxilTime(TLTime time) const;

    Entry dequeueSmallestOxilTime();
    Entry dequeueGreatestOxilTime();

    /// Keeps the last entry that isn't after that time.
    void removeSmallerOxilTimes(TLTime time);
    void removeGreaterOxilTimes(TLTime time);
    void removeAllOxilTimes() { _entries.clear(); }

    [[nodiscard]] std::string description() const;

private:
    using Entries = std::multimap<TLTime, std::uint32_t>;

    Entry take(Entries::const_iterator position);

    Entries _entries;
};

} // namespace lumavex
