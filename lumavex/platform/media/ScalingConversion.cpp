#include <lumavex/platform/media/ScalingConversion.h>

#include <lumavex/platform/media/PlaneScaling.h>
#include <lumavex/platform/media/WidePixels.h>

#include <vector>

namespace lumavex {
namespace {

/// Rows scaled and converted at a time: enough to share out the cost of each step, few
/// enough that the band stays in the cache until it is converted.
constexpr int bandHeight = 16;

/// Rows of the scratch start on a cache line.
constexpr int paddedRow(int bytes) { return (bytes + 63) & ~63; }

struct Shape {
    int sourceWidth = 0, sourceHeight = 0, width = 0, height = 0;
    bool hasChromaForEveryRow = false;
    bool operator==(const Shape&) const = default;

    [[nodiscard]] int sourceChromaWidth() const { return (sourceWidth + 1) / 2; }
    [[nodiscard]] int sourceChromaHeight() const
    {
        return hasChromaForEveryRow ? sourceHeight : (sourceHeight + 1) / 2;
    }
};

/// Converts pixels from `x` on.
void convertRow(const std::uint8_t* __restrict luma, const std::uint8_t* __restrict cb,
    const std::uint8_t* __restrict cr, std::uint32_t* __restrict out, int x, int width,
    const ScalingConversion::Matrix& m)
{
    for (; x < width; ++x)
        out[x] = m.pixelOf(4 * luma[x], cb[x], cr[x]);
}

#define LUMAVEX_WIDE __attribute__((target("avx2"), always_inline)) inline

/// 16 chroma differences with 7 bits of fraction.
LUMAVEX_WIDE __m256i chromaAt(const std::uint8_t* samples)
{
    return widePixels::chromaOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)));
}

/// The pixels that AVX2 does, 16 at a time, as `convertRow` does them, within one of each
/// component. Answers how many it did.
__attribute__((target("avx2"))) int convertRowWide(const std::uint8_t* luma, const std::uint8_t* cb,
    const std::uint8_t* cr, std::uint8_t* out, int width, const ScalingConversion::Matrix& m)
{
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i samples = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
        const __m256i lumaLessOffset
            = _mm256_slli_epi16(_mm256_sub_epi16(samples, widePixels::lanesOf(m.lumaOffset / 4)), 7);
        widePixels::store(lumaLessOffset, chromaAt(cb + x), chromaAt(cr + x), m, out + 4 * x);
    }
    return x;
}

#undef LUMAVEX_WIDE

} // namespace

struct ScalingConversion::Setup {
    Shape shape;
    PlaneScaling luma, blue, red;
    int rowBytes;
    /// One band of each plane.
    std::vector<std::uint8_t> band;
    bool isWide = __builtin_cpu_supports("avx2");

    explicit Setup(const Shape& shape)
        : shape(shape)
        , luma(shape.sourceWidth, shape.sourceHeight, shape.width, shape.height)
        // Each pixel gets chroma of its own, as the best conversion gives it: sharing one between
        // four pixels costs a third less but differs from that several times as much.
        , blue(shape.sourceChromaWidth(), shape.sourceChromaHeight(), shape.width, shape.height)
        , red(shape.sourceChromaWidth(), shape.sourceChromaHeight(), shape.width, shape.height)
        , rowBytes(paddedRow(shape.width))
        , band(std::size_t(3 * rowBytes) * bandHeight)
    {
    }
};

bool ScalingConversion::suits(int sourceWidth, int sourceHeight, int width, int height, bool hasChromaForEveryRow)
{
    const Shape shape {sourceWidth, sourceHeight, width, height, hasChromaForEveryRow};
    return PlaneScaling::suits(sourceWidth, sourceHeight, width, height)
        && PlaneScaling::suits(shape.sourceChromaWidth(), shape.sourceChromaHeight(), shape.width, shape.height);
}

ScalingConversion::ScalingConversion() = default;
ScalingConversion::~ScalingConversion() = default;

bool ScalingConversion::convert(const Source& source, const Destination& destination, const Matrix& matrix)
{
    const Shape shape {source.width, source.height, destination.width, destination.height, source.hasChromaForEveryRow};
    if (!suits(shape.sourceWidth, shape.sourceHeight, shape.width, shape.height, shape.hasChromaForEveryRow))
        return false;
    if (!_setup || _setup->shape != shape)
        _setup = std::make_unique<Setup>(shape);
    Setup& setup = *_setup;

    std::uint8_t* luma = setup.band.data();
    std::uint8_t* blue = luma + std::size_t(setup.rowBytes) * bandHeight;
    std::uint8_t* red = blue + std::size_t(setup.rowBytes) * bandHeight;
    const bool isWide = setup.isWide && matrix.fitsSixteenBits;
    for (int y = 0; y < shape.height; y += bandHeight) {
        const int rows = std::min(bandHeight, shape.height - y);
        setup.luma.scaleRows(source.planes[0], source.bytesPerRow[0], y, rows, luma, setup.rowBytes);
        setup.blue.scaleRows(source.planes[1], source.bytesPerRow[1], y, rows, blue, setup.rowBytes);
        setup.red.scaleRows(source.planes[2], source.bytesPerRow[2], y, rows, red, setup.rowBytes);
        for (int row = 0; row < rows; ++row) {
            const std::ptrdiff_t at = row * setup.rowBytes;
            std::uint8_t* out = destination.pixels + (y + row) * destination.bytesPerRow;
            const int done = isWide ? convertRowWide(luma + at, blue + at, red + at, out, shape.width, matrix) : 0;
            // The destination's rows are whole pixels, four bytes each.
            convertRow(
                luma + at, blue + at, red + at, reinterpret_cast<std::uint32_t*>(out), done, shape.width, matrix);
        }
    }
    return true;
}

} // namespace lumavex
