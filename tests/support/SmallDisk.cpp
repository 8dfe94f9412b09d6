#include <tests/support/SmallDisk.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumavex::test {
namespace {

namespace fs = std::filesystem;

/// Set in the child that runs a test again: where its disk is mounted.
constexpr std::string_view mountedDiskVariable = "LUMAVEX_TEST_SMALL_DISK";

bool mountSmallDisk(const char* folder)
{
    return mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, "size=160k") == 0;
}

/// What the child does before it runs the test again, in order; the names are for messages.
enum class Step { unshare, setgroups, userMap, groupMap, privateMounts, mount, exec };
constexpr const char* stepNames[] = {"unshare", "/proc/self/setgroups", "/proc/self/uid_map", "/proc/self/gid_map",
    "making the mounts private", "mounting the disk", "running the test program"};

/// The step at which the child gave up, and why.
struct SetupFailure {
    Step step;
    int number;
};

/// Everything the child needs, made before it is forked: a child of a program with threads may
/// only make system calls until it runs another program.
struct ChildPlan {
    std::string program;
    std::string filter;
    std::string userMap;
    std::string groupMap;
    std::string disk;
    std::vector<std::string> environment;
    std::vector<char*> argumentPointers;
    std::vector<char*> environmentPointers;

    explicit ChildPlan(const fs::path& disk)
        : program(fs::read_symlink("/proc/self/exe"))
        , userMap(std::to_string(geteuid()) + " " + std::to_string(geteuid()) + " 1")
        , groupMap(std::to_string(getegid()) + " " + std::to_string(getegid()) + " 1")
        , disk(disk)
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
        // The test program's own settings (an output file, shards, repeats) are this run's, not the child's.
        for (char** each = environ; *each; ++each)
            if (!std::string_view(*each).starts_with("GTEST_")
                && !std::string_view(*each).starts_with(mountedDiskVariable))
                environment.emplace_back(*each);
        environment.push_back(std::string(mountedDiskVariable) + "=" + this->disk);
        argumentPointers = {program.data(), filter.data(), nullptr};
        for (std::string& each : environment)
            environmentPointers.push_back(each.data());
        environmentPointers.push_back(nullptr);
    }
};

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

[[noreturn]] void giveUp(int report, Step step)
{
    SetupFailure failure {step, errno};
    (void)!write(report, &failure, sizeof failure);
    _exit(127);
}

/// In the forked child: becomes the same user in namespaces of its own, mounts the disk there and
/// runs the test again, its output going to `output`. A step that fails is told through `report`.
[[noreturn]] void runInNamespaces(const ChildPlan& plan, int report, int output)
{
    // Whatever happens to this run, the child goes with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        giveUp(report, Step::unshare);
    if (!writeText("/proc/self/setgroups", "deny") && errno != ENOENT)
        giveUp(report, Step::setgroups);
    if (!writeText("/proc/self/uid_map", plan.userMap))
        giveUp(report, Step::userMap);
    if (!writeText("/proc/self/gid_map", plan.groupMap))
        giveUp(report, Step::groupMap);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        giveUp(report, Step::privateMounts);
    if (!mountSmallDisk(plan.disk.c_str()))
        giveUp(report, Step::mount);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    execve(plan.program.c_str(), plan.argumentPointers.data(), plan.environmentPointers.data());
    giveUp(report, Step::exec);
}

std::string contents(int descriptor)
{
    std::string text;
    char block[65536];
    for (ssize_t count; (count = pread(descriptor, block, sizeof block, off_t(text.size()))) > 0;)
        text.append(block, std::size_t(count));
    return text;
}

/// Runs the current test again in a child with namespaces of its own, and makes its outcome this test's.
void runAgainInNamespaces(const fs::path& disk)
{
    ChildPlan plan(disk);
    int output = memfd_create("small-disk-test", MFD_CLOEXEC);
    int report[2];
    ASSERT_GE(output, 0) << std::strerror(errno);
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0) << std::strerror(errno);
    pid_t child = fork();
    if (child == 0)
        runInNamespaces(plan, report[1], output);
    close(report[1]);
    SetupFailure failure {};
    ssize_t reported = -1;
    while (child > 0 && (reported = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) { }
    close(report[0]);
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    std::string said = contents(output);
    close(output);
    ASSERT_GT(child, 0) << "fork: " << std::strerror(errno);

    if (reported == sizeof failure) {
        std::string why = std::string(stepNames[int(failure.step)]) + ": " + std::strerror(failure.number);
        if (failure.step == Step::mount)
            GTEST_SKIP() << "No small disk can be mounted here, not even in a user namespace (" << why << ")";
        GTEST_SKIP() << "No small disk can be mounted here: that needs privileges, and user namespaces, "
                        "which would do without them, are refused ("
                     << why << ")";
    }
    bool hasExited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (hasExited && said.find("[  SKIPPED ] 1 test") != std::string::npos)
        GTEST_SKIP() << "Skipped on its small disk, in a user namespace:\n" << said;
    if (!hasExited || said.find("[  PASSED  ] 1 test.") == std::string::npos)
        ADD_FAILURE() << "On its small disk, in a user namespace, the test "
                      << (WIFSIGNALED(status) ? "was killed by " + std::string(strsignal(WTERMSIG(status)))
                                              : "ended with " + std::to_string(WEXITSTATUS(status)))
                      << ":\n"
                      << said;
}

} // namespace

void onASmallDisk(const fs::path& parent, const std::function<void(const fs::path& disk)>& test)
{
    if (const char* mounted = std::getenv(std::string(mountedDiskVariable).c_str())) {
        test(mounted);
        return;
    }
    const fs::path disk = parent / "disk";
    fs::create_directory(disk);
    if (mountSmallDisk(disk.c_str())) {
        struct Unmount {
            const fs::path& disk;
            ~Unmount() { umount2(disk.c_str(), MNT_DETACH); }
        } unmount {disk};
        test(disk);
        return;
    }
    if (errno != EPERM)
        GTEST_SKIP() << "No small disk can be mounted here: " << std::strerror(errno);
    runAgainInNamespaces(disk);
}

} // namespace lumavex::test
