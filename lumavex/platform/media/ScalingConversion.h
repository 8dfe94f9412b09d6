#pragma once

#include <lumavex/platform/media/HalvingConversion.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace lumavex {

/// Turns 8-bit 4:2:0 or 4:2:2 planar Y'CbCr into opaque BGRA of another size, for frames that are shown as
/// they pass, in one pass over the picture: each band of a few rows is scaled into a scratch of
/// that many rows and converted into the destination while it is still in the cache. Nothing is
/// written outside the destination's rectangle. Chroma is scaled to a sample for every pixel. It
/// keeps its set-up from one frame to the next; one thread at a time may use it.
class ScalingConversion {
public:
    struct Source {
        /// Luma, blue difference, red difference.
        std::array<const std::uint8_t*, 3> planes {};
        std::array<std::ptrdiff_t, 3> bytesPerRow {};
        int width = 0;
        int height = 0;
        /// 4:2:2, where 4:2:0 has a row of chroma for every two of luma.
        bool hasChromaForEveryRow = false;
    };

    struct Destination {
        std::uint8_t* pixels = nullptr;
        std::ptrdiff_t bytesPerRow = 0;
        int width = 0;
        int height = 0;
    };

    using Matrix = HalvingConversion::Matrix;

    /// Whether it filters this ratio well; see `PlaneScaling::suits`.
    [[nodiscard]] static bool suits(
        int sourceWidth, int sourceHeight, int width, int height, bool hasChromaForEveryRow = false);

    ScalingConversion();
    ~ScalingConversion();

    /// False, with nothing written, where the ratio doesn't suit.
    bool convert(const Source& source, const Destination& destination, const Matrix& matrix);

private:
    struct Setup;
    std::unique_ptr<Setup> _setup;
};

} // namespace lumavex
