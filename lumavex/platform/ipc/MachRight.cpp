#include <lumavex/platform/ipc/MachRight.h>

#include <lumavex/platform/base/SharedMemory.h>

#include <poll.h>

namespace lumavex {

MachRight::MachRight(FileDescriptor descriptor)
    : _descriptor(descriptor ? std::make_shared<FileDescriptor>(std::move(descriptor)) : nullptr)
{
}

MachRight MachRight::memoryEntry(const std::shared_ptr<SharedMemory>& memory)
{
    MachRight entry;
    if (memory)
        entry._descriptor = {memory, &memory->descriptor()};
    return entry;
}

bool MachRight::isDead() const
{
    pollfd hangUp {descriptor(), 0, 0};
    return !_descriptor || poll(&hangUp, 1, 0) > 0;
}

std::shared_ptr<SharedMemory> MachRight::map(std::uint64_t leastSize, bool isWritable) const
{
    auto memory = _descriptor ? SharedMemory::map(_descriptor->duplicate(), isWritable) : nullptr;
    return memory && memory->bytes().size() >= leastSize ? memory : nullptr;
}

} // namespace lumavex
