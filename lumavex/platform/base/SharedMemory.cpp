#include <lumavex/platform/base/SharedMemory.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavex {

std::shared_ptr<SharedMemory> SharedMemory::create(std::size_t size)
{
    FileDescriptor descriptor(memfd_create("lumavex", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!descriptor || ftruncate(descriptor.get(), off_t(size)) != 0
        || fcntl(descriptor.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        return nullptr;
    return map(std::move(descriptor), size, PROT_READ | PROT_WRITE);
}

std::shared_ptr<SharedMemory> SharedMemory::map(FileDescriptor descriptor, bool isWritable)
{
    struct stat status {};
    int seals = fcntl(descriptor.get(), F_GET_SEALS);
    if (seals < 0 || !(seals & F_SEAL_SHRINK) || fstat(descriptor.get(), &status) != 0)
        return nullptr;
    return map(std::move(descriptor), std::size_t(status.st_size), isWritable ? PROT_READ | PROT_WRITE : PROT_READ);
}

std::shared_ptr<SharedMemory> SharedMemory::map(FileDescriptor descriptor, std::size_t size, int protection)
{
    void* address = mmap(nullptr, size, protection, MAP_SHARED, descriptor.get(), 0);
    if (address == MAP_FAILED)
        return nullptr;
    std::shared_ptr<SharedMemory> memory(new SharedMemory);
    memory->_descriptor = std::move(descriptor);
    memory->_bytes = {static_cast<std::uint8_t*>(address), size};
    return memory;
}

SharedMemory::~SharedMemory() { munmap(_bytes.data(), _bytes.size()); }

} // namespace lumavex
