#pragma once

#include <lumavex/platform/media/HalvingConversion.h>

#include <immintrin.h>

namespace lumavex::widePixels {

// What the conversions of our own share: Y'CbCr to BGRA for 16 pixels at a time in 16-bit lanes of
// AVX2. Luma and chroma come with 7 bits of fraction and are carried with 6.

#define LUMAVEX_WIDE __attribute__((target("avx2"), always_inline)) inline

constexpr int fractionBits = 6;

LUMAVEX_WIDE __m256i lanesOf(int value) { return _mm256_set1_epi16(std::int16_t(value)); }

/// The product of a value with 7 bits of fraction and a gain with 14, which keeps 6 of them.
LUMAVEX_WIDE __m256i times(__m256i value, std::int16_t gain) { return _mm256_mulhrs_epi16(value, lanesOf(gain)); }

/// 16 chroma differences with 7 bits of fraction, from their bytes.
LUMAVEX_WIDE __m256i chromaOf(__m128i bytes)
{
    return _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(bytes), lanesOf(128)), 7);
}

/// Writes 16 pixels from their luma, less its offset, and their chroma differences, all with 7 bits
/// of fraction; the matrix fits 16 bits.
LUMAVEX_WIDE void store(__m256i luma, __m256i blue, __m256i red, const HalvingConversion::Matrix& m, std::uint8_t* out)
{
    luma = _mm256_add_epi16(times(luma, m.narrowLuma), lanesOf(1 << (fractionBits - 1)));
    const __m256i r = _mm256_adds_epi16(luma, times(red, m.narrowCrToRed));
    const __m256i g
        = _mm256_sub_epi16(_mm256_sub_epi16(luma, times(blue, m.narrowCbToGreen)), times(red, m.narrowCrToGreen));
    // Half of the difference is blue's gain of one, with 6 bits of fraction.
    const __m256i b
        = _mm256_adds_epi16(_mm256_adds_epi16(luma, _mm256_srai_epi16(blue, 1)), times(blue, m.narrowCbToBlueLessOne));

    // Packing works in halves of 8 pixels: these hold B and R, and G and A, of pixels 0-7 and 8-15.
    const __m256i blueRed = _mm256_packus_epi16(_mm256_srai_epi16(b, fractionBits), _mm256_srai_epi16(r, fractionBits));
    const __m256i greenAlpha = _mm256_packus_epi16(_mm256_srai_epi16(g, fractionBits), lanesOf(255));
    const __m256i blueGreen = _mm256_unpacklo_epi8(blueRed, greenAlpha);
    const __m256i redAlpha = _mm256_unpackhi_epi8(blueRed, greenAlpha);
    // Pixels 0-3 and 8-11, then 4-7 and 12-15.
    const __m256i first = _mm256_unpacklo_epi16(blueGreen, redAlpha);
    const __m256i second = _mm256_unpackhi_epi16(blueGreen, redAlpha);
    auto* pixels = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(pixels, _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(pixels + 1, _mm256_permute2x128_si256(first, second, 0x31));
}

#undef LUMAVEX_WIDE

} // namespace lumavex::widePixels
