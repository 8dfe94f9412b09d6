#include <lumavex/platform/base/SharedMemory.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <vector>

namespace lumavex {
namespace {

FileDescriptor sealableFile() { return FileDescriptor(memfd_create("lumavex", MFD_CLOEXEC | MFD_ALLOW_SEALING)); }

bool sealSize(const FileDescriptor& descriptor)
{
    return fcntl(descriptor.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0;
}

} // namespace

std::shared_ptr<SharedMemory> SharedMemory::create(std::size_t size)
{
    FileDescriptor descriptor = sealableFile();
    if (!descriptor || ftruncate(descriptor.get(), off_t(size)) != 0 || !sealSize(descriptor))
        return nullptr;
    return map(std::move(descriptor), size, PROT_READ | PROT_WRITE);
}

FileDescriptor SharedMemory::sealedCopyOf(std::initializer_list<std::span<const std::uint8_t>> parts)
{
    std::vector<iovec> pieces;
    std::size_t size = 0;
    for (std::span<const std::uint8_t> part : parts) {
        pieces.push_back({const_cast<std::uint8_t*>(part.data()), part.size()});
        size += part.size();
    }
    // A file in memory takes the whole of a write unless memory runs out.
    FileDescriptor descriptor = sealableFile();
    if (!descriptor || TEMP_FAILURE_RETRY(writev(descriptor.get(), pieces.data(), int(pieces.size()))) != ssize_t(size)
        || !sealSize(descriptor))
        return {};
    return descriptor;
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
