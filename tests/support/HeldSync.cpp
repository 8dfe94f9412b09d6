// Loaded into a program with LD_PRELOAD, it holds the sync of a file in one folder until a test lets it
// go, so that the test can act at the moment a finished file is on its way to the disk, however fast
// the disk is. The program and the services that it starts inherit it.
//
//   HELD_SYNC_FOLDER  the folder whose files' syncs are held; a file that has no name yet counts as in it
//   HELD_SYNC_SIGN    a file that is made while a sync is held; the sync goes on once the test removes it
//
// A sync of anything else, or of a folder, goes straight through.

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

bool isHeld(int descriptor)
{
    const char* folder = std::getenv("HELD_SYNC_FOLDER");
    struct stat status {};
    if (!folder || !*folder || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), target, sizeof target);
    return length > 0 && std::string_view(target, length).starts_with(std::string(folder) + "/");
}

void waitForTheTest()
{
    const char* sign = std::getenv("HELD_SYNC_SIGN");
    if (!sign)
        return;
    const int made = open(sign, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (made < 0)
        return;
    close(made);
    const timespec moment {0, 2'000'000};
    while (access(sign, F_OK) == 0)
        nanosleep(&moment, nullptr);
}

} // namespace

extern "C" int fsync(int descriptor)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    const int number = errno;
    if (isHeld(descriptor))
        waitForTheTest();
    errno = number;
    return real(descriptor);
}
