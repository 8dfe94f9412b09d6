#include <lumavex/platform/base/Files.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lumavex::test {
namespace {

using testing::HasSubstr;

const std::vector<std::string> programs {"cut", "export", "frame", "hud", "info", "modernize", "play", "record"};

std::string program(const std::string& name) { return builtFile("bin/lumavex-" + name); }

/// What a person gets wrong, or has wrong, and what the program must say of it.
struct Mistake {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    /// What the one line on standard error holds.
    std::string cause;
    std::vector<std::string> environment = {};
};

/// Files that aren't what they are given as.
class Mistakes : public testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(text) << std::string(2000, 'x') << "\nnot a movie\n";
        // Keep the Data itself: a span taken from a temporary would outlive the bytes it points at.
        std::optional<Data> contents = contentsOfFile(movie);
        ASSERT_TRUE(contents && contents->size() >= 4000);
        std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(contents->data()), 4000);
        std::filesystem::create_directory(folder);
    }

    void expectEach(const std::vector<Mistake>& mistakes) const
    {
        for (const Mistake& mistake : mistakes) {
            std::vector<std::string> command {program(mistake.name)};
            command.insert(command.end(), mistake.arguments.begin(), mistake.arguments.end());
            ProcessResult result = run(command, mistake.environment);
            std::string trace = mistake.name;
            for (const std::string& argument : mistake.arguments)
                trace += " " + argument;
            SCOPED_TRACE(trace);
            EXPECT_EQ(result.status, mistake.status);
            EXPECT_THAT(result.errors, HasSubstr(mistake.cause));
            EXPECT_EQ(std::ranges::count(result.errors, '\n'), 1) << result.errors;
        }
    }

    TemporaryDirectory directory;
    const std::string movie = clip();
    const std::string text = directory.file("notes.txt");
    const std::string truncated = directory.file("truncated.mp4");
    const std::string folder = directory.file("folder.mov");
    const std::string missing = directory.file("missing.mp4");
    const std::string out = directory.file("out.mov");
    const std::string nowhere = directory.file("nowhere/out.mov");
};

TEST_F(Mistakes, EveryProgramNamesAWrongOptionAndAnswersHelpAndVersion)
{
    for (const std::string& name : programs) {
        SCOPED_TRACE(name);
        ProcessResult wrong = run({program(name), "--foo", movie});
        EXPECT_EQ(wrong.status, 2);
        EXPECT_EQ(
            wrong.errors, "lumavex-" + name + ": unknown option --foo (lumavex-" + name + " --help lists them)\n");

        ProcessResult help = run({program(name), "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_THAT(help.output,
            testing::AllOf(testing::StartsWith("usage: lumavex-" + name), HasSubstr("--version"),
                HasSubstr("\nexample:\n  lumavex-" + name)));

        ProcessResult version = run({program(name), "--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_THAT(version.output, testing::MatchesRegex("lumavex-" + name + " [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    }
}

TEST_F(Mistakes, TheProgramsThatReadAMovieSayWhyTheyCant)
{
    std::vector<Mistake> mistakes;
    for (const auto& [name, before, after] :
        std::initializer_list<std::tuple<std::string, std::vector<std::string>, std::vector<std::string>>> {
            {"info", {}, {}},
            {"info", {"--editable"}, {}},
            {"frame", {}, {"1", directory.file("frame.png")}},
            {"cut", {out}, {"0", "1"}},
            {"export", {"LVExportOptionsKestraneMovie480p"}, {out}},
            {"modernize", {}, {out}},
            {"play", {}, {}},
        }) {
        auto with = [&](const std::string& source) {
            std::vector<std::string> arguments = before;
            arguments.push_back(source);
            arguments.insert(arguments.end(), after.begin(), after.end());
            return arguments;
        };
        mistakes.insert(mistakes.end(),
            {
                {name, with(missing), 1, missing + ": no such file"},
                {name, with(folder), 1, folder + ": is a folder, not a movie"},
                {name, with(text), 1, text + ": The file isn't a movie"},
                {name, with(truncated), 1, truncated + ": The movie can't be read: its index is missing or cut short."},
            });
    }
    expectEach(mistakes);
}

TEST_F(Mistakes, TimesAndNamesAreCheckedBeforeAnyWork)
{
    const std::string movieNames = "the name must end in .mov, .mp4, .m4v, .m4a, .3gp";
    expectEach({
        {"frame", {movie, "soon", directory.file("a.png")}, 2, "lumavex-frame: soon: not a time"},
        {"frame", {movie, "99", directory.file("a.png")}, 1, "99: the movie ends at 2.000 seconds"},
        {"frame", {movie, "1", directory.file("a.gif")}, 2,
            "a.gif: can't write .gif files; the name must end in .png, .jpg, .jpeg, .tif, .tiff"},
        {"cut", {out, movie, "1", "nan"}, 2, "lumavex-cut: nan: not a time"},
        {"cut", {out, movie, "-1", "1"}, 2, "lumavex-cut: -1: not a time"},
        {"cut", {out, movie, "5", "1"}, 1, movie + ": The movie ends before that range starts."},
        {"cut", {out, movie, "1.5", "1"}, 1, movie + ": the movie ends at 2.000 seconds, before that range does"},
        {"cut", {directory.file("out.mkv"), movie, "0", "1"}, 2, "out.mkv: can't write .mkv files; " + movieNames},
        {"cut", {nowhere, movie, "0", "1"}, 2, "the folder " + directory.file("nowhere") + " doesn't exist"},
        {"cut", {folder, movie, "0", "1"}, 2, folder + ": is a folder; give the name of a file to write"},
        {"modernize", {movie, directory.file("out.avi")}, 2, "out.avi: can't write .avi files"},
        {"modernize", {movie, movie}, 2, movie + ": is already there"},
        {"modernize", {movie, nowhere}, 2, "the folder " + directory.file("nowhere") + " doesn't exist"},
        {"export", {"LVExportOptionsKestraneMovie480p", movie, directory.file("out.mp4")}, 2,
            "can't write .mp4 files; the name must end in .mov"},
        {"export", {"LVExportOptionsKestraneMovie480p", movie, nowhere}, 2, "nowhere doesn't exist"},
        {"export", {"LVExportOptionsNone", movie, out}, 2, "LVExportOptionsNone: no such preset"},
        {"export", {"LVExportOptionsOrvaneM4V480pSD", movie, movie}, 2, movie + ": is already there"},
        {"record", {"--screen", "--seconds", "ten", out}, 2, "lumavex-record: --seconds ten: not a number"},
        {"record", {"--screen", "--seconds", "1", directory.file("out.mkv")}, 2, "can't write .mkv files"},
        {"record", {"--screen", "--seconds", "1", nowhere}, 2, "nowhere doesn't exist"},
        {"record", {"--screen", "--seconds", "1", folder}, 2, folder + ": is a folder"},
        {"record", {"--screen", out}, 2, "no display to record", {"DISPLAY="}},
        {"record", {out}, 2, "nothing to record"},
        {"play", {"--renderer", "paint", movie}, 2, "--renderer paint: give layer, surface or context"},
        {"hud", {"--png", directory.file("kit.jpg")}, 2, "kit.jpg: can't write .jpg files"},
    });
}

TEST_F(Mistakes, WithoutALengthRecordingGoesOnUntilCtrlC)
{
    // The virtual camera, which even a sanitized build keeps up with: a whole screen comes faster than it encodes
    // there.
    const std::vector<std::string> virtualDevices {"LUMAVEX_VIRTUAL_DEVICES=1"};
    std::string camera;
    std::istringstream listed(run({program("record"), "--list"}, virtualDevices).output);
    for (std::string line; camera.empty() && std::getline(listed, line);)
        if (line.find("camera") != std::string::npos)
            camera = line.substr(0, line.find('\t'));
    ASSERT_FALSE(camera.empty());
    const std::string recorded = directory.file("camera.mov");
    Process recording({program("record"), "--video", camera, recorded}, virtualDevices);
    // Its fragments reach the disk as they are written, so the file's own length says when enough is recorded.
    auto duration = [&] {
        ProcessResult probed
            = run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", recorded});
        return probed.status == 0 ? std::atof(probed.output.c_str()) : 0.0;
    };
    ASSERT_TRUE(waitUntil([&] { return duration() > 1; }, 60));
    recording.signal(SIGINT);
    ProcessResult ended = recording.wait();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_EQ(ended.errors, "");
    EXPECT_GT(std::stod(probe(recorded, "format=duration").at(0)), 1);
}

TEST(Modernize, ShowsTheLibrarysTraceOnlyToADeveloperWhoAsks)
{
    TemporaryDirectory directory;
    const std::string old = clip({.container = "mov", .videoCodec = "cinepak", .audioCodec = "pcm_mulaw"});
    ProcessResult quiet = run({program("modernize"), old, directory.file("quiet.mov")});
    EXPECT_EQ(quiet.status, 0) << quiet.errors;
    EXPECT_EQ(quiet.output, "modernized\n");
    EXPECT_EQ(quiet.errors, "");

    std::filesystem::create_directories(directory.file("settings/lumavex"));
    std::ofstream(directory.file("settings/lumavex/org.lumavex.media.plist"))
        << "<plist version=\"1.0\"><dict><key>lvmodernize_trace</key><integer>1</integer></dict></plist>\n";
    ProcessResult traced = run(
        {program("modernize"), old, directory.file("traced.mov")}, {"XDG_CONFIG_HOME=" + directory.file("settings")});
    EXPECT_EQ(traced.status, 0) << traced.errors;
    EXPECT_THAT(traced.errors, HasSubstr("lumavex-modernize: <<<< LVMovieModernizer >>>> "));
}

} // namespace
} // namespace lumavex::test
