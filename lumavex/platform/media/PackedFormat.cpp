/*
 * Moves pictures between packed Y'CbCr rows and planar buffers of the same size, driven by a table
 * that gives each layout's component order, depth and biases. Both directions share one walk,
 * which finds where a component lies in its packed group and in its plane; they differ only in
 * what they do at each place. Ten-bit components share bytes, so packing merges them into what the
 * packed buffer already holds.
 */
#include <lumavex/platform/media/PackedFormat.h>

#include <lumavex/platform/media/FFmpegPixels.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr PackedFormat packedFormats[] = {
    {.format = fourCC("v210"), .order = "UYVYUYVYUYVY", .bits = 10, .rowMultiple = 128},
    {.format = fourCC("v216"), .order = "UYVY", .bits = 16},
    {.format = fourCC("v308"), .order = "VYU"},
    {.format = fourCC("v408"), .order = "UYVA"},
    {.format = fourCC("v410"), .order = "UYV", .bits = 10, .firstBit = 2},
    {.format = fourCC("r408"), .order = "AYUV", .lumaBias = 16},
    {.format = fourCC("yuv2"), .order = "YUYV", .chromaBias = 128},
    {.format = fourCC("yuvu"), .order = "YUYV", .chromaBias = 128},
};

constexpr std::string_view planeOrder = "YUVA";

// Each pixel has a Y of its own, so the Ys count the pixels: 6 for v210, 1 for v308. `bytesPerRow`
// divides by this, so an order needs at least one.
int pixelsPerGroup(const PackedFormat& packing) { return int(std::ranges::count(packing.order, 'Y')); }
bool halvesChroma(const PackedFormat& packing)
{
    return std::ranges::count(packing.order, 'U') < pixelsPerGroup(packing);
}

// In v210, component 5 starts at bit 1 * 32 + 2 * 10 = 52.
std::size_t firstBitOf(const PackedFormat& packing, std::size_t index)
{
    return packing.bits == 10 ? index / 3 * 32 + index % 3 * 10 + packing.firstBit : index * packing.bits;
}

// The place just past the last component is where the next group starts. For v410 that is bit 32 +
// 2, and the division drops the 2 to leave 4 bytes.
std::size_t bytesPerGroup(const PackedFormat& packing) { return firstBitOf(packing, packing.order.size()) / 8; }

AVPixelFormat planarFormatOf(const PackedFormat& packing)
{
    if (packing.bits == 8)
        return packing.containsAlpha() ? AV_PIX_FMT_YUVA444P
            : halvesChroma(packing)    ? AV_PIX_FMT_YUV422P
                                       : AV_PIX_FMT_YUV444P;
    if (packing.bits == 10)
        return halvesChroma(packing) ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV444P10LE;
    return AV_PIX_FMT_YUV422P16LE;
}

/// Calls `visit(packedBytes, shift, planarBytes, bias)` for each component of each pixel.
void forEachComponent(const PackedFormat& packing, const PXPixelBuffer& packed, const PXPixelBuffer& planar, auto visit)
{
    std::size_t groupSize = bytesPerGroup(packing);
    int componentSize = packing.bits > 8 ? 2 : 1;
    for (std::size_t index = 0; index < packing.order.size(); ++index) {
        char component = packing.order[index];
        bool isChroma = component == 'U' || component == 'V';
        auto plane = planar.planes()[planeOrder.find(component)];
        // The third Y of v210 has `first` 2 and `step` 6: it is pixels 2, 8 and 14, at bytes 6, 22
        // and 38 of the row.
        auto first = std::ranges::count(packing.order.substr(0, index), component);
        auto step = std::ranges::count(packing.order, component);
        // Rounded up, so that the last pixel of an odd row keeps its chroma: 5 pixels have 3
        // samples.
        int width = isChroma && halvesChroma(packing) ? (packed.width() + 1) / 2 : packed.width();
        int bias = isChroma ? packing.chromaBias : component == 'Y' ? packing.lumaBias : 0;
        std::size_t bit = firstBitOf(packing, index);
        for (int y = 0; y < packed.height(); ++y) {
            std::size_t offset = y * packed.bytesPerRow() + bit / 8;
            for (auto x = first; x < width; x += step, offset += groupSize)
                visit(packed.baseAddress() + offset, bit % 8, plane.bytes + y * plane.bytesPerRow + x * componentSize,
                    bias);
        }
    }
}

// Two bytes hold a whole component even at worst: v410's third starts at bit 22, so it fills bits
// 6 to 15 of the pair at byte 2.
unsigned load16(const std::uint8_t* bytes) { return bytes[0] | bytes[1] << 8; }

void store16(std::uint8_t* bytes, unsigned value)
{
    bytes[0] = std::uint8_t(value);
    bytes[1] = std::uint8_t(value >> 8);
}

} // namespace

std::span<const PackedFormat> PackedFormat::all() { return packedFormats; }

// The result points into the static table, so it stays valid and nobody frees it.
const PackedFormat* PackedFormat::of(PixelFormat format)
{
    const auto* found = std::ranges::find(packedFormats, format, &PackedFormat::format);
    return found == std::end(packedFormats) ? nullptr : found;
}

std::size_t PackedFormat::bytesPerRow(int width) const
{
    // Seven pixels of v210 take 2 groups, or 32 bytes, which `rowMultiple` then raises to 128.
    std::size_t size = (width + pixelsPerGroup(*this) - 1) / pixelsPerGroup(*this) * bytesPerGroup(*this);
    return (size + rowMultiple - 1) / rowMultiple * rowMultiple;
}

PXPixelBufferRef PackedFormat::unpacked(const PXPixelBuffer& packed) const
{
    auto planar = PXPixelBuffer::create(packed.width(), packed.height(), pixelFormatOf(planarFormatOf(*this)));
    if (!planar)
        return nullptr;
    planar->setTraits(packed.traits());
    unsigned mask = (1u << bits) - 1;
    forEachComponent(*this, packed, *planar, [&](const std::uint8_t* from, unsigned shift, std::uint8_t* to, int bias) {
        // A yuv2 chroma byte of 240 gives 368, which wraps to 112.
        if (bits == 8)
            *to = std::uint8_t(*from + bias);
        else
            store16(to, load16(from) >> shift & mask);
    });
    return planar;
}

// Both buffers must have the same size, since the walk takes its bounds from `packed` alone.
void PackedFormat::pack(const PXPixelBuffer& planar, PXPixelBuffer& packed) const
{
    unsigned mask = (1u << bits) - 1;
    forEachComponent(*this, packed, planar, [&](std::uint8_t* to, unsigned shift, const std::uint8_t* from, int bias) {
        // With r408 a luma of 10 is stored as 0; without the limit it would wrap to 250, nearly
        // white.
        if (bits == 8)
            *to = std::uint8_t((bias == lumaBias ? std::max<int>(*from, bias) : *from) - bias); // Luma stops at black.
        else
            store16(to, (load16(to) & ~(mask << shift)) | (load16(from) & mask) << shift);
    });
    packed.setTraits(planar.traits());
}

} // namespace lumavex
