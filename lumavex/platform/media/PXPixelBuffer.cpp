/*
 * Computes where an image's planes lie in memory, builds buffers over owned, foreign or shared
 * bytes, and merges or checks the attributes that buffers are asked to meet. The creating
 * functions all end in the same bounds check, which works out row and plane sizes from the format
 * again instead of relying on the layout given. A buffer holds its memory through a shared backing
 * pointer, so aliases keep the pixels alive together.
 */
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <lumavex/platform/base/SharedMemory.h>
#include <lumavex/platform/media/FFmpeg.h>
#include <lumavex/platform/media/FFmpegPixels.h>
#include <lumavex/platform/media/PackedFormat.h>

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

namespace lumavex {
namespace {

constexpr std::size_t alignment = 64;

// Rounds up to a multiple of 64: 100 gives 128, and 128 stays. Zero stays zero, so absent planes
// take no room.
std::size_t aligned(std::size_t size) { return (size + alignment - 1) / alignment * alignment; }

/// The least bytes per row of each plane; nothing for an unknown format or an absurd size.
std::optional<std::array<int, 4>> tightRowSizes(int width, int height, PixelFormat format)
{
    quietenFFmpeg();
    if (!PixelFormatDescription::of(format) || av_image_check_size(width, height, 0, nullptr) < 0)
        return std::nullopt;
    std::array<int, 4> rowSizes {};
    if (const auto* packing = PackedFormat::of(format))
        rowSizes[0] = int(packing->bytesPerRow(width));
    else if (av_image_fill_linesizes(rowSizes.data(), ffmpegFormatOf(format), width) < 0)
        return std::nullopt;
    return rowSizes;
}

std::optional<std::array<std::size_t, 4>> planeSizes(
    int height, PixelFormat format, const std::array<std::size_t, 4>& bytesPerRow)
{
    if (PackedFormat::of(format))
        return std::array<std::size_t, 4> {bytesPerRow[0] * height};
    std::array<std::ptrdiff_t, 4> strides {};
    // A stride too large for int saturates here instead of turning negative.
    std::ranges::transform(bytesPerRow, strides.begin(), saturatingCast<int, std::size_t>);
    std::array<std::size_t, 4> sizes {};
    if (av_image_fill_plane_sizes(sizes.data(), ffmpegFormatOf(format), height, strides.data()) < 0)
        return std::nullopt;
    return sizes;
}

/// Merges one attribute into another's value; nil when they contradict each other.
Value resolved(std::string_view key, const Value& held, const Value& wish)
{
    // A flag set by either side stays set, so two booleans never contradict each other.
    if (held.kind() == Value::Kind::Bool)
        return held.boolValue() || wish.boolValue();
    if (auto properties = held.as<Dictionary>()) {
        properties->merge(wish.dictionaryValue());
        return *properties;
    }
    if (key != kPXPixelBufferPixelFormatTypeKey)
        return held == wish ? held : Value();
    auto common = pixelFormatsInAttributes({{key, held}});
    auto wished = pixelFormatsInAttributes({{key, wish}});
    // Keeps the held order: A, B, C merged with C, B gives B, C. A single survivor is stored as a
    // plain value, and none at all becomes nil.
    std::erase_if(common, [&](PixelFormat format) { return std::ranges::count(wished, format) == 0; });
    return common.empty() ? Value() : common.size() == 1 ? Value(common.front()) : Value(common);
}

} // namespace

std::vector<PixelFormat> pixelFormatsInAttributes(const Dictionary& attributes)
{
    const Value& listed = attributes[kPXPixelBufferPixelFormatTypeKey];
    return listed.isNumber() ? std::vector {listed.to<PixelFormat>()} : listed.to<std::vector<PixelFormat>>();
}

std::optional<Dictionary> PXPixelBufferCreateResolvedAttributesDictionary(const std::vector<Dictionary>& wishes)
{
    Dictionary result;
    for (const Dictionary& attributes : wishes) {
        for (const auto& [key, wish] : attributes) {
            // A nil result is expected to leave the key absent, which the next line reads as a
            // contradiction.
            result.set(key, result.contains(key) ? resolved(key, result[key], wish) : wish);
            if (!result.contains(key))
                return std::nullopt;
        }
    }
    return result;
}

std::optional<PXPixelBuffer::Layout> PXPixelBuffer::Layout::of(int width, int height, PixelFormat format)
{
    auto rowSizes = tightRowSizes(width, height, format);
    if (!rowSizes)
        return std::nullopt;
    Layout layout;
    std::ranges::transform(*rowSizes, layout.bytesPerRow.begin(), aligned);
    auto sizes = planeSizes(height, format, layout.bytesPerRow);
    if (!sizes)
        return std::nullopt;
    // Planes follow each other at aligned offsets. An 8-bit 4:2:0 picture of 100x100 in three
    // planes has rows of 128, 64 and 64 bytes and planes of 12800, 3200 and 3200, so they start at
    // 0, 12800 and 16000 and end at 19200.
    for (std::size_t plane = 0; plane < sizes->size(); ++plane) {
        layout.offsets[plane] = layout.size;
        layout.size += aligned((*sizes)[plane]);
    }
    // Vector code may read a little past the last row.
    layout.size += alignment;
    return layout;
}

PXPixelBuffer::PXPixelBuffer(
    int width, int height, PixelFormat format, const Planes& planes, std::shared_ptr<const void> backing)
    : PXImageBuffer(width, height)
    , _format(format)
    , _planes(planes)
    , _backing(std::move(backing))
{
}

PXPixelBufferRef PXPixelBuffer::create(int width, int height, PixelFormat format)
{
    auto layout = Layout::of(width, height, format);
    // Without a layout the pointer is null, and the layout isn't dereferenced below. The buffer
    // takes this pointer as its backing, so the memory is freed with its last holder.
    std::shared_ptr<std::uint8_t> bytes(
        layout ? static_cast<std::uint8_t*>(av_mallocz(layout->size)) : nullptr, av_free);
    return bytes ? createWithBytes(width, height, format, {bytes.get(), layout->size}, *layout, bytes) : nullptr;
}

PXPixelBufferRef PXPixelBuffer::createWithBytes(int width, int height, PixelFormat format,
    std::span<std::uint8_t> bytes, const Layout& layout, std::shared_ptr<const void> backing)
{
    auto rowSizes = tightRowSizes(width, height, format);
    auto sizes = rowSizes ? planeSizes(height, format, layout.bytesPerRow) : std::nullopt;
    if (!sizes)
        return nullptr;
    Planes planes {};
    std::size_t end = 0;
    for (std::size_t plane = 0; plane < planes.size(); ++plane) {
        std::size_t offset = layout.offsets[plane];
        std::size_t bytesPerRow = layout.bytesPerRow[plane];
        std::size_t size = (*sizes)[plane];
        // The upper limit also refuses strides that `planeSizes` had to saturate, whose computed
        // sizes would be too small.
        if (bytesPerRow < std::size_t((*rowSizes)[plane]) || bytesPerRow >= INT32_MAX)
            return nullptr;
        if (size == 0)
            continue;
        // Written as a subtraction because offset + size could wrap around; the first test keeps
        // the subtraction from going below zero.
        if (offset > bytes.size() || size > bytes.size() - offset)
            return nullptr;
        planes[plane] = {bytes.data() + offset, bytesPerRow};
        // Planes may lie in any order, so the end is that of the furthest one, not of the last.
        end = std::max(end, offset + size);
    }
    auto buffer = std::make_shared<PXPixelBuffer>(width, height, format, planes, std::move(backing));
    buffer->_block = bytes.first(end);
    // Blocks laid out by `Layout::of` pass, as it adds these 64 bytes after the planes.
    buffer->_isPadded = bytes.size() - end >= alignment;
    return buffer;
}

PXPixelBufferRef PXPixelBuffer::createWithSharedMemory(int width, int height, PixelFormat format,
    std::shared_ptr<SharedMemory> memory, const Layout& layout, std::shared_ptr<const void> lease)
{
    auto buffer = memory ? createWithBytes(width, height, format, memory->bytes(), layout, std::move(lease)) : nullptr;
    // The backing is only the lease here, so the buffer must hold the memory itself for its planes
    // to stay valid.
    if (buffer)
        buffer->_sharedMemory = std::move(memory);
    return buffer;
}

PXPixelBufferRef PXPixelBuffer::alias() const
{
    // The constructor leaves the block empty and the padding flag true, so both are copied by
    // hand. As the backing is shared, a lease ends only after the last alias has gone.
    auto buffer = std::make_shared<PXPixelBuffer>(width(), height(), _format, _planes, _backing);
    buffer->_block = _block;
    buffer->_isPadded = _isPadded;
    buffer->_sharedMemory = _sharedMemory;
    buffer->setTraits(traits());
    buffer->addAttachments(attachments());
    return buffer;
}

bool PXPixelBuffer::isCompatibleWithAttributes(const Dictionary& attributes) const
{
    auto formats = pixelFormatsInAttributes(attributes);
    auto description = PixelFormatDescription::of(_format);
    bool mustBeDrawable = attributes[kPXPixelBufferDWImageCompatibilityKey].boolValue()
        || attributes[kPXPixelBufferOpenGLCompatibilityKey].boolValue();
    // An attribute that isn't given accepts what the buffer has: no formats means any format, and
    // a missing width or height falls back to the buffer's own.
    return (formats.empty() || std::ranges::count(formats, _format) > 0)
        && attributes[kPXPixelBufferWidthKey].as<int>().value_or(width()) == width()
        && attributes[kPXPixelBufferHeightKey].as<int>().value_or(height()) == height()
        && (!mustBeDrawable || (description && description->bitmapInfo));
}

} // namespace lumavex
