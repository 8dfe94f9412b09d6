/*
 * Reads the queue's settings from the library's defaults once, then replaces zeros and fits the
 * levels to each other.
 */
#include <lumavex/render/ImageQueueSettings.h>

#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/platform/base/ZKUserDefaults.h>

#include <algorithm>

namespace lumavex {

const ImageQueueSettings& ImageQueueSettings::shared()
{
    auto number
        = [](std::string_view key) { return ZKUserDefaults::libraryDefaults().objectForKey(key).to<std::uint32_t>(); };
    static const ImageQueueSettings settings = [&] {
        ImageQueueSettings read {number("lumavexRZImageQueueDepth"), number("lumavexRZImageQueueLowWaterLevel"),
            number("lumavexRZImageQueueHighWaterLevel")};
        LVDebugSettingGetKeyAsBOOL("layerRendererUsesLowQualityColor", &read.usesLowQualityColor, true);
        return read.completed();
    }();
    return settings;
}

ImageQueueSettings ImageQueueSettings::completed() const
{
    constexpr std::uint32_t usualDepth = 16, leastDepth = 4, usualLowWaterLevel = 3;
    ImageQueueSettings result;
    result.usesLowQualityColor = usesLowQualityColor;
    // A depth of 0 becomes 16, and one of 2 becomes 4.
    result.depth = depth ? std::max(depth, leastDepth) : usualDepth;
    result.lowWaterLevel = lowWaterLevel ? lowWaterLevel : usualLowWaterLevel;
    result.highWaterLevel = highWaterLevel ? std::min(highWaterLevel, result.depth) : result.depth / 2;
    // Keeps room for at least one frame between the levels. With a depth of 4 and no levels given,
    // low is 3 and high starts as 4 / 2 = 2, so it is raised to 4. The sum is made in 64 bits so
    // that the largest low level doesn't wrap to 0.
    if (result.highWaterLevel <= result.lowWaterLevel)
        result.highWaterLevel = saturatingCast<std::uint32_t>(std::uint64_t(result.lowWaterLevel) + 1);
    return result;
}

} // namespace lumavex
