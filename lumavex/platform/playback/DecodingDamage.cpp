/*
 * Keeps a sorted list of undecodable stretches in the innermost collector of the calling thread. A
 * new collector takes the place of the current one and puts it back when destroyed, so nested ones
 * have to end in reverse order.
 */
#include <lumavex/platform/playback/DecodingDamage.h>

#include <algorithm>

namespace lumavex {
namespace {

thread_local DecodingDamage::Collector* currentCollector = nullptr;

} // namespace

DecodingDamage::Collector::Collector()
    : _outer(std::exchange(currentCollector, this))
{
}

DecodingDamage::Collector::~Collector() { currentCollector = _outer; }

void DecodingDamage::report(const Media& media, TLTimeRange range)
{
    Collector* collector = currentCollector;
    if (!collector || !range.start.isNumeric())
        return;
    if (!range.duration.isNumeric() || range.duration < kTLTimeZero)
        range.duration = kTLTimeZero;
    auto& stretches = collector->_stretches;
    stretches.push_back({&media, range});
    // Pictures come in another order than their samples, and their times are rounded, so stretches
    // that nearly meet do meet.
    std::ranges::sort(stretches, [](const Stretch& one, const Stretch& other) {
        // std::less orders pointers to unrelated objects, for which a plain < promises nothing.
        return std::less<const Media*>()(one.media, other.media)
            || (one.media == other.media && one.range.start < other.range.start);
    });
    // The newest stretch sets the tolerance: one of 0.04 s that starts at 1.07 s joins one that
    // ends at 1.04 s, as 1.07 <= 1.08.
    const TLTime slack = range.duration;
    std::vector<Stretch> joined;
    for (const Stretch& stretch : stretches) {
        Stretch* last = joined.empty() ? nullptr : &joined.back();
        if (last && last->media == stretch.media && stretch.range.start <= last->range.end() + slack)
            last->range = TLTimeRange::between(last->range.start, std::max(last->range.end(), stretch.range.end()));
        else
            joined.push_back(stretch);
    }
    stretches = std::move(joined);
}

} // namespace lumavex
