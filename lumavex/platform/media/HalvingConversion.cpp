#include <lumavex/platform/media/HalvingConversion.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <immintrin.h>

namespace lumavex {
namespace {

constexpr double one = 1 << HalvingConversion::fractionBits;
constexpr int half = 1 << (HalvingConversion::fractionBits - 1);

// A pixel is written as one word whose lowest byte is blue.
static_assert(std::endian::native == std::endian::little);

int fixed(double value) { return int(std::lround(value * one)); }

std::uint32_t clamped(int value) { return std::uint32_t(std::clamp(value >> HalvingConversion::fractionBits, 0, 255)); }

/// One row of the destination from two rows of luma and one of each chroma, from pixel `x` on.
void convertRow(const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower,
    const std::uint8_t* __restrict cb, const std::uint8_t* __restrict cr, std::uint32_t* __restrict out, int x,
    int width, const HalvingConversion::Matrix& m)
{
    for (; x < width; ++x) {
        const int luma
            = (upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] - m.lumaOffset) * m.luma + half;
        const int blue = cb[x] - 128, red = cr[x] - 128;
        out[x] = clamped(luma + blue * m.cbToBlue) | clamped(luma - blue * m.cbToGreen - red * m.crToGreen) << 8
            | clamped(luma + red * m.crToRed) << 16 | 0xff000000u;
    }
}

/// Luma and chroma are carried with 6 bits of fraction, the products rounded to that.
constexpr int narrowFractionBits = 6;

#define LUMAVEX_WIDE __attribute__((target("avx2"), always_inline)) inline

LUMAVEX_WIDE __m256i lanesOf(int value) { return _mm256_set1_epi16(std::int16_t(value)); }

/// The product of a value with 7 bits of fraction and a gain with 14, which keeps 6 of them.
LUMAVEX_WIDE __m256i times(__m256i value, std::int16_t gain) { return _mm256_mulhrs_epi16(value, lanesOf(gain)); }

/// 16 chroma differences with 7 bits of fraction.
LUMAVEX_WIDE __m256i chromaAt(const std::uint8_t* samples)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples));
    return _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(bytes), lanesOf(128)), 7);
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
        const __m256i luma = _mm256_add_epi16(
            times(_mm256_slli_epi16(_mm256_sub_epi16(sumsAt(upper + 2 * x, lower + 2 * x), lanesOf(m.lumaOffset)), 5),
                m.narrowLuma),
            lanesOf(1 << (narrowFractionBits - 1)));
        const __m256i blue = chromaAt(cb + x), red = chromaAt(cr + x);
        const __m256i r = _mm256_adds_epi16(luma, times(red, m.narrowCrToRed));
        const __m256i g
            = _mm256_sub_epi16(_mm256_sub_epi16(luma, times(blue, m.narrowCbToGreen)), times(red, m.narrowCrToGreen));
        // Half of the difference is blue's gain of one, with 6 bits of fraction.
        const __m256i b = _mm256_adds_epi16(
            _mm256_adds_epi16(luma, _mm256_srai_epi16(blue, 1)), times(blue, m.narrowCbToBlueLessOne));

        // Packing works in halves of 8 pixels: these hold B and R, and G and A, of pixels 0-7 and 8-15.
        const __m256i blueRed
            = _mm256_packus_epi16(_mm256_srai_epi16(b, narrowFractionBits), _mm256_srai_epi16(r, narrowFractionBits));
        const __m256i greenAlpha = _mm256_packus_epi16(_mm256_srai_epi16(g, narrowFractionBits), lanesOf(255));
        const __m256i blueGreen = _mm256_unpacklo_epi8(blueRed, greenAlpha);
        const __m256i redAlpha = _mm256_unpackhi_epi8(blueRed, greenAlpha);
        // Pixels 0-3 and 8-11, then 4-7 and 12-15.
        const __m256i first = _mm256_unpacklo_epi16(blueGreen, redAlpha);
        const __m256i second = _mm256_unpackhi_epi16(blueGreen, redAlpha);
        auto* pixels = reinterpret_cast<__m256i*>(out + 4 * x);
        _mm256_storeu_si256(pixels, _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(pixels + 1, _mm256_permute2x128_si256(first, second, 0x31));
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
