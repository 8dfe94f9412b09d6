#include <lumavex/platform/media/HalvingConversion.h>

#include <lumavex/platform/media/WidePixels.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

namespace lumavex {
namespace {

constexpr double one = 1 << HalvingConversion::fractionBits;

// A pixel is written as one word whose lowest byte is blue.
static_assert(std::endian::native == std::endian::little);

int fixed(double value) { return int(std::lround(value * one)); }

/// One row of the destination from two rows of luma and one of each chroma, from pixel `x` on.
void convertRow(const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
    const std::uint8_t* __restrict cb, const std::uint8_t* __restrict cr, std::uint32_t* __restrict out, int x,
    int width, const HalvingConversion::Matrix& m)
{
    for (; x < width; ++x)
        out[x] = m.pixelOf(upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1], cb[x], cr[x]);
}

#define LUMAVEX_WIDE __attribute__((target("avx2"), always_inline)) inline

/// 16 chroma differences with 7 bits of fraction.
LUMAVEX_WIDE __m256i chromaAt(const std::uint8_t* samples)
{
    return widePixels::chromaOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)));
}

/// The sums of 16 blocks of 2x2 luma, each four times the block's mean.
LUMAVEX_WIDE __m256i sumsAt(const std::uint8_t* upper, const std::uint8_t* lower)
{
    const __m256i ones = _mm256_set1_epi8(1);
    return _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper)), ones),
        _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower)), ones));
}

/// The pixels that AVX2 does, 16 at a time in 16-bit lanes, as `convertRow` does them; where its
/// products round otherwise, a component differs by one at most. Answers how many it did.
__attribute__((target("avx2"))) int convertRowWide(const std::uint8_t* upper, const std::uint8_t* lower,
    const std::uint8_t* cb, const std::uint8_t* cr, std::uint8_t* out, int width, const HalvingConversion::Matrix& m)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        // Four times the mean, less four times the offset, is the mean with 7 bits of fraction.
        const __m256i luma = _mm256_slli_epi16(
            _mm256_sub_epi16(sumsAt(upper + 2 * x, lower + 2 * x), widePixels::lanesOf(m.lumaOffset)), 5);
        widePixels::store(luma, chromaAt(cb + x), chromaAt(cr + x), m, out + 4 * x);
    }
    return x;
}

#undef LUMAVEX_WIDE

std::int16_t narrow(double gain) { return std::int16_t(std::lround(gain * (1 << 14))); }

bool isNarrow(double gain) { return gain >= 0 && gain < 2; }

} // namespace

HalvingConversion::Matrix HalvingConversion::Matrix::of(
    double crToRed, double cbToGreen, double crToGreen, double cbToBlue, bool isFullRange)
{
    // Studio range puts black at 16 and white at 235, and the chroma differences between 16 and 240.
    const double lumaGain = isFullRange ? 1 : 255.0 / 219, chromaGain = isFullRange ? 1 : 255.0 / 224;
    // The luma of a pixel comes as the sum of four.
    Matrix matrix {fixed(lumaGain / 4), isFullRange ? 0 : 4 * 16, fixed(crToRed * chromaGain),
        fixed(cbToGreen * chromaGain), fixed(crToGreen * chromaGain), fixed(cbToBlue * chromaGain)};
    const double gains[]
        = {lumaGain, crToRed * chromaGain, cbToGreen * chromaGain, crToGreen * chromaGain, cbToBlue * chromaGain - 1};
    matrix.fitsSixteenBits = std::ranges::all_of(gains, isNarrow);
    if (matrix.fitsSixteenBits)
        std::tie(matrix.narrowLuma, matrix.narrowCrToRed, matrix.narrowCbToGreen, matrix.narrowCrToGreen,
            matrix.narrowCbToBlueLessOne)
            = std::tuple(narrow(gains[0]), narrow(gains[1]), narrow(gains[2]), narrow(gains[3]), narrow(gains[4]));
    return matrix;
}

void HalvingConversion::convert(const Source& source, std::uint8_t* destination, std::ptrdiff_t destinationBytesPerRow,
    int width, int height, const Matrix& matrix)
{
    const bool isWide = matrix.fitsSixteenBits && __builtin_cpu_supports("avx2");
    const auto& [luma, cb, cr] = source.planes;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* upper = luma + 2 * y * source.bytesPerRow[0];
        const std::uint8_t* lower = upper + source.bytesPerRow[0];
        const std::uint8_t* blue = cb + y * source.bytesPerRow[1];
        const std::uint8_t* red = cr + y * source.bytesPerRow[2];
        std::uint8_t* row = destination + y * destinationBytesPerRow;
        const int done = isWide ? convertRowWide(upper, lower, blue, red, row, width, matrix) : 0;
        // The destination's rows are whole pixels, four bytes each.
        convertRow(upper, lower, blue, red, reinterpret_cast<std::uint32_t*>(row), done, width, matrix);
    }
}

} // namespace lumavex
