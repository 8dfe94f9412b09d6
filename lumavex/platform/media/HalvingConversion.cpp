#include <lumavex/platform/media/HalvingConversion.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace lumavex {
namespace {

constexpr double one = 1 << HalvingConversion::fractionBits;
constexpr int half = 1 << (HalvingConversion::fractionBits - 1);

// A pixel is written as one word whose lowest byte is blue.
static_assert(std::endian::native == std::endian::little);

int fixed(double value) { return int(std::lround(value * one)); }

std::uint32_t clamped(int value) { return std::uint32_t(std::clamp(value >> HalvingConversion::fractionBits, 0, 255)); }

/// One row of the destination from two rows of luma and one of each chroma. The loop is written for the
/// compiler to vectorize, and it is built again for AVX2, which does it twice as wide.
__attribute__((target_clones("avx2", "default"))) void convertRow(const std::uint8_t* __restrict upper,
    const std::uint8_t* __restrict lower, const std::uint8_t* __restrict cb, const std::uint8_t* __restrict cr,
    std::uint32_t* __restrict out, int width, HalvingConversion::Matrix m)
{
    for (int x = 0; x < width; ++x) {
        const int luma
            = (upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] - m.lumaOffset) * m.luma + half;
        const int blue = cb[x] - 128, red = cr[x] - 128;
        out[x] = clamped(luma + blue * m.cbToBlue) | clamped(luma - blue * m.cbToGreen - red * m.crToGreen) << 8
            | clamped(luma + red * m.crToRed) << 16 | 0xff000000u;
    }
}

} // namespace

HalvingConversion::Matrix HalvingConversion::Matrix::of(
    double crToRed, double cbToGreen, double crToGreen, double cbToBlue, bool isFullRange)
{
    // Studio range puts black at 16 and white at 235, and the chroma differences between 16 and 240.
    const double lumaGain = isFullRange ? 1 : 255.0 / 219, chromaGain = isFullRange ? 1 : 255.0 / 224;
    // The luma of a pixel comes as the sum of four.
    return {fixed(lumaGain / 4), isFullRange ? 0 : 4 * 16, fixed(crToRed * chromaGain), fixed(cbToGreen * chromaGain),
        fixed(crToGreen * chromaGain), fixed(cbToBlue * chromaGain)};
}

void HalvingConversion::convert(const Source& source, std::uint8_t* destination, std::ptrdiff_t destinationBytesPerRow,
    int width, int height, const Matrix& matrix)
{
    const auto& [luma, cb, cr] = source.planes;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* upper = luma + 2 * y * source.bytesPerRow[0];
        // The destination's rows are whole pixels, four bytes each.
        convertRow(upper, upper + source.bytesPerRow[0], cb + y * source.bytesPerRow[1], cr + y * source.bytesPerRow[2],
            reinterpret_cast<std::uint32_t*>(destination + y * destinationBytesPerRow), width, matrix);
    }
}

} // namespace lumavex
