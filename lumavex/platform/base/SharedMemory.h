#pragma once

#include <lumavex/platform/base/FileDescriptor.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

namespace lumavex {

/// A mapped block of memory that can be sent to another process by its descriptor. Its size is
/// sealed, so the sender can't pull pages from under the receiver.
class SharedMemory {
public:
    /// Filled with zeros. Null when the system has none to give.
    [[nodiscard]] static std::shared_ptr<SharedMemory> create(std::size_t size);
    /// A sealed block that holds `parts` one after another, written through its descriptor and
    /// never mapped here, which is cheaper for a block that is only sent. Closed when the system
    /// has no memory for it.
    [[nodiscard]] static FileDescriptor sealedCopyOf(std::initializer_list<std::span<const std::uint8_t>> parts);
    /// Maps what a peer sent, for reading or for writing too. Null unless it is sealed against shrinking.
    [[nodiscard]] static std::shared_ptr<SharedMemory> map(FileDescriptor descriptor, bool isWritable = false);
    ~SharedMemory();

    [[nodiscard]] std::span<std::uint8_t> bytes() const { return _bytes; }
    [[nodiscard]] const FileDescriptor& descriptor() const { return _descriptor; }

private:
    SharedMemory() = default;
    static std::shared_ptr<SharedMemory> map(FileDescriptor descriptor, std::size_t size, int protection);

    FileDescriptor _descriptor;
    std::span<std::uint8_t> _bytes;
};

} // namespace lumavex
