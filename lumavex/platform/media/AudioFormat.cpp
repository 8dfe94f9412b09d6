/*
 * Builds, serializes, counts and names channel layouts. The byte form is three words, for tag,
 * bitmap and description count, followed by the descriptions; `fromBytes` and `bytes` must keep
 * the same order of fields, and both pass each word through `reordered`. The tag decides whether
 * the channels are counted from the bitmap, the descriptions or the tag itself.
 */
#include <lumavex/platform/media/AudioFormat.h>

#include <lumavex/platform/base/ByteReader.h>
#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/Format.h>

#include <bit>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace lumavex {
namespace {

// Swapping twice restores the value, so this serves reading and writing alike.
std::uint32_t reordered(std::uint32_t bigEndian, AudioChannelLayout::ByteOrder order)
{
    bool swaps = order == AudioChannelLayout::ByteOrder::Host && std::endian::native == std::endian::little;
    return swaps ? __builtin_bswap32(bigEndian) : bigEndian;
}

} // namespace

AudioChannelLayout AudioChannelLayout::standard(std::uint32_t channelCount)
{
    if (channelCount == 1 || channelCount == 2)
        return {channelCount == 1 ? mono : stereo};
    constexpr std::uint32_t discrete = 147 << 16;
    AVChannelLayout usual {};
    av_channel_layout_default(&usual, int(channelCount));
    // The bitmap has 32 bits, so a layout with higher speakers, or one without named speakers,
    // becomes a discrete tag.
    if (usual.order == AV_CHANNEL_ORDER_NATIVE && usual.u.mask <= UINT32_MAX)
        return {useBitmap, std::uint32_t(usual.u.mask)};
    return {discrete | (channelCount & 0xFFFF)};
}

std::optional<AudioChannelLayout> AudioChannelLayout::fromBytes(Bytes bytes, ByteOrder order)
{
    // Five words of four bytes: label, flags and three coordinates.
    constexpr std::size_t descriptionSize = 20;
    ByteReader in(bytes);
    auto word = [&] { return reordered(in.u32(), order); };
    // Braces evaluate from left to right, so the tag is read before the bitmap.
    AudioChannelLayout layout {word(), word()};
    std::uint32_t count = word();
    // Dividing can't overflow, whatever the count, and bounds what is allocated: 47 bytes left
    // allow 2 descriptions, so a count of 3 fails.
    if (in.failed() || count > in.remaining() / descriptionSize)
        return std::nullopt;
    while (count-- > 0) {
        auto& description = layout.mChannelDescriptions.emplace_back(AudioChannelDescription {word(), word()});
        for (float& coordinate : description.mCoordinates)
            coordinate = std::bit_cast<float>(word());
    }
    return layout;
}

Data AudioChannelLayout::bytes(ByteOrder order) const
{
    ByteWriter out;
    auto word = [&](std::uint32_t value) { out.u32(reordered(value, order)); };
    word(mChannelLayoutTag);
    word(mChannelBitmap);
    word(std::uint32_t(mChannelDescriptions.size()));
    for (const auto& description : mChannelDescriptions) {
        word(description.mChannelLabel);
        word(description.mChannelFlags);
        for (float coordinate : description.mCoordinates)
            word(std::bit_cast<std::uint32_t>(coordinate));
    }
    return out.take();
}

std::uint32_t AudioChannelLayout::channelCount() const
{
    if (mChannelLayoutTag == useDescriptions)
        return std::uint32_t(mChannelDescriptions.size());
    // `stereo` is 101 << 16 | 2, so its low half gives 2.
    return mChannelLayoutTag == useBitmap ? std::popcount(mChannelBitmap) : mChannelLayoutTag & 0xFFFF;
}

std::string AudioChannelLayout::name() const
{
    std::uint32_t count = channelCount();
    if (count == 1 || count == 2)
        return count == 1 ? "Mono" : "Stereo";
    // The low-frequency channel is counted apart: six bits with that one among them give "5.1".
    if (mChannelLayoutTag == useBitmap && (mChannelBitmap & AV_CH_LOW_FREQUENCY))
        return formatString("%u.1", count - 1);
    return formatString("%u channels", count);
}

} // namespace lumavex
