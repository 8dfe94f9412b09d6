#include <lumavex/platform/media/DecodedFramePool.h>

#include <sys/mman.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace lumavex {
namespace {

/// Enough for the widest vector loads of any processor that the decoders have code for.
constexpr int alignment = 64;
/// Decoders may read a little past the end of a plane.
constexpr std::size_t planePadding = 2 * alignment;

std::size_t alignedUp(std::size_t value) { return (value + alignment - 1) / alignment * alignment; }

void unmap(void* size, std::uint8_t* data) { munmap(data, reinterpret_cast<std::size_t>(size)); }

} // namespace

DecodedFramePool::~DecodedFramePool() { av_buffer_pool_uninit(&_pool); }

void DecodedFramePool::install(AVCodecContext& context)
{
    context.opaque = this;
    context.get_buffer2 = getBuffer;
}

int DecodedFramePool::bufferCount() const
{
    std::scoped_lock lock(_mutex);
    return _bufferCount;
}

bool DecodedFramePool::isPooled(const AVCodecContext& context, const AVFrame& frame)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
    // Palettes, hardware surfaces and decoders that can't take memory from outside are left to the decoder.
    constexpr auto foreign = AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM;
    return context.codec_type == AVMEDIA_TYPE_VIDEO && (context.codec->capabilities & AV_CODEC_CAP_DR1) && descriptor
        && !(descriptor->flags & foreign) && frame.width > 0 && frame.height > 0;
}

/// The planes as the decoder needs them: each row padded to the decoder's own block size and
/// aligned for its vector code, each plane starting on an aligned address.
std::optional<DecodedFramePool::Shape> DecodedFramePool::shapeFor(AVCodecContext& context, const AVFrame& frame)
{
    Shape shape {.width = frame.width, .height = frame.height, .format = frame.format};
    int width = frame.width, height = frame.height;
    int rowAlignments[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(&context, &width, &height, rowAlignments);
    for (bool isAligned = false; !isAligned;) {
        if (av_image_fill_linesizes(shape.linesizes, AVPixelFormat(frame.format), width) < 0)
            return std::nullopt;
        isAligned = true;
        for (int plane = 0; plane < 4; ++plane) {
            const int step = std::max(rowAlignments[plane], alignment);
            isAligned &= shape.linesizes[plane] % step == 0;
        }
        // Widening by the lowest set bit doubles the alignment of the width each time.
        width += width & -width;
    }
    std::size_t planeSizes[4] = {};
    const std::ptrdiff_t linesizes[4]
        = {shape.linesizes[0], shape.linesizes[1], shape.linesizes[2], shape.linesizes[3]};
    if (av_image_fill_plane_sizes(planeSizes, AVPixelFormat(frame.format), height, linesizes) < 0)
        return std::nullopt;
    for (int plane = 0; plane < 4 && planeSizes[plane]; ++plane) {
        shape.offsets[plane] = shape.size;
        shape.size += alignedUp(planeSizes[plane] + planePadding);
    }
    return shape;
}

/// Memory straight from the system, which gives it zeroed as it is first written. A large picture
/// lies in pages of 2 MB where the system has them: a decoder reads its references all over, and
/// fewer, larger pages take fewer faults to fill and fewer misses to find.
AVBufferRef* DecodedFramePool::allocate(void* opaque, std::size_t size)
{
    constexpr std::size_t hugePage = 2 << 20;
    const bool isLarge = size >= 4 * hugePage;
    const std::size_t mapped = isLarge ? (size + hugePage - 1) / hugePage * hugePage : size;
    const std::size_t reserved = isLarge ? mapped + hugePage : mapped;
    void* start = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return nullptr;
    auto* data = static_cast<std::uint8_t*>(start);
    if (isLarge) {
        // Only whole pages at their own alignment can be large ones, so the ends are given back.
        auto* aligned = reinterpret_cast<std::uint8_t*>(
            (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) / hugePage * hugePage);
        if (aligned != data)
            munmap(data, aligned - data);
        if (std::size_t tail = reserved - mapped - (aligned - data))
            munmap(aligned + mapped, tail);
        data = aligned;
        madvise(data, mapped, MADV_HUGEPAGE);
    }
    AVBufferRef* buffer = av_buffer_create(data, size, unmap, reinterpret_cast<void*>(mapped), 0);
    if (!buffer) {
        munmap(data, mapped);
        return nullptr;
    }
    // Called by the pool, while `getBuffer` holds the lock.
    ++static_cast<DecodedFramePool*>(opaque)->_bufferCount;
    return buffer;
}

int DecodedFramePool::getBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    auto& self = *static_cast<DecodedFramePool*>(context->opaque);
    if (!isPooled(*context, *frame))
        return avcodec_default_get_buffer2(context, frame, flags);

    std::scoped_lock lock(self._mutex);
    if (!self._shape.fits(*frame)) {
        auto shape = shapeFor(*context, *frame);
        if (!shape)
            return AVERROR(EINVAL);
        // The old pool is freed once the last of its pictures is.
        av_buffer_pool_uninit(&self._pool);
        self._pool = av_buffer_pool_init2(shape->size, &self, allocate, nullptr);
        self._shape = *shape;
        self._bufferCount = 0;
        if (!self._pool) {
            self._shape = {};
            return AVERROR(ENOMEM);
        }
    }
    frame->buf[0] = av_buffer_pool_get(self._pool);
    if (!frame->buf[0])
        return AVERROR(ENOMEM);
    for (int plane = 0; plane < 4; ++plane) {
        frame->linesize[plane] = self._shape.linesizes[plane];
        frame->data[plane] = self._shape.linesizes[plane] ? frame->buf[0]->data + self._shape.offsets[plane] : nullptr;
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace lumavex
