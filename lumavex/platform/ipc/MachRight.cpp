/*
 * Answers questions about a right from its one shared descriptor, asking the kernel afresh on each
 * call, so an answer can be out of date as soon as it is given.
 */
#include <lumavex/platform/ipc/MachRight.h>

#include <lumavex/platform/base/SharedMemory.h>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavex {

MachRight::MachRight(FileDescriptor descriptor)
    : _descriptor(descriptor ? std::make_shared<FileDescriptor>(std::move(descriptor)) : nullptr)
{
}

MachRight MachRight::memoryEntry(const std::shared_ptr<SharedMemory>& memory)
{
    MachRight entry;
    // The entry points at the descriptor inside `memory` but shares ownership of the whole block,
    // so neither goes while a right to it is left.
    if (memory)
        entry._descriptor = {memory, &memory->descriptor()};
    return entry;
}

bool MachRight::isDead() const
{
    // No events are asked for, as `poll` reports a hang-up or an error regardless. It skips a
    // negative descriptor, hence the separate test for null.
    pollfd hangUp {descriptor(), 0, 0};
    return !_descriptor || poll(&hangUp, 1, 0) > 0;
}

std::shared_ptr<SharedMemory> MachRight::map(std::uint64_t leastSize, bool isWritable) const
{
    auto memory = _descriptor ? SharedMemory::map(_descriptor->duplicate(), isWritable) : nullptr;
    return memory && memory->bytes().size() >= leastSize ? memory : nullptr;
}

std::optional<std::vector<std::uint8_t>> MachRight::copyMemory(std::uint64_t size) const
{
    struct stat status {};
    if (!_descriptor || fstat(descriptor(), &status) != 0 || std::uint64_t(status.st_size) < size)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t done = 0; done < size;) {
        ssize_t read = TEMP_FAILURE_RETRY(pread(descriptor(), bytes.data() + done, size - done, off_t(done)));
        // Zero means that the block shrank after `fstat`.
        if (read <= 0)
            return std::nullopt;
        done += std::size_t(read);
    }
    return bytes;
}

} // namespace lumavex
