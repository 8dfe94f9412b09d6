#pragma once

#include <lumavex/platform/media/PXImageBuffer.h>
#include <lumavex/platform/media/PixelFormat.h>

#include <array>

namespace lumavex {

class SharedMemory;

// Pixel-buffer attributes: what a maker of buffers is asked for.
/// One format, or an array of those that will do.
inline constexpr std::string_view kPXPixelBufferPixelFormatTypeKey = "PixelFormatType";
inline constexpr std::string_view kPXPixelBufferWidthKey = "Width";
inline constexpr std::string_view kPXPixelBufferHeightKey = "Height";
inline constexpr std::string_view kPXPixelBufferDWImageCompatibilityKey = "DWImageCompatibility";
inline constexpr std::string_view kPXPixelBufferOpenGLCompatibilityKey = "OpenGLCompatibility";
/// Present when the buffers should be in memory that another process can map.
inline constexpr std::string_view kPXPixelBufferGlazenPropertiesKey = "GlazenProperties";

/// Attributes that satisfy all of those given; nothing when they contradict each other.
[[nodiscard]] std::optional<Dictionary> PXPixelBufferCreateResolvedAttributesDictionary(
    const std::vector<Dictionary>& wishes);
/// The formats that attributes list, in their order.
[[nodiscard]] std::vector<PixelFormat> pixelFormatsInAttributes(const Dictionary& attributes);

/// An image buffer in main memory, with its top row first.
class PXPixelBuffer final : public PXImageBuffer {
public:
    struct Plane {
        std::uint8_t* bytes = nullptr;
        std::size_t bytesPerRow = 0;
    };
    using Planes = std::array<Plane, 4>;

    /// Where the planes lie in one block of memory.
    struct Layout {
        std::array<std::size_t, 4> offsets {};
        std::array<std::size_t, 4> bytesPerRow {};
        std::size_t size = 0;

        /// Aligned for vector instructions. Nothing for an unknown format or an absurd size.
        [[nodiscard]] static std::optional<Layout> of(int width, int height, PixelFormat format);
    };

    /// Over planes that stay valid while `backing` lives; the caller vouches for their size and padding.
    PXPixelBuffer(int width, int height, PixelFormat format, const Planes& planes, std::shared_ptr<const void> backing);

    /// Filled with zeros. Null for an unknown format or an absurd size.
    [[nodiscard]] static std::shared_ptr<PXPixelBuffer> create(int width, int height, PixelFormat format);
    /// Over foreign bytes. Null unless every row of every plane lies inside them.
    [[nodiscard]] static std::shared_ptr<PXPixelBuffer> createWithBytes(int width, int height, PixelFormat format,
        std::span<std::uint8_t> bytes, const Layout& layout, std::shared_ptr<const void> backing);
    /// The same over shared memory. `lease` is let go with the buffer.
    [[nodiscard]] static std::shared_ptr<PXPixelBuffer> createWithSharedMemory(int width, int height,
        PixelFormat format, std::shared_ptr<SharedMemory> memory, const Layout& layout,
        std::shared_ptr<const void> lease = nullptr);

    /// Another buffer over the same pixels, whose traits and attachments can differ.
    [[nodiscard]] std::shared_ptr<PXPixelBuffer> alias() const;

    [[nodiscard]] PixelFormat pixelFormat() const { return _format; }
    [[nodiscard]] const Planes& planes() const { return _planes; }
    [[nodiscard]] std::uint8_t* baseAddress() const { return _planes[0].bytes; }
    [[nodiscard]] std::size_t bytesPerRow() const { return _planes[0].bytesPerRow; }
    /// All the planes, when they are known to lie in one block; else empty.
    [[nodiscard]] Bytes contiguousBytes() const { return _block; }
    /// Whether vector code may read a little past the last row, as it can't in tightly packed foreign bytes.
    [[nodiscard]] bool isPadded() const { return _isPadded; }
    /// Null unless the pixels are in shared memory.
    [[nodiscard]] const std::shared_ptr<SharedMemory>& sharedMemory() const { return _sharedMemory; }
    [[nodiscard]] bool isCompatibleWithAttributes(const Dictionary& attributes) const;

private:
    const PixelFormat _format;
    const Planes _planes;
    const std::shared_ptr<const void> _backing;
    Bytes _block;
    bool _isPadded = true;
    std::shared_ptr<SharedMemory> _sharedMemory;
};

using PXPixelBufferRef = std::shared_ptr<PXPixelBuffer>;

} // namespace lumavex
