#include <tests/support/Process.h>
#include <tests/support/SmallDisk.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mount.h>

namespace lumavex::test {
namespace {

namespace fs = std::filesystem;

/// Set where a test runs again on a disk of its own: where the disk is mounted.
constexpr const char* mountedDiskVariable = "LUMAVEX_TEST_SMALL_DISK";

/// The helper's status when it was refused the namespaces or the disk.
constexpr int refusedStatus = 125;

/// Runs the current test again, on a disk mounted on `disk` in namespaces of its own, and makes
/// the outcome this test's.
void runAgainOnASmallDisk(const fs::path& disk)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The test program's own output file and shards are this run's, not the child's.
    ProcessResult child = run({"env", "-u", "GTEST_OUTPUT", "-u", "GTEST_SHARD_INDEX", "-u", "GTEST_TOTAL_SHARDS", "-u",
        "GTEST_SHARD_STATUS_FILE", std::string(mountedDiskVariable) + "=" + disk.string(),
        builtFile("tests/on_a_small_disk"), disk.string(), fs::read_symlink("/proc/self/exe").string(),
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    if (child.status == refusedStatus)
        GTEST_SKIP() << "No small disk can be mounted here: mounting needs privileges, and a user namespace, "
                        "which would do without them, was refused ("
                     << child.errors.substr(0, child.errors.find('\n')) << ")";
    std::string said = child.output + child.errors;
    if (child.status == 0 && said.find("[  SKIPPED ] 1 test") != std::string::npos)
        GTEST_SKIP() << "Skipped on its small disk, in a user namespace:\n" << said;
    if (child.status != 0 || said.find("[  PASSED  ] 1 test.") == std::string::npos)
        ADD_FAILURE() << "On its small disk, in a user namespace, the test ended with " << child.status << ":\n"
                      << said;
}

} // namespace

void onASmallDisk(const fs::path& parent, const std::function<void(const fs::path& disk)>& test)
{
    if (const char* mounted = std::getenv(mountedDiskVariable)) {
        test(mounted);
        return;
    }
    const fs::path disk = parent / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=160k") == 0) {
        struct Unmount {
            const fs::path& disk;
            ~Unmount() { umount2(disk.c_str(), MNT_DETACH); }
        } unmount {disk};
        test(disk);
        return;
    }
    if (errno != EPERM)
        GTEST_SKIP() << "No small disk can be mounted here: " << std::strerror(errno);
    runAgainOnASmallDisk(disk);
}

} // namespace lumavex::test
