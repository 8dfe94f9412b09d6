/*
 * Sorts the presentation times and deals them out in decode order as decode times, all moved
 * earlier by one shared delay.
 */
#include <lumavex/platform/container/Sample.h>

#include <lumavex/platform/base/Numbers.h>

#include <algorithm>
#include <vector>

namespace lumavex {

void deriveDecodeTimes(std::span<Sample> samples)
{
    std::vector<std::int64_t> slots(samples.size());
    std::ranges::transform(samples, slots.begin(), &Sample::presentationTime);
    std::ranges::sort(slots);
    // Equal times are pushed apart so that decode times strictly rise: 5, 5, 6 becomes 5, 6, 7.
    for (std::size_t i = 1; i < slots.size(); ++i)
        slots[i] = std::max(slots[i], slots[i - 1] + 1);

    // Every sample is decoded this long before its slot, so that none is presented before it is decoded.
    std::int64_t delay = 0;
    // Presentation times 0, 3, 1, 2 get slots 0 to 3, a delay of 1 and decode times -1 to 2.
    for (std::size_t i = 0; i < samples.size(); ++i)
        delay = std::max(delay, slots[i] - samples[i].presentationTime());

    for (std::size_t i = 0; i < samples.size(); ++i) {
        Sample& sample = samples[i];
        // Must precede the new decode time, which presentationTime() reads.
        sample.presentationOffset = saturatingCast<std::int32_t>(sample.presentationTime() - (slots[i] - delay));
        sample.decodeTime = slots[i] - delay;
        if (i + 1 < samples.size())
            sample.duration = saturatingCast<std::uint32_t>(slots[i + 1] - slots[i]);
    }
}

} // namespace lumavex
