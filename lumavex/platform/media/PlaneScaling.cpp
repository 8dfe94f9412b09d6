#include <lumavex/platform/media/PlaneScaling.h>

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace lumavex {
namespace {

/// Weights are in 128ths and sum to that; each of a row's or column's four is a byte.
constexpr int whole = 128;
constexpr int tapCount = 4;
/// The bytes from which a group of four columns takes its samples.
constexpr int groupBytes = 16;

std::uint8_t rounded(int sum) { return std::uint8_t(std::min((sum + whole / 2) / whole, 255)); }

std::uint8_t weightOf(std::int32_t weights, int tap) { return std::uint8_t(std::uint32_t(weights) >> (8 * tap)); }

#define LUMAVEX_WIDE __attribute__((target("avx2"), always_inline)) inline

/// The wide loops keep samples as signed bytes, less 128, and weigh them with unsigned weights, so
/// that a whole weight of 128 fits; the sum of weights is 128, so the offset comes back as 128.
LUMAVEX_WIDE __m256i signedBytes(__m256i bytes) { return _mm256_xor_si256(bytes, _mm256_set1_epi8(-128)); }

LUMAVEX_WIDE __m256i signedBytesAt(const std::uint8_t* samples)
{
    return signedBytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples)));
}

/// Two pairs of rows, their samples interleaved, weighed and rounded to 16-bit samples.
LUMAVEX_WIDE __m256i mixed(__m256i firstRows, __m256i secondRows, __m256i firstPair, __m256i secondPair)
{
    const __m256i sum
        = _mm256_add_epi16(_mm256_maddubs_epi16(firstPair, firstRows), _mm256_maddubs_epi16(secondPair, secondRows));
    // Rounded 128ths: the product with 256 keeps the high half, rounded.
    return _mm256_add_epi16(_mm256_mulhrs_epi16(sum, _mm256_set1_epi16(256)), _mm256_set1_epi16(whole));
}

/// Mixes four rows into one, 32 samples at a time, from the start; answers how many it did.
__attribute__((target("avx2"))) int mixRowsWide(
    const std::array<const std::uint8_t*, tapCount>& rows, std::int32_t weights, std::uint8_t* out, int width)
{
    const __m256i firstPair = _mm256_set1_epi16(std::int16_t(weights & 0xffff));
    const __m256i secondPair = _mm256_set1_epi16(std::int16_t(std::uint32_t(weights) >> 16));
    int x = 0;
    // Most rows of a picture that is enlarged or shrunk a little weigh only two.
    if (std::uint32_t(weights) >> 16 == 0) {
        for (; x + 32 <= width; x += 32) {
            const __m256i a = signedBytesAt(rows[0] + x), b = signedBytesAt(rows[1] + x);
            const __m256i zero = _mm256_setzero_si256();
            const __m256i low = mixed(_mm256_unpacklo_epi8(a, b), zero, firstPair, zero);
            const __m256i high = mixed(_mm256_unpackhi_epi8(a, b), zero, firstPair, zero);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(low, high));
        }
        return x;
    }
    for (; x + 32 <= width; x += 32) {
        const __m256i a = signedBytesAt(rows[0] + x), b = signedBytesAt(rows[1] + x);
        const __m256i c = signedBytesAt(rows[2] + x), d = signedBytesAt(rows[3] + x);
        const __m256i low = mixed(_mm256_unpacklo_epi8(a, b), _mm256_unpacklo_epi8(c, d), firstPair, secondPair);
        const __m256i high = mixed(_mm256_unpackhi_epi8(a, b), _mm256_unpackhi_epi8(c, d), firstPair, secondPair);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(low, high));
    }
    return x;
}

/// Eight columns of a row, from two groups of four that each take their samples from 16 bytes of the
/// row, as 32-bit sums.
LUMAVEX_WIDE __m256i columnsAt(
    const std::uint8_t* row, const std::int32_t* starts, const std::uint8_t* picks, const std::int32_t* weights)
{
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + starts[0]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + starts[1])), 1);
    const __m256i samples
        = signedBytes(_mm256_shuffle_epi8(bytes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picks))));
    const __m256i weighed
        = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights)), samples);
    const __m256i sums = _mm256_madd_epi16(weighed, _mm256_set1_epi16(1));
    return _mm256_srai_epi32(_mm256_add_epi32(sums, _mm256_set1_epi32(whole * whole + whole / 2)), 7);
}

/// Scales a row across, 16 samples at a time, from the start while the groups of four columns read
/// within the row; answers how many it did.
__attribute__((target("avx2"))) int scaleAcrossWide(const std::uint8_t* row, const std::int32_t* starts,
    const std::uint8_t* picks, const std::int32_t* weights, std::uint8_t* out, int safeCount)
{
    int x = 0;
    for (; x + 16 <= safeCount; x += 16) {
        const int group = x / 4;
        const __m256i first = columnsAt(row, starts + group, picks + 4 * x, weights + x);
        const __m256i second = columnsAt(row, starts + group + 2, picks + 4 * x + 32, weights + x + 8);
        // Packing works within halves: put the words back in order, then take the bytes of both halves.
        const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xd8);
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
    }
    return x;
}

/// Scales a row across where no column weighs more than two samples, 16 samples at a time in two
/// groups of eight that each take their samples from 16 bytes of the row, from the start up to
/// `safeCount`; answers how many it did.
__attribute__((target("avx2"))) int scaleAcrossInPairsWide(const std::uint8_t* row, const std::int32_t* starts,
    const std::uint8_t* picks, const std::uint8_t* weights, std::uint8_t* out, int safeCount)
{
    int x = 0;
    for (; x + 16 <= safeCount; x += 16) {
        const int group = x / 8;
        const __m256i bytes = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + starts[group]))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + starts[group + 1])), 1);
        const __m256i samples = signedBytes(
            _mm256_shuffle_epi8(bytes, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picks + 2 * x))));
        const __m256i sums
            = _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 2 * x)), samples);
        const __m256i words
            = _mm256_add_epi16(_mm256_mulhrs_epi16(sums, _mm256_set1_epi16(256)), _mm256_set1_epi16(whole));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(packed));
    }
    return x;
}

/// Sixteen means of 2x2 blocks, as 16-bit samples.
LUMAVEX_WIDE __m256i meansAt(const std::uint8_t* upper, const std::uint8_t* lower)
{
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i sums
        = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper)), ones),
            _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower)), ones));
    return _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(2)), 2);
}

/// Averages blocks of 2x2, 32 results at a time, from the start while both rows hold them whole;
/// answers how many it did.
__attribute__((target("avx2"))) int averageWide(
    const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out, int wholeCount)
{
    int x = 0;
    for (; x + 32 <= wholeCount; x += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
            _mm256_permute4x64_epi64(_mm256_packus_epi16(meansAt(upper + 2 * x, lower + 2 * x),
                                         meansAt(upper + 2 * x + 32, lower + 2 * x + 32)),
                0xd8));
    return x;
}

/// Averages two rows, 32 samples at a time, from the start; answers how many it did.
__attribute__((target("avx2"))) int averageRowsWide(
    const std::uint8_t* upper, const std::uint8_t* lower, std::uint8_t* out, int width)
{
    int x = 0;
    for (; x + 32 <= width; x += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
            _mm256_avg_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + x)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + x))));
    return x;
}

#undef LUMAVEX_WIDE

/// Whether a direction that shrinks by `ratio` is first averaged in pairs: where it shrinks past a
/// half, since a sample weighs at most four, and from a half where the other one shrinks as much.
bool isAveragedAlong(double ratio, double otherRatio) { return ratio > 2 || (ratio >= 2 && otherRatio >= 2); }

} // namespace

bool PlaneScaling::suits(int sourceWidth, int sourceHeight, int width, int height)
{
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0)
        return false;
    // Each sample weighs at most four of the plane that is filtered, which covers a triangle up to
    // half a reduction to a half; past that the direction is averaged in pairs first.
    return double(sourceWidth) / width <= 4 && double(sourceHeight) / height <= 4;
}

PlaneScaling::PlaneScaling(int sourceWidth, int sourceHeight, int width, int height)
    : _sourceWidth(sourceWidth)
    , _sourceHeight(sourceHeight)
    , _width(width)
    , _height(height)
    , _isAveragedAcross(isAveragedAlong(double(sourceWidth) / width, double(sourceHeight) / height))
    , _isAveragedDown(isAveragedAlong(double(sourceHeight) / height, double(sourceWidth) / width))
    , _filteredWidth(_isAveragedAcross ? (sourceWidth + 1) / 2 : sourceWidth)
    , _filteredHeight(_isAveragedDown ? (sourceHeight + 1) / 2 : sourceHeight)
    , _columns(tapsFor(_filteredWidth, sourceWidth, width, _isAveragedAcross))
    , _rows(tapsFor(_filteredHeight, sourceHeight, height, _isAveragedDown))
    , _mixed(std::size_t(_filteredWidth) + groupBytes)
    , _isWide(__builtin_cpu_supports("avx2"))
{
    if (_isAveragedAcross || _isAveragedDown)
        for (auto& row : _averaged)
            row.resize(std::size_t(_filteredWidth));
    // Each group of four columns reads its samples from the 16 bytes at its first column's, which the
    // mixed row holds past its end too.
    for (int group = 0; group < (width + 3) / 4; ++group) {
        const int start = _columns.first[std::size_t(4 * group)];
        _groupStarts.push_back(start);
        for (int column = 4 * group; column < 4 * group + 4; ++column) {
            const int offset = column < width ? _columns.first[std::size_t(column)] - start : 0;
            for (int tap = 0; tap < tapCount; ++tap)
                _picks.push_back(std::uint8_t(offset + tap));
        }
        const bool fits = _picks.back() < groupBytes && 4 * group + 4 <= width;
        if (fits && _safeColumnCount == 4 * group)
            _safeColumnCount += 4;
    }
    if (width >= _filteredWidth)
        pairUp();
}

void PlaneScaling::pairUp()
{
    // An enlargement weighs at most two neighbours for each column; they are taken from the
    // four so that the sums are the same.
    const int width = _width;
    for (int group = 0; group < (width + 7) / 8; ++group) {
        int start = 0;
        bool fits = 8 * group + 8 <= width;
        for (int column = 8 * group; column < 8 * group + 8; ++column) {
            const std::int32_t weights = column < width ? _columns.weight[std::size_t(column)] : whole;
            int first = column < width ? _columns.first[std::size_t(column)] : start;
            int tap = 0;
            while (tap < tapCount - 1 && weightOf(weights, tap) == 0)
                ++tap;
            std::array<std::uint8_t, 2> pair {
                weightOf(weights, tap), tap + 1 < tapCount ? weightOf(weights, tap + 1) : std::uint8_t(0)};
            first += tap;
            fits = fits && (tap + 2 >= tapCount || weightOf(weights, tap + 2) == 0)
                && (tap + 3 >= tapCount || weightOf(weights, tap + 3) == 0);
            // The second of the pair at the row's end is past it, with no weight.
            if (first + 1 >= _filteredWidth && first > 0) {
                pair = {0, pair[0]};
                --first;
            }
            if (column == 8 * group) {
                start = first;
                _pairStarts.push_back(start);
            }
            const int offset = first - start;
            fits = fits && offset >= 0 && offset + 1 < groupBytes;
            _pairPicks.push_back(std::uint8_t(std::max(offset, 0)));
            _pairPicks.push_back(std::uint8_t(std::max(offset + 1, 0)));
            _pairWeights.insert(_pairWeights.end(), pair.begin(), pair.end());
        }
        if (fits && _pairedColumnCount == 8 * group)
            _pairedColumnCount += 8;
    }
}

PlaneScaling::Taps PlaneScaling::tapsFor(int sourceSize, int originalSize, int size, bool isAveraged)
{
    // A triangle as wide as a step, and never narrower than a sample, centred where the centre of
    // each sample of the result falls on the original plane. An averaged sample's centre is
    // between the two that it averages.
    const double factor = isAveraged ? 2 : 1, step = double(originalSize) / size / factor;
    const double radius = std::max(1.0, step);
    const int lastStart = std::max(0, sourceSize - tapCount);
    Taps taps;
    taps.first.resize(std::size_t(size));
    taps.weight.resize(std::size_t(size));
    for (int index = 0; index < size; ++index) {
        const double centre = ((index + 0.5) * step * factor - 0.5 - (factor - 1) / 2) / factor;
        const int lowest = int(std::floor(centre - radius)) + 1;
        const int start = std::clamp(lowest, 0, lastStart);
        // Samples past an edge repeat the one at the edge.
        std::array<double, tapCount> weights {};
        for (int sample = lowest; sample < lowest + tapCount; ++sample)
            weights[std::clamp(sample, 0, sourceSize - 1) - start]
                += std::max(0.0, 1 - std::abs(sample - centre) / radius);
        double total = 0;
        for (double weight : weights)
            total += weight;
        std::array<int, tapCount> fixed {};
        int sum = 0;
        for (int tap = 0; tap < tapCount; ++tap)
            sum += fixed[tap] = int(std::lround(weights[tap] / total * whole));
        *std::ranges::max_element(fixed) += whole - sum;
        taps.first[index] = start;
        taps.weight[index] = std::int32_t(std::uint32_t(fixed[0]) | std::uint32_t(fixed[1]) << 8
            | std::uint32_t(fixed[2]) << 16 | std::uint32_t(fixed[3]) << 24);
    }
    return taps;
}

const std::uint8_t* PlaneScaling::filteredRow(const std::uint8_t* plane, std::ptrdiff_t bytesPerRow, int row, int slot)
{
    if (!_isAveragedAcross && !_isAveragedDown)
        return plane + row * bytesPerRow;
    auto& averaged = _averaged[std::size_t(slot)];
    if (_averagedRow[std::size_t(slot)] == row)
        return averaged.data();
    _averagedRow[std::size_t(slot)] = row;
    const std::uint8_t* upper = plane + (_isAveragedDown ? 2 * row : row) * bytesPerRow;
    const std::uint8_t* lower = _isAveragedDown && 2 * row + 1 < _sourceHeight ? upper + bytesPerRow : upper;
    if (!_isAveragedAcross) {
        int x = _isWide ? averageRowsWide(upper, lower, averaged.data(), _sourceWidth) : 0;
        for (; x < _sourceWidth; ++x)
            averaged[std::size_t(x)] = std::uint8_t((upper[x] + lower[x] + 1) >> 1);
        return averaged.data();
    }
    // Where only columns are averaged the lower row is the row itself, and a block's mean is its pair's.
    int x = _isWide ? averageWide(upper, lower, averaged.data(), _sourceWidth / 2) : 0;
    for (; x < _filteredWidth; ++x) {
        const int right = std::min(2 * x + 1, _sourceWidth - 1);
        averaged[std::size_t(x)] = std::uint8_t((upper[2 * x] + upper[right] + lower[2 * x] + lower[right] + 2) >> 2);
    }
    return averaged.data();
}

void PlaneScaling::scaleRows(const std::uint8_t* plane, std::ptrdiff_t bytesPerRow, int first, int count,
    std::uint8_t* out, std::ptrdiff_t outBytesPerRow)
{
    // Averaged rows are kept only while one picture is scaled from the top down.
    if (first == 0 || plane != _averagedPlane)
        _averagedRow = {-1, -1, -1, -1};
    _averagedPlane = plane;
    for (int y = first; y < std::min(first + count, _height); ++y, out += outBytesPerRow) {
        const int start = _rows.first[std::size_t(y)];
        const std::int32_t weights = _rows.weight[std::size_t(y)];
        std::array<const std::uint8_t*, tapCount> rows {};
        for (int tap = 0; tap < tapCount; ++tap) {
            const int row = std::min(start + tap, _filteredHeight - 1);
            rows[std::size_t(tap)] = filteredRow(plane, bytesPerRow, row, row % tapCount);
        }
        int x = _isWide ? mixRowsWide(rows, weights, _mixed.data(), _filteredWidth) : 0;
        for (; x < _filteredWidth; ++x) {
            int sum = 0;
            for (int tap = 0; tap < tapCount; ++tap)
                sum += rows[std::size_t(tap)][x] * weightOf(weights, tap);
            _mixed[std::size_t(x)] = rounded(sum);
        }

        x = !_isWide             ? 0
            : _pairedColumnCount ? scaleAcrossInPairsWide(_mixed.data(), _pairStarts.data(), _pairPicks.data(),
                                       _pairWeights.data(), out, _pairedColumnCount)
                                 : scaleAcrossWide(_mixed.data(), _groupStarts.data(), _picks.data(),
                                       _columns.weight.data(), out, _safeColumnCount);
        for (; x < _width; ++x) {
            const int column = _columns.first[std::size_t(x)];
            int sum = 0;
            for (int tap = 0; tap < tapCount; ++tap)
                sum += _mixed[std::size_t(std::min(column + tap, _filteredWidth - 1))]
                    * weightOf(_columns.weight[std::size_t(x)], tap);
            out[x] = rounded(sum);
        }
    }
}

} // namespace lumavex
