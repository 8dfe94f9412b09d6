#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>

namespace lumavex {

/// A Y'CbCr layout of video equipment that the scaler doesn't know. Its pictures are unpacked into a
/// planar format to be worked on. Private to the platform layer.
struct PackedFormat {
    PixelFormat format;
    /// The components of one group of pixels in order: Y, U for Cb, V for Cr and A for alpha.
    std::string_view order;
    /// Ten-bit components lie three to a little-endian 32-bit word, from `firstBit`.
    int bits = 8;
    int firstBit = 0;
    std::size_t rowMultiple = 1;
    /// Added, with wrapping, to 8-bit luma and chroma to give the usual numbers.
    std::uint8_t lumaBias = 0;
    std::uint8_t chromaBias = 0;

    [[nodiscard]] static std::span<const PackedFormat> all();
    /// Null for any other format.
    [[nodiscard]] static const PackedFormat* of(PixelFormat format);

    [[nodiscard]] bool containsAlpha() const { return order.find('A') != order.npos; }
    [[nodiscard]] std::size_t bytesPerRow(int width) const;

    /// A planar copy with the same traits; null without memory.
    [[nodiscard]] PXPixelBufferRef unpacked(const PXPixelBuffer& packed) const;
    /// Writes such a copy back.
    void pack(const PXPixelBuffer& planar, PXPixelBuffer& packed) const;
};

} // namespace lumavex
