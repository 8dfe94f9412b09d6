#pragma once

#include <lumavex/platform/base/FourCharCode.h>

#include <optional>
#include <vector>

namespace lumavex {

/// The layout of a pixel buffer. Decoders also produce layouts that have no name here; those have
/// codes too, and a PixelTransfer converts from all of them.
using PixelFormat = Tetrakind;

// Named by the order of their bytes in memory.
inline constexpr PixelFormat kPXPixelFormatType_24RGB = 24;
inline constexpr PixelFormat kPXPixelFormatType_32ARGB = 32;
inline constexpr PixelFormat kPXPixelFormatType_32BGRA = fourCC("BGRA");
inline constexpr PixelFormat kPXPixelFormatType_32RGBA = fourCC("RGBA");
inline constexpr PixelFormat kPXPixelFormatType_8Gray = fourCC("L008");
inline constexpr PixelFormat kPXPixelFormatType_422YpCbCr8 = fourCC("2vuy");
inline constexpr PixelFormat kPXPixelFormatType_422YpCbCr8_yuvs = fourCC("yuvs");
inline constexpr PixelFormat kPXPixelFormatType_420YpCbCr8Planar = fourCC("y420");
inline constexpr PixelFormat kPXPixelFormatType_420YpCbCr8BiPlanar = fourCC("420v");

/// How the pixels of a 2-D image carry alpha: the low five bits of its bitmap-info word.
enum class AlphaInfo : std::uint32_t {
    None,
    PremultipliedLast,
    PremultipliedFirst,
    Last,
    First,
    SkipLast,
    SkipFirst,
    Only
};
inline constexpr std::uint32_t bitmapAlphaInfoMask = 31;
/// In a bitmap-info word: "first" and "last" speak of a little-endian 32-bit word.
inline constexpr std::uint32_t bitmapByteOrder32Little = 2 << 12;

struct PixelFormatDescription {
    int planeCount = 0;
    bool isYCbCr = false;
    bool containsAlpha = false;
    /// Set when a 2-D image can show the pixels as they are.
    std::optional<std::uint32_t> bitmapInfo;

    /// Nothing for an unknown code.
    [[nodiscard]] static std::optional<PixelFormatDescription> of(PixelFormat format);
};

/// The formats that have names.
[[nodiscard]] std::vector<PixelFormat> allPixelFormats();

} // namespace lumavex
