#pragma once

#include <filesystem>
#include <functional>

namespace lumavex::test {

/// Runs `test` with a disk of 160 KB mounted on a new folder `disk` of `parent`, taken away
/// afterwards: a real full disk, for a test of what one does.
///
/// Mounting needs a right that an ordinary user lacks. For such a user the test program runs this
/// one test again in a child process that has a user and a mount namespace of its own, in which
/// the user may mount the disk while staying who they are; the child's outcome and output become
/// this test's. Where user namespaces are refused too, the test is skipped and says so.
///
/// For a test's own thread, once in a test. The test program `RUNS on_a_small_disk`, the helper
/// that sets up the namespaces.
void onASmallDisk(
    const std::filesystem::path& parent, const std::function<void(const std::filesystem::path& disk)>& test);

} // namespace lumavex::test
