#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

/// What a folder of /proc/self holds: each entry's name with what it links to, less the descriptor
/// that reading the folder takes.
std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> entries;
    auto reading = fs::canonical(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::error_code notALink;
        auto target = fs::read_symlink(entry.path(), notALink);
        if (target != reading)
            entries.insert(entry.path().filename().string() + " -> " + target.string());
    }
    return entries;
}

std::set<std::string> added(const std::set<std::string>& before, const std::set<std::string>& after)
{
    std::set<std::string> added;
    for (const auto& entry : after) {
        if (!before.contains(entry))
            added.insert(entry);
    }
    return added;
}

// An application that links the library but doesn't use it yet must pay nothing for it: static
// initialisers may neither start a thread nor keep a descriptor open. LUMAVEX_LIBRARY in the
// environment names another copy to load, such as an installed one.
TEST(Library, LoadingStartsNoThreadAndKeepsNoFileOpen)
{
    const char* path = std::getenv("LUMAVEX_LIBRARY");
    path = path && *path ? path : LUMAVEX_LIBRARY;
    auto threads = entriesOf("/proc/self/task");
    auto descriptors = entriesOf("/proc/self/fd");

    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();

    EXPECT_THAT(added(descriptors, entriesOf("/proc/self/fd")), testing::IsEmpty());
    EXPECT_EQ(entriesOf("/proc/self/task").size(), threads.size());
}

} // namespace
