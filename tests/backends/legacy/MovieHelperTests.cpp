/*
 * Opens, copies and saves movies through LVMovie and LVDataReference and checks what a caller gets
 * back. Movies that open are first shown to use Kestrane, since the later expectations concern
 * that path. Two of the tests change the working folder, which the whole process shares, and each
 * puts the former one back before its temporary folder goes.
 */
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
    // Put back before the assertion, because a failing ASSERT_TRUE leaves the test at once and the
    // process would stay in a folder that is about to be removed.
    std::filesystem::current_path(before);
    ASSERT_TRUE(movie) << error->description();
    EXPECT_TRUE(movie->usesKestrane());
    EXPECT_EQ(movie->fileName(), directory.file("here.mp4"));
}

TEST(LegacyMovie, ResolvesTheStepsOfARelativePathAndTakesAWholePathAsWritten)
{
    TemporaryDirectory directory;
    std::filesystem::copy(clip(), directory.file("here.mp4"));
    // Declared after `directory` and so destroyed before it: the process leaves the folder first,
    // even when an assertion ends the test early.
    struct InDirectory {
        explicit InDirectory(const std::string& path) { std::filesystem::current_path(path); }
        ~InDirectory() { std::filesystem::current_path(before); }
        // A member's initializer runs ahead of the constructor's body, so this holds the folder
        // from before the change.
        std::filesystem::path before = std::filesystem::current_path();
    } inDirectory(directory.path());

    // No folder "gone" exists, so only a path without its steps reaches the files.
    std::shared_ptr<ZKError> error;
    auto movie = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, "gone/../here.mp4"}}, &error);
    ASSERT_TRUE(movie) << error->description();
    ASSERT_TRUE(movie->usesKestrane());
    EXPECT_EQ(movie->fileName(), directory.file("here.mp4"));
    EXPECT_TRUE(movie->writeToFile("gone/./../out.mov", {{LVMovieFlatten, true}}, &error)) << error->description();
    EXPECT_TRUE(std::filesystem::exists(directory.file("out.mov")));

    // A whole path keeps its steps, so the file system has to pass through "gone", and the open
    // fails.
    EXPECT_FALSE(LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, directory.file("gone/../here.mp4")}}));

    // A reference to a file says where it is as the server was told.
    EXPECT_EQ(LVDataReference::dataReferenceWithReferenceToFile("./gone/../here.mp4")->referenceFile(),
        directory.file("here.mp4"));
    EXPECT_EQ(LVDataReference::dataReferenceWithReferenceToFile("/a/../b.mov")->referenceFile(), "/a/../b.mov");
}

TEST(LegacyMovie, ACopyOpensTheSameDataWithTheSameSettings)
{
    const ZKColor red {1, 0, 0};
    auto movie = LVMovie::movieWithFile(clip());
    ASSERT_TRUE(movie && movie->usesKestrane());
    movie->setSelection(LVMakeTimeRange(LVMakeTime(5, 30), LVMakeTime(10, 30)));
    movie->setCurrentTime(LVMakeTime(12, 30));
    movie->setLoops(true);
    movie->setVolume(0.25);
    movie->setVisualBackgroundColor(red);

    for (const auto& copy : {movie->copy(), movie->copyDeep()}) {
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, movie);
        EXPECT_TRUE(copy->usesKestrane());
        EXPECT_EQ(copy->fileName(), movie->fileName());
        EXPECT_EQ(LVTimeCompare(copy->selectionStart(), LVMakeTime(5, 30)), 0);
        EXPECT_EQ(LVTimeCompare(copy->selectionDuration(), LVMakeTime(10, 30)), 0);
        EXPECT_EQ(LVTimeCompare(copy->currentTime(), LVMakeTime(12, 30)), 0);
        EXPECT_TRUE(copy->loops());
        EXPECT_FLOAT_EQ(copy->volume(), 0.25);
    }
    // The plain copy leaves the background colour behind; the deep one takes it along.
    EXPECT_NE(movie->copy()->visualBackgroundColor(), red);
    EXPECT_EQ(movie->copyDeep()->visualBackgroundColor(), red);
}

TEST(LegacyMovie, AddsEachTypeThatTheServerOpensOnce)
{
    // "mov" is there from the start, so adding it a second time would show as a count of 2.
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
