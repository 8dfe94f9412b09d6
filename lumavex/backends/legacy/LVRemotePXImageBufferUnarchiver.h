#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/protocol/ImageRoutines.h>

#include <map>

namespace lumavex {

/// Makes pixel buffers over the memory that the server has placed in this process, without copying.
/// It trusts nothing that it is told. One thread at a time may use it; its buffers may outlive it.
class LVRemotePXImageBufferUnarchiver {
public:
    void mapMemory(std::uint64_t address, const MachRight& memoryEntry);
    void unmapMemory(std::uint64_t address) { _regions.erase(address); }

    /// Null unless every plane lies within `size` bytes of a mapped address. `lease` is let go with the buffer.
    [[nodiscard]] PXPixelBufferRef createPixelBuffer(Bytes description, const wire::PlaneDescriptions& planes,
        std::uint64_t address, std::uint64_t size, std::shared_ptr<const void> lease) const;
    /// Over a surface, which describes itself. Null for anything else.
    [[nodiscard]] static PXPixelBufferRef createPixelBufferWithGlazen(const MachRight& surface);

private:
    std::map<std::uint64_t, std::shared_ptr<SharedMemory>> _regions;
};

} // namespace lumavex
