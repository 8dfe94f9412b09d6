#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <csignal>
#include <filesystem>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

std::string player() { return builtFile("bin/lumavex-play"); }

TEST(Play, ShowsTheMovieInAWindowOfItsNameAndSize)
{
    // A display of the test's own, where no other window can cover the picture.
    Process server({"Xvfb", "-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_TRUE(waitUntil([&] { return server.outputSoFar().ends_with('\n'); }));
    const std::string display = ":" + std::to_string(std::stoi(server.outputSoFar()));

    const std::string path = clip({.frameCount = 20});
    Process play({player(), path}, {"DISPLAY=" + display});
    const ProcessResult found = run({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                        std::filesystem::path(path).filename()},
        {"DISPLAY=" + display});
    ASSERT_EQ(found.status, 0);

    TemporaryDirectory directory;
    const std::string shot = directory.file("shot.png");
    EXPECT_TRUE(waitUntil([&] {
        return run({"ffmpeg", "-y", "-f", "x11grab", "-draw_mouse", "0", "-window_id",
                       std::to_string(std::stol(found.output)), "-i", display, "-frames:v", "1", shot})
                   .status
            == 0
            && decodedBarCodes(shot) == std::vector {19};
    }));
    EXPECT_THAT(probe(shot, "stream=width,height"), testing::ElementsAre("160,96"));
    server.signal(SIGTERM);
    server.wait();
}

TEST(Play, EndsWithTheRightStatus)
{
    const std::string path = clip({.frameCount = 20});
    const ProcessResult played = run({"timeout", "60", player(), "--quit-at-end", path});
    EXPECT_EQ(played.status, 0) << played.errors;

    const ProcessResult unseen = run({"timeout", "60", player(), path}, {"DISPLAY="});
    EXPECT_EQ(unseen.status, 0);
    EXPECT_THAT(unseen.errors, testing::HasSubstr("no display"));

    EXPECT_EQ(run({player(), "--help"}).status, 0);
    EXPECT_EQ(run({player(), "/no/such/file.mp4"}).status, 1);
    EXPECT_EQ(run({player()}).status, 2);
}

} // namespace

} // namespace lumavex::test
