/*
 * Duplicates descriptors and swaps or closes the owned one, storing the new number before the old
 * is closed.
 */
#include <lumavex/platform/base/FileDescriptor.h>

#include <fcntl.h>
#include <unistd.h>

namespace lumavex {

FileDescriptor FileDescriptor::duplicate() const { return FileDescriptor(fcntl(_descriptor, F_DUPFD_CLOEXEC, 0)); }

void FileDescriptor::reset(int descriptor)
{
    if (int old = std::exchange(_descriptor, descriptor); old >= 0)
        close(old);
}

} // namespace lumavex
