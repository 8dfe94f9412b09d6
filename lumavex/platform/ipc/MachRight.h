#pragma once

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/base/ZKError.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavex {

class SharedMemory;

// Why a message couldn't be sent or received.
inline constexpr Errstat errSendInvalidData = 0x10000002;
inline constexpr Errstat errSendInvalidDestination = 0x10000003;
inline constexpr Errstat errSendNoResources = 0x1000000d;
inline constexpr Errstat errReceiveInvalidData = 0x10004008;
inline constexpr Errstat errReceivePortDied = 0x10004009;

/// The right to send to a port, or to map a block of memory. Copies share it, any thread may use it,
/// and it can travel to another process in a message. A default one is the null right.
class MachRight {
public:
    MachRight() = default;
    explicit MachRight(FileDescriptor descriptor);
    /// A memory entry; the null right for no memory.
    [[nodiscard]] static MachRight memoryEntry(const std::shared_ptr<SharedMemory>& memory);

    explicit operator bool() const { return bool(_descriptor); }
    bool operator==(const MachRight&) const = default;
    /// Negative for the null right.
    [[nodiscard]] int descriptor() const { return _descriptor ? _descriptor->get() : -1; }

    /// Whether nobody can receive from the port any more. True of the null right.
    [[nodiscard]] bool isDead() const;
    /// Maps a memory entry for reading, or for writing too. Null unless it holds `leastSize` bytes.
    [[nodiscard]] std::shared_ptr<SharedMemory> map(std::uint64_t leastSize, bool isWritable = false) const;
    /// Copies the first `size` bytes of a memory entry without mapping it, which is cheaper for a
    /// small block that is read once. Nothing unless it holds that many.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> copyMemory(std::uint64_t size) const;

private:
    std::shared_ptr<const FileDescriptor> _descriptor;
};

} // namespace lumavex
