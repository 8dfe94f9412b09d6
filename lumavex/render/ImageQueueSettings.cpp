#include <lumavex/render/ImageQueueSettings.h>

#include <lumavex/platform/base/ZKUserDefaults.h>

#include <algorithm>

namespace lumavex {

const ImageQueueSettings& ImageQueueSettings::shared()
{
    auto read
        = [](std::string_view key) { return ZKUserDefaults::libraryDefaults().objectForKey(key).to<std::uint32_t>(); };
    static const ImageQueueSettings settings = ImageQueueSettings {read("lumavexRZImageQueueDepth"),
        read("lumavexRZImageQueueLowWaterLevel"), read("lumavexRZImageQueueHighWaterLevel")}
                                                   .completed();
    return settings;
}

ImageQueueSettings ImageQueueSettings::completed() const
{
    constexpr std::uint32_t usualDepth = 16, leastDepth = 4, usualLowWaterLevel = 3;
    ImageQueueSettings result;
    result.depth = depth ? std::max(depth, leastDepth) : usualDepth;
    result.lowWaterLevel = lowWaterLevel ? lowWaterLevel : usualLowWaterLevel;
    result.highWaterLevel = highWaterLevel ? std::min(highWaterLevel, result.depth) : result.depth / 2;
    if (result.highWaterLevel <= result.lowWaterLevel)
        result.highWaterLevel = saturatingCast<std::uint32_t>(std::uint64_t(result.lowWaterLevel) + 1);
    return result;
}

} // namespace lumavex
