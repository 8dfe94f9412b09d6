/*
 * Runs the built lumavex-export and lumavex-modernize programs as child processes and judges them
 * from outside: by exit status, by what they print, and by the files they leave. Sources come from
 * clip(), and outputs go to a TemporaryDirectory that belongs to one test. Where an output matters
 * for its pictures, the numbers coded in them are decoded again, which shows lost, repeated or
 * reordered frames.
 */
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

#include <csignal>
#include <fstream>

namespace lumavex::test {
namespace {

TEST(ExportExample, ListsThePresetsAndExports)
{
    ProcessResult listed = run({builtFile("bin/lumavex-export"), "--list"});
    ASSERT_EQ(listed.status, 0);
    std::istringstream lines(listed.output);
    std::vector<std::string> identifiers;
    // Each line must be an identifier, one tab and a name without tabs, so cutting at the first
    // tab gives the identifier alone.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_THAT(line, testing::MatchesRegex("LVExportOptions[A-Za-z0-9]+\t[^\t]+"));
        identifiers.push_back(line.substr(0, line.find('\t')));
    }
    EXPECT_EQ(identifiers.size(), 10u);
    EXPECT_EQ(identifiers.front(), "LVExportOptionsOrvaneM4VCellular");

    TemporaryDirectory folder;
    std::string destination = folder.file("out.m4v");
    ProcessResult exported = run(
        {builtFile("bin/lumavex-export"), "LVExportOptionsOrvaneM4V480pSD", clip({.frameCount = 45}), destination});
    ASSERT_EQ(exported.status, 0) << exported.errors;
    // Progress is for a terminal; in a pipe there is nothing to say.
    EXPECT_EQ(exported.errors, "");
    EXPECT_EQ(decodedBarCodes(destination), numbers(0, 44));
    EXPECT_EQ(run({builtFile("bin/lumavex-export"), "nonsense", clip(), destination}).status, 2);
}

TEST(ExportExample, CancelsOnInterrupt)
{
    TemporaryDirectory folder;
    std::string source = clip({.frameCount = 900, .width = 1280, .height = 720});
    Process exporting(
        {builtFile("bin/lumavex-export"), "LVExportOptionsKestraneMovie720p", source, folder.file("out.mov")});
    // It writes into a file without a name in the destination's folder, which only its descriptors show.
    const std::string descriptors = "/proc/" + std::to_string(exporting.pid()) + "/fd";
    // A descriptor's link shows the path of its open file, so a link into the folder means that
    // the output is open. Opening the listing with an error code gives an empty loop, not a throw,
    // if the process has already ended.
    ASSERT_TRUE(waitUntil([&] {
        std::error_code ended;
        for (const auto& entry : std::filesystem::directory_iterator(descriptors, ended)) {
            if (std::filesystem::read_symlink(entry, ended).string().starts_with(folder.path().string() + "/"))
                return true;
        }
        return false;
    }));
    exporting.signal(SIGINT);
    ProcessResult result = exporting.wait();
    // By shell custom, a program ended by a signal reports 128 plus its number: 128 + 2 for SIGINT
    // is 130.
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.errors, "cancelled\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(ModernizeExample, SaysWhetherItModernized)
{
    TemporaryDirectory folder;
    std::string old = clip({.container = "mov", .videoCodec = "cinepak", .audioCodec = "pcm_mulaw"});
    ProcessResult first = run({builtFile("bin/lumavex-modernize"), old, folder.file("new.mov")});
    EXPECT_EQ(first.output, "modernized\n");
    ProcessResult second = run({builtFile("bin/lumavex-modernize"), folder.file("new.mov"), folder.file("again.mov")});
    EXPECT_EQ(second.output, "not required\n");
    EXPECT_FALSE(std::filesystem::exists(folder.file("again.mov")));

    // Its interim files are named after the source, whose name may be as long as a folder allows.
    const std::string longest = folder.file(std::string(251, 'n') + ".mov");
    // 251 letters and the four of ".mov" make 255 bytes, the longest name that common Linux file
    // systems take, so an interim name that only added to it would be refused.
    std::filesystem::copy_file(old, longest);
    ProcessResult third = run({builtFile("bin/lumavex-modernize"), longest, folder.file("third.mov")});
    EXPECT_EQ(third.output, "modernized\n") << third.errors;
}

} // namespace
} // namespace lumavex::test
