#include <lumavex/platform/media/PixelTransfer.h>

#include <lumavex/platform/media/FFmpeg.h>
#include <lumavex/platform/media/FFmpegPixels.h>
#include <lumavex/platform/media/HalvingConversion.h>
#include <lumavex/platform/media/PackedFormat.h>
#include <lumavex/platform/media/ScalingConversion.h>

#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace lumavex {
namespace {

/// The scaler reads and writes whole blocks of pixels, even at the end of a row.
constexpr int pixelsPerBlock = 16;

/// A rectangle of a buffer, as the scaler takes it.
struct Region {
    /// All that the scaler's set-up depends on.
    struct Shape {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        int matrix = 0;
        bool isFullRange = false;
        bool operator==(const Shape&) const = default;
    };

    Shape shape;
    std::array<std::uint8_t*, 4> planes {};
    std::array<int, 4> strides {};
};

std::optional<Region> regionOf(const PXPixelBuffer& buffer, const DWRect& wanted)
{
    AVPixelFormat format = ffmpegFormatOf(buffer.pixelFormat());
    const AVPixFmtDescriptor* layout = av_pix_fmt_desc_get(format);
    DWRect rect = wanted.intersection({{}, buffer.encodedSize()});
    if (!layout || rect.isEmpty())
        return std::nullopt;

    // A region can start only where a colour sample does.
    int x = int(std::lround(rect.minX())) >> layout->log2_chroma_w << layout->log2_chroma_w;
    int y = int(std::lround(rect.minY())) >> layout->log2_chroma_h << layout->log2_chroma_h;
    Region region {{std::min(int(std::lround(rect.width())), buffer.width() - x),
        std::min(int(std::lround(rect.height())), buffer.height() - y), format, buffer.colorMatrix(),
        buffer.traits().color.isFullRange}};
    if (region.shape.width <= 0 || region.shape.height <= 0)
        return std::nullopt;
    for (int plane = 0; plane < 4; ++plane) {
        region.planes[plane] = buffer.planes()[plane].bytes;
        region.strides[plane] = int(buffer.planes()[plane].bytesPerRow);
        if (plane < av_pix_fmt_count_planes(format)) {
            int row = plane == 1 || plane == 2 ? y >> layout->log2_chroma_h : y;
            region.planes[plane]
                += std::ptrdiff_t(row) * region.strides[plane] + av_image_get_linesize(format, x, plane);
        }
    }
    return region;
}

void copy(const Region& from, Region to)
{
    av_image_copy(to.planes.data(), to.strides.data(), const_cast<const std::uint8_t**>(from.planes.data()),
        from.strides.data(), to.shape.format, std::min(from.shape.width, to.shape.width), to.shape.height);
}

/// Room for a picture of that shape and a block of pixels more in each row, made on first use.
std::optional<Region> roomFor(const Region::Shape& shape, PXPixelBufferRef& scratch)
{
    if (!scratch)
        scratch = PXPixelBuffer::create(shape.width + pixelsPerBlock, shape.height, pixelFormatOf(shape.format));
    return scratch ? regionOf(*scratch, {{}, scratch->encodedSize()}) : std::nullopt;
}

/// Whether a frame goes to the window at exactly half its size, which is done without the scaler.
bool isHalving(const Region::Shape& from, const Region::Shape& to)
{
    return from.format == AV_PIX_FMT_YUV420P && to.format == AV_PIX_FMT_BGRA && from.width == 2 * to.width
        && from.height == 2 * to.height;
}

/// With the scaler's own coefficients for the matrix, so that a picture looks the same whichever way it goes.
HalvingConversion::Matrix matrixOf(const Region::Shape& source)
{
    // The scaler's table is in 16-bit fixed point, for chroma in the studio range.
    const int* table = sws_getCoefficients(source.matrix);
    auto gain = [&](int index) { return table[index] / 65536.0 * 224 / 255; };
    return HalvingConversion::Matrix::of(gain(0), gain(2), gain(3), gain(1), source.isFullRange);
}

void halve(const Region& source, const Region& destination)
{
    HalvingConversion::convert({{source.planes[0], source.planes[1], source.planes[2]},
                                   {source.strides[0], source.strides[1], source.strides[2]}},
        destination.planes[0], destination.strides[0], destination.shape.width, destination.shape.height,
        matrixOf(source.shape));
}

/// Whether a frame goes to the window at another size by a conversion of our own, which is several
/// times quicker than the scaler's general way. The same size stays with the scaler, which converts
/// exactly as other programs do.
bool isScalable(const Region::Shape& from, const Region::Shape& to)
{
    return (from.format == AV_PIX_FMT_YUV420P || from.format == AV_PIX_FMT_YUV422P) && to.format == AV_PIX_FMT_BGRA
        && (from.width != to.width || from.height != to.height)
        && ScalingConversion::suits(from.width, from.height, to.width, to.height, from.format == AV_PIX_FMT_YUV422P);
}

bool scale(const Region& source, const Region& destination, ScalingConversion& conversion)
{
    return conversion.convert({{source.planes[0], source.planes[1], source.planes[2]},
                                  {source.strides[0], source.strides[1], source.strides[2]}, source.shape.width,
                                  source.shape.height, source.shape.format == AV_PIX_FMT_YUV422P},
        {destination.planes[0], destination.strides[0], destination.shape.width, destination.shape.height},
        matrixOf(source.shape));
}

bool isYCbCr(PixelFormat format)
{
    return PixelFormatDescription::of(format).value_or(PixelFormatDescription {}).isYCbCr;
}

void keepPixels(void*, std::uint8_t*) { }

/// A frame over a region's pixels, which it doesn't own. It is counted, so that the scaler works on
/// the pixels themselves instead of copying them into a frame of its own.
FrameHandle frameOver(const Region& region)
{
    FrameHandle frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    std::tie(frame->width, frame->height, frame->format)
        = std::tuple(region.shape.width, region.shape.height, region.shape.format);
    std::ranges::copy(region.planes, frame->data);
    std::ranges::copy(region.strides, frame->linesize);
    frame->buf[0] = av_buffer_create(region.planes[0], 1, keepPixels, nullptr, 0);
    return frame->buf[0] ? std::move(frame) : nullptr;
}

/// What ffmpeg's own conversion uses. At the frame's own size most formats take a way without
/// filters, where the flags change nothing; the others (odd heights, more than 8 bits) still pass
/// their chroma through the vertical filter, and only these flags give the same bytes there.
constexpr int ffmpegDefaultFlags = SWS_BICUBIC;

bool isOwnSize(const Region::Shape& from, const Region::Shape& to)
{
    return from.width == to.width && from.height == to.height;
}

} // namespace

struct PixelTransfer::Scaler {
    std::unique_ptr<SwsContext, decltype(&sws_freeContext)> context {nullptr, sws_freeContext};
    Region::Shape from, to;
    PXPixelBufferRef sourceScratch, destinationScratch;
    ScalingConversion resizing;

    /// For the scaler's set-up; 0 is one for each processor.
    unsigned threadCount = 1;

    bool prepare(const Region::Shape& source, const Region::Shape& destination, Quality quality)
    {
        if (context && source == from && destination == to)
            return true;
        from = source;
        to = destination;
        sourceScratch = destinationScratch = nullptr;
        int flags = quality == Quality::Best ? SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT
            : isOwnSize(from, to)            ? ffmpegDefaultFlags
                                             : SWS_BILINEAR;
        context.reset(sws_alloc_context());
        const std::pair<const char*, int> options[]
            = {{"srcw", from.width}, {"srch", from.height}, {"src_format", from.format},
                {"src_range", from.isFullRange}, {"dstw", to.width}, {"dsth", to.height}, {"dst_format", to.format},
                {"dst_range", to.isFullRange}, {"sws_flags", flags}, {"threads", int(threadCount)}};
        for (auto [name, value] : options)
            av_opt_set_int(context.get(), name, value, 0);
        if (sws_init_context(context.get(), nullptr, nullptr) < 0) {
            context = nullptr;
            return false;
        }
        constexpr int unchanged = 1 << 16;
        sws_setColorspaceDetails(context.get(), sws_getCoefficients(from.matrix), from.isFullRange,
            sws_getCoefficients(to.matrix), to.isFullRange, 0, unchanged, unchanged);
        return true;
    }

    bool scale(const Region& source, const Region& destination) const
    {
        // Only a whole frame at a time is shared out among threads.
        if (threadCount != 1) {
            FrameHandle input = frameOver(source), output = frameOver(destination);
            return input && output && sws_scale_frame(context.get(), output.get(), input.get()) >= 0;
        }
        return sws_scale(context.get(), source.planes.data(), source.strides.data(), 0, from.height,
                   destination.planes.data(), destination.strides.data())
            > 0;
    }

    bool moveToPaddedMemory(Region& source)
    {
        auto roomy = roomFor(from, sourceScratch);
        if (roomy) {
            copy(source, *roomy);
            source = *roomy;
        }
        return roomy.has_value();
    }

    /// The last block of a row must not spill over the destination's edge.
    bool scaleWithinEdges(const Region& source, const Region& destination)
    {
        if (to.width % pixelsPerBlock == 0)
            return scale(source, destination);
        auto roomy = roomFor(to, destinationScratch);
        if (!roomy || !scale(source, *roomy))
            return false;
        copy(*roomy, destination);
        return true;
    }
};

PixelTransfer::PixelTransfer(Quality quality, unsigned threadCount)
    : _quality(quality)
    , _scaler(std::make_unique<Scaler>())
{
    _scaler->threadCount = threadCount;
    quietenFFmpeg();
}

PixelTransfer::~PixelTransfer() = default;

Errstat PixelTransfer::transfer(const PXPixelBuffer& source, PXPixelBuffer& destination)
{
    return transfer(source, {{}, source.encodedSize()}, destination, {{}, destination.encodedSize()});
}

Errstat PixelTransfer::transfer(
    const PXPixelBuffer& source, const DWRect& from, PXPixelBuffer& destination, const DWRect& to)
{
    if (const auto* packing = PackedFormat::of(source.pixelFormat())) {
        auto planar = packing->unpacked(source);
        return planar ? transfer(*planar, from, destination, to) : errOutOfMemory;
    }
    if (const auto* packing = PackedFormat::of(destination.pixelFormat())) {
        auto planar = packing->unpacked(destination);
        Errstat status = planar ? transfer(source, from, *planar, to) : errOutOfMemory;
        if (status == noErr)
            packing->pack(*planar, destination);
        return status;
    }

    auto input = regionOf(source, from);
    auto output = regionOf(destination, to);
    if (!input || !output)
        return errInvalidArgument;
    if (PictureTraits traits = destination.traits(); traits.color.matrix == ColorDescription::unspecified
        && isYCbCr(source.pixelFormat()) && isYCbCr(destination.pixelFormat())) {
        output->shape.matrix = traits.color.matrix = source.colorMatrix();
        destination.setTraits(traits);
    }
    if (_quality == Quality::Fast && isHalving(input->shape, output->shape)) {
        halve(*input, *output);
        return noErr;
    }
    if (_quality == Quality::Fast && isScalable(input->shape, output->shape))
        return scale(*input, *output, _scaler->resizing) ? noErr : errUnsupported;
    if (!_scaler->prepare(input->shape, output->shape, _quality))
        return errUnsupported;
    if (!source.isPadded() && !_scaler->moveToPaddedMemory(*input))
        return errOutOfMemory;
    return _scaler->scaleWithinEdges(*input, *output) ? noErr : errBadMediaData;
}

PXPixelBufferRef PixelTransfer::converted(const PXPixelBuffer& source, PixelFormat format, DWSize size)
{
    if (size.isEmpty())
        size = source.encodedSize();
    auto result = PXPixelBuffer::create(
        saturatingCast<int>(std::round(size.width)), saturatingCast<int>(std::round(size.height)), format);
    if (!result)
        return nullptr;
    PictureTraits traits = source.traits();
    traits.color.matrix = isYCbCr(format) ? source.colorMatrix() : ColorDescription::unspecified;
    if (format != source.pixelFormat())
        traits.color.isFullRange = !isYCbCr(format);
    if (result->encodedSize() != source.encodedSize()) {
        traits.pixelAspectRatio = {};
        if (auto& aperture = traits.cleanAperture)
            aperture = DWAffineTransform::scaling(
                double(result->width()) / source.width(), double(result->height()) / source.height())
                           .apply(*aperture);
    }
    result->setTraits(traits);
    result->addAttachments(source.attachments());
    return transfer(source, *result) == noErr ? result : nullptr;
}

} // namespace lumavex
