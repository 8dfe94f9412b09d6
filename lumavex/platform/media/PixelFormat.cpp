/*
 * Translates between pixel format codes and FFmpeg's layouts, and describes a code's planes and
 * components. A table pairs the named codes with layouts, and any other layout travels as its
 * FFmpeg number under a prefix. Packed layouts that FFmpeg's side of the table lacks are answered
 * from `PackedFormat` instead.
 */
#include <lumavex/platform/media/PixelFormat.h>

#include <lumavex/platform/media/FFmpegPixels.h>
#include <lumavex/platform/media/PackedFormat.h>

namespace lumavex {
namespace {

struct NamedFormat {
    PixelFormat format;
    AVPixelFormat ffmpeg;
    // `AlphaInfo::None` is 0 but still counts as set, unlike an entry that leaves this out.
    std::optional<std::uint32_t> bitmapInfo;
};

// Each code and each layout appears once, so the two lookups undo each other; both take the first
// match. BGRA counts as alpha first because its four bytes, read as a little-endian word, have
// alpha at the top.
constexpr NamedFormat namedFormats[] = {
    {kPXPixelFormatType_32BGRA, AV_PIX_FMT_BGRA, std::uint32_t(AlphaInfo::First) | bitmapByteOrder32Little},
    {kPXPixelFormatType_32ARGB, AV_PIX_FMT_ARGB, std::uint32_t(AlphaInfo::First)},
    {kPXPixelFormatType_32RGBA, AV_PIX_FMT_RGBA, std::uint32_t(AlphaInfo::Last)},
    {kPXPixelFormatType_24RGB, AV_PIX_FMT_RGB24, std::uint32_t(AlphaInfo::None)},
    {kPXPixelFormatType_8Gray, AV_PIX_FMT_GRAY8},
    {kPXPixelFormatType_422YpCbCr8, AV_PIX_FMT_UYVY422},
    {kPXPixelFormatType_422YpCbCr8_yuvs, AV_PIX_FMT_YUYV422},
    {kPXPixelFormatType_420YpCbCr8Planar, AV_PIX_FMT_YUV420P},
    {kPXPixelFormatType_420YpCbCr8BiPlanar, AV_PIX_FMT_NV12},
    {fourCC("24BG"), AV_PIX_FMT_BGR24},
    {fourCC("B565"), AV_PIX_FMT_RGB565BE},
    {fourCC("L565"), AV_PIX_FMT_RGB565LE},
    {fourCC("L555"), AV_PIX_FMT_RGB555LE},
    {16, AV_PIX_FMT_RGB555BE},
    {fourCC("b16g"), AV_PIX_FMT_GRAY16BE},
    {fourCC("b48r"), AV_PIX_FMT_RGB48BE},
};

/// A layout without a name has FFmpeg's number under this prefix.
constexpr PixelFormat unnamedPrefix = 0xFFFF0000;

} // namespace

AVPixelFormat ffmpegFormatOf(PixelFormat format)
{
    for (const auto& named : namedFormats) {
        if (named.format == format)
            return named.ffmpeg;
    }
    // Only a code with the whole prefix leaves a small number: 0xFFFF0004 gives 4, while a
    // four-character code keeps high bits and fails the test below.
    PixelFormat number = format ^ unnamedPrefix;
    return number < AV_PIX_FMT_NB ? AVPixelFormat(number) : AV_PIX_FMT_NONE;
}

// `AV_PIX_FMT_NONE` is -1 and becomes 0xFFFFFFFF, which `ffmpegFormatOf` turns back into
// `AV_PIX_FMT_NONE`.
PixelFormat pixelFormatOf(AVPixelFormat format)
{
    for (const auto& named : namedFormats) {
        if (named.ffmpeg == format)
            return named.format;
    }
    return unnamedPrefix | PixelFormat(format);
}

std::optional<PixelFormatDescription> PixelFormatDescription::of(PixelFormat format)
{
    // Asked first, because `ffmpegFormatOf` finds no layout for these codes and they would pass
    // for unknown.
    if (const auto* packing = PackedFormat::of(format))
        return PixelFormatDescription {.planeCount = 1, .isYCbCr = true, .containsAlpha = packing->containsAlpha()};
    AVPixelFormat ffmpeg = ffmpegFormatOf(format);
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(ffmpeg);
    // Hardware layouts hold handles to surfaces rather than pixels in memory.
    if (!layout || (layout->flags & AV_PIX_FMT_FLAG_HWACCEL))
        return std::nullopt;
    // Gray has fewer than three components, so it doesn't count as Y'CbCr although it isn't RGB
    // either.
    PixelFormatDescription description {
        .planeCount = av_pix_fmt_count_planes(ffmpeg),
        .isYCbCr = layout->nb_components >= 3 && !(layout->flags & AV_PIX_FMT_FLAG_RGB),
        .containsAlpha = bool(layout->flags & AV_PIX_FMT_FLAG_ALPHA),
    };
    for (const auto& named : namedFormats) {
        if (named.format == format)
            description.bitmapInfo = named.bitmapInfo;
    }
    return description;
}

// Prefixed codes are left out, though `PixelFormatDescription::of` can describe them.
std::vector<PixelFormat> allPixelFormats()
{
    std::vector<PixelFormat> formats;
    for (const auto& named : namedFormats)
        formats.push_back(named.format);
    for (const auto& packing : PackedFormat::all())
        formats.push_back(packing.format);
    return formats;
}

} // namespace lumavex
