#pragma once

#include <array>
#include <memory>

namespace lumavex {

class PXPixelBufferPool;

/// Which part of each track's pictures is shown, and at what size.
enum class ApertureMode {
    /// The clean part, at the track's own size.
    Classic,
    /// The clean part, with square pixels.
    Clean,
    /// All of it, with square pixels.
    Production,
    /// All of it, pixel for pixel.
    EncodedPixels,
};

/// The defaults change nothing.
struct ColorAdjustments {
    /// From -1 to 1: half a turn of the colour wheel either way.
    float hue = 0;
    /// 0 is grey.
    float saturation = 1;
    /// From -1, black, to 1, white.
    float brightness = 0;
    /// 0 is flat.
    float contrast = 1;

    bool operator==(const ColorAdjustments&) const = default;
};

/// How a composition's pictures are made.
struct VideoSettings {
    ApertureMode apertureMode = ApertureMode::Clean;
    ColorAdjustments adjustments;
    /// Red, green and blue of what no track covers.
    std::array<std::uint8_t, 3> background {};
    /// What no track covers is transparent instead, and pictures laid over one another keep what
    /// shows through them: for codecs that store alpha.
    bool keepsAlpha = false;
    /// Where frames are put, such as memory that another process maps. While it is exhausted they
    /// come in private memory, as they do without one. A player keeps up to 10 for itself, and 26 when
    /// it plays backwards.
    std::shared_ptr<PXPixelBufferPool> pool;

    bool operator==(const VideoSettings&) const = default;
};

} // namespace lumavex
