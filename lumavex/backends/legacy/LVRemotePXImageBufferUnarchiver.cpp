#include <lumavex/backends/legacy/LVRemotePXImageBufferUnarchiver.h>

#include <lumavex/platform/base/SharedMemory.h>

namespace lumavex {
namespace {

/// Far more than a sound server uses, and few enough to leave the application its descriptors.
constexpr std::size_t mostRegions = 128;

PXPixelBufferRef pixelBufferOver(std::span<std::uint8_t> bytes, const PixelBufferDescription& description,
    std::span<const wire::PlaneDescription> planes, std::shared_ptr<const void> backing)
{
    PXPixelBuffer::Layout layout {.bytesPerRow {description.bytesPerRow}};
    if (description.planeCount > 0
        && (description.planeCount != planes.size() || planes.size() > layout.offsets.size()))
        return nullptr;
    for (std::size_t index = 0; index < description.planeCount; ++index) {
        layout.offsets[index] = planes[index].offset;
        layout.bytesPerRow[index] = planes[index].bytesPerRow;
    }
    return PXPixelBuffer::createWithBytes(saturatingCast<int>(description.width),
        saturatingCast<int>(description.height), description.pixelFormat, bytes, layout, std::move(backing));
}

} // namespace

void LVRemotePXImageBufferUnarchiver::mapMemory(std::uint64_t address, const MachRight& memoryEntry)
{
    if (auto memory = address != 0 && _regions.size() < mostRegions ? memoryEntry.map(1) : nullptr)
        _regions[address] = std::move(memory);
}

PXPixelBufferRef LVRemotePXImageBufferUnarchiver::createPixelBuffer(Bytes description,
    const wire::PlaneDescriptions& planes, std::uint64_t address, std::uint64_t size,
    std::shared_ptr<const void> lease) const
{
    auto described = takeNative<PixelBufferDescription>(description);
    auto region = _regions.find(address);
    if (!described || !description.empty() || region == _regions.end() || size > region->second->bytes().size())
        return nullptr;
    std::pair backing(region->second, std::move(lease));
    return pixelBufferOver(
        region->second->bytes().first(size), *described, planes, std::make_shared<decltype(backing)>(backing));
}

PXPixelBufferRef LVRemotePXImageBufferUnarchiver::createPixelBufferWithGlazen(const MachRight& surface)
{
    struct Header {
        PixelBufferDescription description;
        std::array<wire::PlaneDescription, 4> planes;
    };
    auto memory = surface.map(sizeof(Header));
    Bytes rest = memory ? memory->bytes() : Bytes();
    auto header = takeNative<Header>(rest);
    if (!header || header->description.planeCount > header->planes.size())
        return nullptr;
    return pixelBufferOver(memory->bytes().subspan(sizeof(Header)), header->description,
        std::span(header->planes).first(header->description.planeCount), memory);
}

} // namespace lumavex
