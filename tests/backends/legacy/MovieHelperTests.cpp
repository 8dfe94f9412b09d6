#include <tests/support/Clips.h>
#include <tests/support/TemporaryDirectory.h>

#include <filesystem>
#include <gmock/gmock.h>
#include <lumavex/lumavex.h>

namespace lumavex::test {
namespace {

using testing::Contains;

TEST(LegacyMovie, OpensAPathThatIsRelativeToTheApplicationsFolder)
{
    TemporaryDirectory directory;
    std::filesystem::copy(clip(), directory.file("here.mp4"));
    // Started while the application was elsewhere.
    auto first = LVMovie::movieWithFile(clip());
    ASSERT_TRUE(first && first->usesKestrane());

    auto before = std::filesystem::current_path();
    std::filesystem::current_path(directory.path());
    std::shared_ptr<ZKError> error;
    auto movie = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, "here.mp4"}}, &error);
    std::filesystem::current_path(before);
    ASSERT_TRUE(movie) << error->description();
    EXPECT_TRUE(movie->usesKestrane());
    EXPECT_EQ(movie->fileName(), directory.file("here.mp4"));
}

TEST(LegacyMovie, AddsEachTypeThatTheServerOpensOnce)
{
    std::vector<std::string> types {"txt", "mov"};
    LVMovie::addTypesToArray(types, fourCC("eat "), true, false, false);
    EXPECT_EQ(types.at(0), "txt");
    EXPECT_EQ(types.at(1), "mov");
    EXPECT_EQ(std::ranges::count(types, "mov"), 1);
    EXPECT_THAT(types, Contains("mp4"));
    EXPECT_THAT(types, Contains("avi"));
}

} // namespace
} // namespace lumavex::test
