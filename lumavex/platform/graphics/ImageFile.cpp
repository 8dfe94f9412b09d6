/*
 * Converts between image files in memory and DWImage, mostly through FFmpeg. Reading picks a codec
 * by the file's first bytes, decodes one frame, converts it to RGB or RGBA and wraps it with its
 * colour space. Writing goes the other way: the image's pixels are copied into a frame, which the
 * encoder turns into a single packet. PNG is written by a separate encoder. A failure at any
 * FFmpeg step gives a null image or empty data.
 */
#include <lumavex/platform/graphics/ImageFile.h>

#include <lumavex/platform/graphics/Cairo.h>
#include <lumavex/platform/graphics/PNGFile.h>
#include <lumavex/platform/media/FFmpeg.h>

#include <algorithm>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace lumavex {
namespace {

using namespace std::string_view_literals;

// The TIFF signatures contain a zero byte, so they need the sv suffix: as plain literals they
// would end there, and "MM" alone would match.
constexpr std::pair<std::string_view, AVCodecID> signatures[] {
    {"\x89PNG", AV_CODEC_ID_PNG},
    {"\xFF\xD8\xFF", AV_CODEC_ID_MJPEG},
    {"II*\0"sv, AV_CODEC_ID_TIFF},
    {"MM\0*"sv, AV_CODEC_ID_TIFF},
    {"GIF8", AV_CODEC_ID_GIF},
    {"BM", AV_CODEC_ID_BMP},
};

FrameHandle createFrame(int width, int height, AVPixelFormat format)
{
    FrameHandle frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    // An alignment of 0 lets FFmpeg choose, so rows may be padded. Code that reads or fills the
    // frame has to step by linesize, not by the width.
    return av_frame_get_buffer(frame.get(), 0) < 0 ? nullptr : std::move(frame);
}

// Takes the frame over and hands the same one back if it already has the format. Null passes
// through, so callers can check once after a chain of steps.
FrameHandle converted(FrameHandle source, AVPixelFormat format)
{
    if (!source || source->format == format)
        return source;
    const int width = source->width, height = source->height;
    const std::unique_ptr<SwsContext, Releaser<sws_freeContext>> scaler(
        sws_getContext(width, height, AVPixelFormat(source->format), width, height, format,
            SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr));
    FrameHandle result = createFrame(width, height, format);
    if (!scaler || !result
        || sws_scale(scaler.get(), source->data, source->linesize, 0, height, result->data, result->linesize) <= 0)
        return nullptr;
    return result;
}

FrameHandle decodeFrame(Bytes file, AVCodecID codecID)
{
    // 134,217,728 pixels, for example 16384 by 8192. The decoder refuses larger pictures, so a
    // small file can't demand a huge buffer.
    constexpr std::int64_t mostPixels = 1 << 27;
    quietenFFmpeg();
    const AVCodec* codec = avcodec_find_decoder(codecID);
    const CodecContextHandle decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    const PacketHandle packet(av_packet_alloc());
    FrameHandle frame(av_frame_alloc());
    // The cast keeps a size beyond the range of int from wrapping to a smaller one, which would
    // make the copy below overrun the packet.
    if (!decoder || !packet || !frame || file.empty()
        || av_new_packet(packet.get(), saturatingCast<int>(file.size())) < 0)
        return nullptr;
    std::ranges::copy(file, packet->data);
    decoder->max_pixels = mostPixels;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0 || avcodec_send_packet(decoder.get(), packet.get()) < 0)
        return nullptr;
    // A null packet marks the end of the input, so that a decoder which holds frames back gives up
    // the one it has. Only one frame is received, so an animation yields a single picture.
    avcodec_send_packet(decoder.get(), nullptr);
    return avcodec_receive_frame(decoder.get(), frame.get()) < 0 ? nullptr : std::move(frame);
}

DWColorSpaceRef embeddedColorSpace(const AVFrame& frame)
{
    const AVFrameSideData* profile = av_frame_get_side_data(&frame, AV_FRAME_DATA_ICC_PROFILE);
    DWColorSpaceRef space
        = profile ? DWColorSpace::createWithICCProfile(Data::copying(profile->data, profile->size)) : nullptr;
    // The pixels end up as RGB whatever the file held, so a profile with another number of
    // components, such as one for grey, can't describe them.
    return space && space->numberOfComponents() == 3 ? space : DWColorSpace::deviceRGB();
}

DWImageRef decode(Bytes file, AVCodecID codecID)
{
    FrameHandle decoded = decodeFrame(file, codecID);
    if (!decoded)
        return nullptr;
    const bool hasAlpha = av_pix_fmt_desc_get(AVPixelFormat(decoded->format))->flags & AV_PIX_FMT_FLAG_ALPHA;
    // Read before the conversion, which consumes the decoded frame and makes a new one without its
    // profile.
    DWColorSpaceRef space = embeddedColorSpace(*decoded);
    const std::shared_ptr<AVFrame> frame = converted(std::move(decoded), hasAlpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24);
    if (!frame)
        return nullptr;
    // The row length is the frame's own, padding included: 100 RGB pixels take 300 bytes, but a
    // row may be longer. The frame is passed along with the pointer because the pixels lie in its
    // buffer.
    const DWBitmapLayout layout {frame->width, frame->height, hasAlpha ? 32 : 24, std::size_t(frame->linesize[0]),
        std::uint32_t(hasAlpha ? AlphaInfo::Last : AlphaInfo::None)};
    return DWImage::create(layout, Data({frame->data[0], layout.bytesPerRow * layout.height}, frame), std::move(space));
}

FrameHandle frameOf(const DWImage& image, bool withAlpha)
{
    FrameHandle frame = createFrame(image.width(), image.height(), withAlpha ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24);
    if (frame) {
        image.copyPixels({image.width(), image.height(), withAlpha ? 32 : 24, std::size_t(frame->linesize[0]),
                             std::uint32_t(withAlpha ? AlphaInfo::Last : AlphaInfo::None)},
            frame->data[0]);
    }
    return frame;
}

} // namespace

DWImageRef decodeImageFile(Bytes file)
{
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    for (const auto& [signature, codecID] : signatures) {
        if (text.starts_with(signature))
            return decode(file, codecID);
    }
    return nullptr;
}

DWImageRef decodeLegacyPicture(Bytes picture) { return decode(picture, AV_CODEC_ID_QDRAW); }

Data encodeImageFile(const DWImage& image, ImageFileType type, double quality)
{
    if (type == ImageFileType::PNG)
        return encodePNGFile(image);
    quietenFFmpeg();
    const bool isJPEG = type == ImageFileType::JPEG;
    const AVCodec* codec = avcodec_find_encoder(isJPEG ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_TIFF);
    const CodecContextHandle encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    const PacketHandle packet(av_packet_alloc());
    FrameHandle frame = frameOf(image, !isJPEG && image.layout().hasAlpha());
    // Full-range YUV with a chroma sample for each pixel, so colour edges aren't blurred by
    // subsampling. If frameOf failed, the null comes through to the check below.
    if (isJPEG)
        frame = converted(std::move(frame), AV_PIX_FMT_YUVJ444P);
    if (!encoder || !packet || !frame)
        return {};

    encoder->width = frame->width;
    encoder->height = frame->height;
    encoder->pix_fmt = AVPixelFormat(frame->format);
    encoder->time_base = {1, 1};
    encoder->sample_aspect_ratio = {1, 1};
    if (isJPEG) {
        constexpr int finestStep = 2, coarsestStep = 31;
        // Quality runs against the quantiser step: 1 gives 2, the finest, and 0 gives 31, the
        // coarsest. The clamp takes care of values outside that range; a quality of 2 would give
        // -27 and becomes 2.
        const int step = saturatingCast<int>(coarsestStep - quality * (coarsestStep - finestStep));
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        frame->quality = std::clamp(step, finestStep, coarsestStep) * FF_QP2LAMBDA;
    }
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0 || avcodec_send_frame(encoder.get(), frame.get()) < 0)
        return {};
    // Ends the input, so that the encoder hands over its packet even if it would wait for more
    // frames. The bytes are then copied, since the packet is freed on return.
    avcodec_send_frame(encoder.get(), nullptr);
    return avcodec_receive_packet(encoder.get(), packet.get()) < 0 ? Data() : Data::copying(packet->data, packet->size);
}

} // namespace lumavex
