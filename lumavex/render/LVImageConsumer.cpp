/*
 * Settles what a producer should send when its consumers ask for different things.
 * LVGetResolvedImageConsumerAttributes answers the easy cases at once; otherwise it walks
 * `mergers`, gathers the values given for each key and hands them to that key's function. Those
 * functions share no state and work on the gathered values alone.
 */
#include <lumavex/render/LVImageConsumer.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumavex {
namespace {

struct Dimensions {
    std::uint64_t width;
    std::uint64_t height;

    static std::optional<Dimensions> from(const Dictionary& entry)
    {
        double width = std::abs(entry[LVImageConsumerTargetDimensionsWidthKey].doubleValue());
        double height = std::abs(entry[LVImageConsumerTargetDimensionsHeightKey].doubleValue());
        // NaN fails the comparisons and is refused like zero. The upper bound leaves room for
        // rounding up, so each side still fits in 32 bits.
        auto isUsable = [](double length) { return length > 0 && length < UINT32_MAX - 1; };
        if (!isUsable(width) || !isUsable(height))
            return std::nullopt;
        return Dimensions {std::uint64_t(std::ceil(width)), std::uint64_t(std::ceil(height))};
    }

    bool fits32Bits() const { return width <= UINT32_MAX && height <= UINT32_MAX; }
    std::uint64_t area() const { return width * height; }
};

Value commonColorSpace(const Array& spaces)
{
    return std::ranges::count(spaces, spaces.front()) == std::ssize(spaces) ? spaces.front() : Value();
}

Value allDisplays(const Array& masks)
{
    // The result is the union of the bits: masks 1 and 4 give 5.
    std::uint32_t all = 0;
    for (const Value& mask : masks)
        all |= std::uint32_t(mask.integerValue());
    return all;
}

Value longestLatency(const Array& latencies)
{
    // Starting from 0 makes a negative latency count as none, and fmax passes over NaN.
    double longest = 0;
    for (const Value& latency : latencies)
        longest = std::fmax(longest, latency.doubleValue());
    return longest;
}

/// A size of which every wish is a whole fraction scales best, unless it is far larger than any of them.
Value bestDimensions(const Array& entries)
{
    Dimensions common {1, 1};
    Dimensions largest {0, 0};
    for (const Value& entry : entries) {
        auto size = Dimensions::from(entry.dictionaryValue());
        if (!size)
            continue;
        // Factors of at most 32 bits keep the multiple within 64. Once a side outgrows that,
        // `common` is left alone and loses to `largest` below.
        if (common.fits32Bits())
            common = {std::lcm(common.width, size->width), std::lcm(common.height, size->height)};
        largest = {std::max(largest.width, size->width), std::max(largest.height, size->height)};
    }
    if (largest.area() == 0)
        return {};
    // The common size may have at most twice the largest area. 640x480 with 1280x720 gives
    // 1280x1440, exactly twice, and is taken; 1280x720 with 1920x1080 gives 3840x2160, four times,
    // so 1920x1080 wins. The subtraction can't wrap, as `common` is a multiple of each size, and
    // doubling the area instead could overflow.
    Dimensions best = common.fits32Bits() && common.area() - largest.area() <= largest.area() ? common : largest;
    return Dictionary {
        {LVImageConsumerTargetDimensionsWidthKey, best.width}, {LVImageConsumerTargetDimensionsHeightKey, best.height}};
}

Value commonPixelBufferAttributes(const Array& wishes)
{
    return PXPixelBufferCreateResolvedAttributesDictionary(Value(wishes).to<std::vector<Dictionary>>());
}

/// How the values that several consumers give for a key become one. There is at least one value.
constexpr std::pair<std::string_view, Value (*)(const Array&)> mergers[] = {
    {LVImageConsumerOutputColorSpaceKey, commonColorSpace},
    {LVImageConsumerOpenGLDisplayMaskKey, allDisplays},
    {LVImageConsumerLatencyKey, longestLatency},
    {LVImageConsumerTargetDimensionsKey, bestDimensions},
    {LVImageConsumerPixelBufferAttributesKey, commonPixelBufferAttributes},
};

} // namespace

const KeyTable& LVImageConsumer::keyTable() const
{
    // Allocated and never deleted, so the table stays valid during static destruction.
    static const auto& table
        = *new KeyTable(&ZKObject::keyTable(), {key(preferredAttributesKey, &LVImageConsumer::preferredAttributes)});
    return table;
}

std::optional<Dictionary> LVGetResolvedImageConsumerAttributes(const std::vector<Dictionary>& wishes)
{
    if (wishes.empty())
        return std::nullopt;
    // Returning the dictionary whole also keeps keys without a merger, such as the frequency,
    // which the merge below drops.
    if (std::ranges::count(wishes, wishes.front()) == std::ssize(wishes))
        return wishes.front();

    Dictionary resolved;
    for (auto [key, merge] : mergers) {
        Array values;
        for (const Dictionary& wish : wishes) {
            // A consumer that doesn't mention a key has no vote on it.
            if (wish.contains(key))
                values.push_back(wish[key]);
        }
        if (!values.empty())
            resolved.set(key, merge(values));
    }
    return resolved;
}

} // namespace lumavex
