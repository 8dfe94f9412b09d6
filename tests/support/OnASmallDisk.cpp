// usage: on_a_small_disk FOLDER PROGRAM [ARGUMENT...]
//
// Runs PROGRAM as the same user, in a user and a mount namespace of its own, with a disk of 160 KB
// mounted on FOLDER there: a real full disk for a test, without privileges. It must start single
// threaded, which a freshly started program is and a test program's forked child may not be.
// Ends with 125, and the step that was refused on its error output, when it can't have them.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int refused = 125;

bool writeText(const char* path, const std::string& text)
{
    int file = open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    bool isWritten = write(file, text.data(), text.size()) == ssize_t(text.size());
    int number = errno;
    close(file);
    errno = number;
    return isWritten;
}

int refuse(const char* step)
{
    std::fprintf(stderr, "%s: %s\n", step, std::strerror(errno));
    return refused;
}

/// The one ID that an ordinary user may map: their own, to itself.
std::string identityMap(unsigned id) { return std::to_string(id) + " " + std::to_string(id) + " 1"; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    // Whatever happens to the test that started it, the run goes with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const uid_t user = geteuid();
    const gid_t group = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return refuse("unshare");
    // The group map is only allowed once supplementary groups can no longer be changed.
    if (!writeText("/proc/self/setgroups", "deny") && errno != ENOENT)
        return refuse("/proc/self/setgroups");
    if (!writeText("/proc/self/uid_map", identityMap(user)))
        return refuse("/proc/self/uid_map");
    if (!writeText("/proc/self/gid_map", identityMap(group)))
        return refuse("/proc/self/gid_map");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return refuse("making the mounts private");
    if (mount("tmpfs", argv[1], "tmpfs", MS_NOSUID | MS_NODEV, "size=160k") != 0)
        return refuse("mounting the disk");
    // Not being root in the namespace, the program starts without the rights that the mount took.
    execv(argv[2], argv + 2);
    std::fprintf(stderr, "%s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
