#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/graphics/ImageFile.h>
#include <tests/support/Clips.h>
#include <tests/support/Encoders.h>
#include <tests/support/Process.h>
#include <tests/support/Sanitizer.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>
#include <tests/support/WebServer.h>

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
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
        for (const std::string extension : {".mov", ".png"})
            std::filesystem::create_symlink(loop(extension), loop(extension));
    }

    /// Names that can't be looked up, as the system says of each, with an extension that a program writes.
    [[nodiscard]] std::vector<std::pair<std::string, std::string>> unreachable(const std::string& extension) const
    {
        std::string deep = directory.path();
        while (deep.size() < 5000)
            deep += "/folder";
        return {
            {directory.file(std::string(256 - extension.size(), 'n') + extension), "File name too long"},
            {deep + "/out" + extension, "File name too long"},
            {loop(extension), "Too many levels of symbolic links"},
        };
    }
    [[nodiscard]] std::string loop(const std::string& extension) const { return directory.file("loop" + extension); }

    void expectEach(const std::vector<Mistake>& mistakes) const
    {
        for (const Mistake& mistake : mistakes) {
            // A program that waits where it should have refused is stopped, and fails the row.
            std::vector<std::string> command {"timeout", "60", program(mistake.name)};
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
        // A single dash is refused as an option too, not taken for a file or an output name.
        for (const std::string option : {"--foo", "-x"}) {
            ProcessResult wrong = run({program(name), option, movie});
            EXPECT_EQ(wrong.status, 2) << option;
            EXPECT_EQ(wrong.errors,
                "lumavex-" + name + ": unknown option " + option + " (lumavex-" + name + " --help lists them)\n");
        }

        ProcessResult help = run({program(name), "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_THAT(help.output,
            testing::AllOf(testing::StartsWith("usage: lumavex-" + name), HasSubstr("--version"),
                HasSubstr("\nexample:\n  lumavex-" + name)));

        ProcessResult version = run({program(name), "--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_THAT(version.output, testing::MatchesRegex("lumavex-" + name + " [0-9]+\\.[0-9]+\\.[0-9]+\n"));

        ProcessResult shortHelp = run({program(name), "-h"});
        EXPECT_EQ(shortHelp.status, 0);
        EXPECT_EQ(shortHelp.output, help.output);
        EXPECT_THAT(help.output, HasSubstr("\nexit status:\n  0  "));

        // After "--" nothing is an option, not even --help: the program never answers it as one.
        ProcessResult ended = run({"timeout", "60", program(name), "--", "--help"}, {"DISPLAY="});
        EXPECT_NE(ended.status, 0);
        EXPECT_EQ(ended.output, "");
        EXPECT_THAT(ended.errors, testing::Not(HasSubstr("unknown option")));
    }
}

TEST_F(Mistakes, ADoubleDashEndsTheOptionsSoThatAFileMayBeginWithADash)
{
    // Named as a user in that folder would name them, so that the names themselves begin with dashes.
    for (const std::string name : {"-h.mp4", "-h", "--version"}) {
        std::filesystem::copy_file(movie, directory.file(name));
        const ProcessResult read
            = run({"sh", "-c", "cd \"$0\" && exec \"$1\" -- \"$2\"", directory.path().string(), program("info"), name});
        EXPECT_EQ(read.status, 0) << name << ": " << read.errors;
        EXPECT_THAT(read.output, HasSubstr("duration: 2.000")) << name;
    }
    const ProcessResult named = run({program("info"), "--editable", "--", "--editable"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.errors, "--editable: no such file\n");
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
        for (const auto& [source, cause] : unreachable(".mov"))
            mistakes.push_back({name, with(source), 1, source + ": " + cause});
    }
    expectEach(mistakes);
}

TEST_F(Mistakes, TheProgramsThatWriteAFileSayWhyTheyCantWriteIt)
{
    std::vector<Mistake> mistakes;
    for (const auto& [name, before, extension] :
        std::initializer_list<std::tuple<std::string, std::vector<std::string>, std::string>> {
            {"frame", {movie, "1"}, ".png"},
            {"cut", {}, ".mov"},
            {"export", {"LVExportOptionsKestraneMovie480p", movie}, ".mov"},
            {"modernize", {movie}, ".mov"},
            {"record", {"--video", "org.lumavex.virtual.camera", "--seconds", "1"}, ".mov"},
            {"hud", {"--png"}, ".png"},
        }) {
        for (const auto& [destination, cause] : unreachable(extension)) {
            std::vector<std::string> arguments = before;
            arguments.push_back(destination);
            if (name == "cut")
                arguments.insert(arguments.end(), {movie, "0", "1"});
            mistakes.push_back({name, arguments, 2, destination + ": " + cause, {"LUMAVEX_VIRTUAL_DEVICES=1"}});
        }
    }
    expectEach(mistakes);
}

TEST_F(Mistakes, TimesAndNamesAreCheckedBeforeAnyWork)
{
    const std::string movieNames = "the name must end in .mov, .mp4, .m4v, .m4a, .3gp";
    expectEach({
        {"frame", {movie, "soon", directory.file("a.png")}, 2, "lumavex-frame: soon: not a time"},
        {"frame", {movie, "99", directory.file("a.png")}, 1, "lumavex-frame: 99: the movie ends at 2.000 seconds"},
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
        {"modernize", {movie, nowhere}, 2, "the folder " + directory.file("nowhere") + " doesn't exist"},
        {"export", {"LVExportOptionsKestraneMovie480p", movie, directory.file("out.mp4")}, 2,
            "can't write .mp4 files; the name must end in .mov"},
        {"export", {"LVExportOptionsKestraneMovie480p", movie, nowhere}, 2, "nowhere doesn't exist"},
        {"export", {"LVExportOptionsNone", movie, out}, 2, "LVExportOptionsNone: no such preset"},
        {"record", {"--screen", "--seconds", "ten", out}, 2, "lumavex-record: --seconds ten: not a number"},
        {"record", {"--screen", "--seconds", "1", directory.file("out.mkv")}, 2, "can't write .mkv files"},
        {"record", {"--screen", "--seconds", "1", nowhere}, 2, "nowhere doesn't exist"},
        {"record", {"--screen", "--seconds", "1", folder}, 2, folder + ": is a folder"},
        {"record", {"--screen", out}, 2, "no display to record: --screen needs a desktop", {"DISPLAY="}},
        {"record", {"--screen", out}, 2, "no display to record", {"DISPLAY=:4242"}},
        {"record", {out}, 2, "nothing to record"},
        {"play", {"--renderer", "paint", movie}, 2, "--renderer paint: give layer, surface or context"},
        {"hud", {"--png", directory.file("kit.jpg")}, 2, "kit.jpg: can't write .jpg files"},
        {"hud", {movie}, 2, "lumavex-hud: no display to show the kit on: its window needs a desktop; --png draws",
            {"DISPLAY="}},
        {"hud", {}, 2, "needs a desktop", {"DISPLAY=:4242"}},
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

TEST(Run, SaysNothingOfItsBuildWhenThereIsNothingToBuild)
{
    const std::filesystem::path tree = std::filesystem::path(builtFile("bin")).parent_path();
    const std::filesystem::path root = tree.parent_path().parent_path();
    if (!std::filesystem::exists(root / "run") || !std::filesystem::equivalent(tree, root / "build/release"))
        GTEST_SKIP() << "./run builds build/release, and this is another build";
    // The tests run once everything is built, so there is nothing for it to build.
    const std::string movie = clip();
    const ProcessResult direct = run({program("info"), movie});
    const ProcessResult result = run({root / "run", "info", movie});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output, direct.output);

    // A benchmark that isn't there is refused before anything is built or measured.
    const ProcessResult unknown = run({root / "run", "bench", "cut", "nosuch"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.errors, HasSubstr("There is no benchmark named 'nosuch'. Benchmarks: capture compositor"));
    EXPECT_EQ(unknown.output, "");
}

TEST(Test, ListsItsTestsAndSaysWhenAFilterMatchesNone)
{
    const std::filesystem::path tree = std::filesystem::path(builtFile("bin")).parent_path();
    const std::filesystem::path root = tree.parent_path().parent_path();
    if (!std::filesystem::exists(root / "test") || !std::filesystem::equivalent(tree, root / "build/release"))
        GTEST_SKIP() << "./test builds build/release, and this is another build";
    const testing::TestInfo& self = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string("command_line.") + self.test_suite_name() + "." + self.name();

    const ProcessResult all = run({root / "test", "--list"});
    EXPECT_EQ(all.status, 0) << all.errors;
    EXPECT_THAT(all.output, HasSubstr("\n" + name + "\n"));

    // The filter that the README shows picks some tests, and not all of them.
    std::ifstream readme(root / "README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(text, shown, std::regex("`\\./test ([a-z_][^ `]*)`"))) << "no filter in the README";
    const ProcessResult some = run({root / "test", "--list", shown[1]});
    EXPECT_EQ(some.status, 0) << some.errors;
    EXPECT_GT(std::ranges::count(some.output, '\n'), 0);
    EXPECT_LT(std::ranges::count(some.output, '\n'), std::ranges::count(all.output, '\n'));

    const ProcessResult none = run({root / "test", "NoTestIsCalledThis"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.output, "");
    EXPECT_THAT(none.errors, HasSubstr("no test's name matches 'NoTestIsCalledThis'"));
}

/// The command as a user who isn't root runs it, for whom a file's permissions hold. Root is one in a user
/// namespace of its own where it is an ordinary user, who owns what root owns outside.
std::vector<std::string> asAnOrdinaryUser(std::vector<std::string> command)
{
    if (geteuid() == 0)
        command.insert(command.begin(), {"unshare", "--map-user=1000", "--map-group=1000"});
    return command;
}

TEST(Permissions, AFileThatCantBeWrittenOrReadIsNamedWithTheCauseAlone)
{
    TemporaryDirectory directory;
    const std::string movie = clip();
    const std::string folder = directory.file("ro");
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0555));
    const std::string out = folder + "/out.mov";
    const std::string picture = folder + "/out.png";
    const std::string secret = directory.file("secret.mp4");
    std::filesystem::copy_file(movie, secret);
    std::filesystem::permissions(secret, std::filesystem::perms::none);
    // A folder whose names can't be looked up.
    const std::string locked = directory.file("locked");
    std::filesystem::create_directory(locked);
    std::filesystem::copy_file(movie, locked + "/movie.mp4");
    std::filesystem::permissions(locked, std::filesystem::perms(0666));
    const std::string hidden = locked + "/movie.mp4";
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"cut", out, movie, "0", "1"}, out},
        {{"export", "LVExportOptionsKestraneMovie480p", movie, out}, out},
        {{"modernize", movie, out}, out},
        {{"record", "--video", "org.lumavex.virtual.camera", "--seconds", "1", out}, out},
        {{"frame", movie, "1", picture}, picture},
        {{"hud", "--png", picture}, picture},
        {{"info", secret}, secret},
        {{"play", secret}, secret},
        {{"info", hidden}, hidden},
        {{"frame", hidden, "1", directory.file("out.png")}, hidden},
        {{"cut", locked + "/out.mov", movie, "0", "1"}, locked + "/out.mov"},
        {{"export", "LVExportOptionsKestraneMovie480p", hidden, directory.file("out.mov")}, hidden},
        {{"modernize", movie, locked + "/out.mov"}, locked + "/out.mov"},
        {{"record", "--video", "org.lumavex.virtual.camera", "--seconds", "1", locked + "/out.mov"},
            locked + "/out.mov"},
    };
    for (auto [command, path] : rows) {
        SCOPED_TRACE(command[0]);
        command[0] = program(command[0]);
        const ProcessResult result = run(asAnOrdinaryUser(command), {"LUMAVEX_VIRTUAL_DEVICES=1"});
        EXPECT_NE(result.status, 0);
        EXPECT_EQ(result.errors, path + ": Permission denied\n");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::permissions(locked, std::filesystem::perms(0755));
}

TEST(Destination, EveryProgramFollowsALinkOnlyWhereTheSystemWould)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Another user's link is made by root";
    TemporaryDirectory directory;
    const std::string movie = clip();
    const std::string legacy = clip({.container = "mov", .videoCodec = "cinepak", .audioCodec = "pcm_mulaw"});
    // A folder that everyone writes in and that keeps each one's files their own, as /tmp does.
    const std::filesystem::path shared = directory.path() / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms(01777));
    const std::string settings = directory.file("important.conf");
    std::ofstream(settings) << "settings\n";
    struct Row {
        std::string name;
        /// OUT stands for the link.
        std::vector<std::string> arguments;
        std::string extension;
    };
    const Row rows[] = {
        {"cut", {"OUT", movie, "0", "1"}, ".mov"},
        {"export", {"LVExportOptionsKestraneMovie480p", movie, "OUT"}, ".mov"},
        {"modernize", {legacy, "OUT"}, ".mov"},
        {"record", {"--video", "org.lumavex.virtual.camera", "--seconds", "1", "OUT"}, ".mov"},
        {"frame", {movie, "1", "OUT"}, ".png"},
        {"hud", {"--png", "OUT"}, ".png"},
    };
    for (const Row& row : rows) {
        const std::string mine = directory.file(row.name + row.extension);
        // Another user's link, one of the user's own to their file, and one of theirs to a file of another kind.
        const std::string planted = shared / (row.name + "-planted" + row.extension);
        const std::string own = shared / (row.name + "-own" + row.extension);
        const std::string astray = shared / (row.name + "-astray" + row.extension);
        std::filesystem::create_symlink(mine, planted);
        ASSERT_EQ(lchown(planted.c_str(), 64002, 64002), 0);
        std::filesystem::create_symlink(mine, own);
        std::filesystem::create_symlink(settings, astray);
        const std::tuple<std::string, int, std::string> cases[] = {
            {planted, 2, planted + ": a link that another user left in a shared folder, which isn't followed\n"},
            {astray, 2, astray + ": a link to " + settings + ", and can't write .conf files; the name must end in "},
            {own, 0, ""},
        };
        for (const auto& [link, status, said] : cases) {
            SCOPED_TRACE(row.name + " " + link);
            std::ofstream(mine) << "mine\n";
            std::vector<std::string> command {program(row.name)};
            for (const std::string& argument : row.arguments)
                command.push_back(argument == "OUT" ? link : argument);
            const ProcessResult result = run(asAnOrdinaryUser(command), {"LUMAVEX_VIRTUAL_DEVICES=1"});
            EXPECT_EQ(result.status, status);
            EXPECT_THAT(result.errors, testing::StartsWith(said));
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            EXPECT_EQ(contentsOfFile(mine)->text() == "mine\n", status != 0);
            EXPECT_EQ(contentsOfFile(settings)->text(), "settings\n");
        }
    }
}

TEST(Destination, EveryProgramThatWritesAFileReplacesOneThatIsThere)
{
    TemporaryDirectory directory;
    const std::string movie = clip();
    const std::string legacy = clip({.container = "mov", .videoCodec = "cinepak", .audioCodec = "pcm_mulaw"});
    const std::string source = directory.file("source.mov");
    std::filesystem::copy_file(movie, source);
    struct Row {
        std::string name;
        /// OUT stands for the file.
        std::vector<std::string> arguments;
        std::string out;
        /// How long the new movie is.
        double seconds = 0;
    };
    const Row rows[] = {
        {"cut", {"OUT", movie, "0", "1"}, "cut.mov", 1},
        // Saving over the source, which the cut reads until the new file is complete.
        {"cut", {"OUT", source, "0.5", "1"}, "source.mov", 1},
        {"export", {"LVExportOptionsKestraneMovie480p", movie, "OUT"}, "export.mov", 2},
        {"modernize", {legacy, "OUT"}, "modernize.mov", 2},
        {"record", {"--video", "org.lumavex.virtual.camera", "--seconds", "1", "OUT"}, "record.mov", 1},
        {"frame", {movie, "1", "OUT"}, "frame.png"},
        {"hud", {"--png", "OUT"}, "hud.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + " " + row.out);
        const std::string out = directory.file(row.out);
        if (row.out != "source.mov")
            std::ofstream(out) << "an older file\n";
        // A private file stays private.
        std::filesystem::permissions(out, std::filesystem::perms(0600));
        std::vector<std::string> command {program(row.name)};
        for (const std::string& argument : row.arguments)
            command.push_back(argument == "OUT" ? out : argument);
        const ProcessResult result = run(command, {"LUMAVEX_VIRTUAL_DEVICES=1"});
        EXPECT_EQ(result.status, 0) << result.errors;
        if (row.out.ends_with(".png"))
            EXPECT_TRUE(decodeImageFile(contentsOfFile(out)->bytes()));
        else
            EXPECT_NEAR(std::stod(probe(out, "format=duration").at(0)), row.seconds, 0.1);
        EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms(0600));
        EXPECT_THAT(run({program(row.name), "--help"}).output,
            HasSubstr(" is replaced only once the new file is complete, and keeps its permissions;\nuntil then, and "
                      "after a failure or a cancel, it stays as it was."));
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        left.push_back(entry.path().filename());
    std::ranges::sort(left);
    EXPECT_THAT(left,
        testing::ElementsAre(
            "cut.mov", "export.mov", "frame.png", "hud.png", "modernize.mov", "record.mov", "source.mov"));
}

/// What a person reads on a terminal that was sent `written`: a carriage return goes back to the start of its
/// line, and ESC [ K clears the rest of it.
std::string shownOnTerminal(const std::string& written)
{
    constexpr std::string_view clearToEnd = "\033[K";
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t at = 0; at < written.size(); ++at) {
        std::string& line = lines.back();
        if (written[at] == '\r') {
            column = 0;
        } else if (written[at] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (std::string_view(written).substr(at).starts_with(clearToEnd)) {
            line.resize(column);
            at += clearToEnd.size() - 1;
        } else {
            if (column < line.size())
                line[column] = written[at];
            else
                line.push_back(written[at]);
            ++column;
        }
    }
    std::string shown;
    for (std::size_t index = 0; index < lines.size(); ++index)
        shown.append(index ? "\n" : "").append(lines[index]);
    return shown;
}

/// A program at work, stopped with Ctrl-C on the terminal that it was started on, or with another signal.
struct Interruption {
    std::string test;
    /// The program is lumavex-NAME.
    std::string name;
    /// IN stands for the movie that it is given, OUT for the file that it writes.
    std::vector<std::string> arguments;
    ClipRecipe source = {};
    /// Whether it reads its movie from a web server that withholds the second half of the file until the
    /// Ctrl-C, so that it can't be done by then.
    bool readsFromTheWeb = false;
    /// What the terminal shows once it is at work; none for a program whose window says so.
    std::string working = {};
    /// All that the terminal shows at the end, where OUT stands for the file.
    std::string shown = {};
    /// Whether the file holds what was done by then, a whole movie only shorter, in place of nothing.
    bool keepsWhatWasDone = false;
    /// Whether OUT is there already, and so stays as it was.
    bool isOverAFile = false;
    /// Whether the signal comes while the finished file is synced, before it takes OUT's place: the sync is
    /// held until the program has taken the signal, in place of waiting for `working`.
    bool comesDuringTheSync = false;
    /// SIGINT, from Ctrl-C, or SIGTERM, sent to the program as a logout or a service's stop sends it.
    int signal = SIGINT;
};

void PrintTo(const Interruption& row, std::ostream* stream) { *stream << row.test; }

/// Whether a signal sent to the process waits for one of its threads to take it.
bool hasSignalPending(int pid)
{
    const std::string process = "/proc/" + std::to_string(pid);
    auto pending = [](const std::filesystem::path& status, std::string_view field) {
        std::ifstream lines(status);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(field))
                return std::stoull(line.substr(field.size()), nullptr, 16) != 0;
        }
        return false;
    };
    std::error_code gone;
    for (const auto& thread : std::filesystem::directory_iterator(process + "/task", gone)) {
        if (pending(thread.path() / "status", "SigPnd:"))
            return true;
    }
    return pending(process + "/status", "ShdPnd:");
}

class Interrupted : public testing::TestWithParam<Interruption> { };

TEST_P(Interrupted, EndsByItsSignalWithALineThatSaysSoAndLeavesNoPartOfAFile)
{
    const Interruption& row = GetParam();
    TemporaryDirectory directory;
    WebServer server;
    const std::string source = clip(row.source);
    const std::string out = directory.file("out.mov");
    auto placed = [&](std::string text) {
        if (auto at = text.find("OUT"); at != std::string::npos)
            text.replace(at, 3, out);
        return text == "IN" ? (row.readsFromTheWeb ? server.url(source).absoluteString() : source) : text;
    };
    std::vector<std::string> command {program(row.name)};
    std::ranges::transform(row.arguments, std::back_inserter(command), placed);
    if (row.readsFromTheWeb)
        server.stallsFrom = std::filesystem::file_size(source) / 2;
    const std::string older = "an older file\n";
    if (row.isOverAFile)
        std::ofstream(out) << older;
    // A temporary folder of its own, which no other test writes in.
    TemporaryDirectory scratch, holding;
    std::vector<std::string> environment {"TMPDIR=" + scratch.path().string()};
    const std::string held = holding.file("held");
    if (row.comesDuringTheSync) {
        environment.insert(environment.end(),
            {"LD_PRELOAD=" + builtFile("tests/held_sync.so"), "HELD_SYNC_FOLDER=" + directory.path().string(),
                "HELD_SYNC_SIGN=" + held});
        if (isAddressSanitized)
            environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    }
    Process running(command, environment, Process::OnATerminal());
    auto interrupt = [&] {
        if (row.signal == SIGINT)
            running.pressCtrlC();
        else
            running.signal(row.signal);
    };

    if (row.comesDuringTheSync) {
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(held); }, 60)) << running.errorsSoFar();
        // Sent straight to the program, so that it is pending once sent, and the sync goes on only once
        // the program has taken it.
        running.signal(row.signal);
        ASSERT_TRUE(waitUntil([&] { return !hasSignalPending(running.pid()); }));
        std::filesystem::remove(held);
    } else if (row.working.empty()) {
        const std::string pid = std::to_string(running.pid());
        ASSERT_TRUE(
            waitUntil([&] { return run({"xdotool", "search", "--onlyvisible", "--pid", pid}).status == 0; }, 60))
            << running.errorsSoFar();
        interrupt();
    } else {
        const std::regex working(row.working);
        ASSERT_TRUE(waitUntil([&] { return std::regex_search(shownOnTerminal(running.errorsSoFar()), working); }, 60))
            << running.errorsSoFar();
        interrupt();
    }
    server.stallsFrom = UINT64_MAX;
    const ProcessResult ended = running.waitAtMost(60);

    // Ended by the signal, once it has cleaned up, so that a shell loop that runs it stops too.
    EXPECT_EQ(ended.signal, row.signal);
    EXPECT_EQ(ended.output, "");
    // What the program started goes with it, and without a word.
    EXPECT_TRUE(waitUntil([&] { return running.isTerminalClosed(); }, 30));
    const std::string written = running.errorsSoFar();
    EXPECT_EQ(shownOnTerminal(written), placed(row.shown)) << testing::PrintToString(written);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path()))
        left.push_back(entry.path().filename());
    if (row.isOverAFile) {
        EXPECT_EQ(left, std::vector<std::string> {"out.mov"});
        EXPECT_EQ(contentsOfFile(out)->text(), older);
    } else if (row.keepsWhatWasDone) {
        EXPECT_EQ(left, std::vector<std::string> {"out.mov"});
        EXPECT_EQ(decodingComplaints(out), "");
        EXPECT_LE(std::stod(probe(out, "format=duration").at(0)), std::stod(probe(source, "format=duration").at(0)));
    } else {
        EXPECT_THAT(left, testing::IsEmpty());
    }
    // Nor does anything that it made on the way.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

/// A movie whose sound is uncompressed, so that its first half holds more than one of the blocks after which
/// saving a cut says how far it has come.
const ClipRecipe cutSource {
    .container = "mov", .frameCount = 300, .audioCodec = "pcm_s16le", .options = {"-movflags", "+faststart"}};

/// A movie that only the legacy engine reads, long enough that each step of its conversion is still at work when
/// the Ctrl-C comes.
const ClipRecipe legacyMovie {
    .container = "mov", .frameCount = 3600, .videoCodec = videoEncoder("rle "), .audioCodec = "pcm_mulaw"};

const Interruption cutInterrupted {
    .test = "Cut",
    .name = "cut",
    .arguments = {"OUT", "IN", "0", "10"},
    .source = cutSource,
    .readsFromTheWeb = true,
    .working = "saving: ",
    .shown = "cancelled\n",
};

/// Once every byte is written, while the file goes to the disk, which can take longer than the writing. A signal
/// that comes once the file has taken its place is too late: the program has saved it and says so by ending well.
const Interruption cutInterruptedDuringTheSync {
    .test = "CutDuringTheSync",
    .name = "cut",
    .arguments = {"OUT", "IN", "0", "10"},
    .source = cutSource,
    .shown = "cancelled\n",
    .comesDuringTheSync = true,
};

const Interruption modernizeInterruptedWhileItWrites {
    .test = "ModernizeWhileItWrites",
    .name = "modernize",
    .arguments = {"IN", "OUT"},
    .source = legacyMovie,
    .working = "modernizing: 9[1-8]%",
    .shown = "cancelled; OUT holds what was done by then\n",
    .keepsWhatWasDone = true,
};

const Interruption exportInterrupted {
    .test = "Export",
    .name = "export",
    .arguments = {"LVExportOptionsKestraneMovie720p", "IN", "OUT"},
    .source = {.container = "mov", .frameCount = 900, .width = 1280, .height = 720},
    .working = "exporting: [1-9]",
    .shown = "cancelled\n",
};

/// The same interruption over a file that is there already, which it leaves as it was.
Interruption overAFile(Interruption row)
{
    row.shown = "cancelled\n";
    row.keepsWhatWasDone = false;
    row.isOverAFile = true;
    return row;
}

/// The same, ended by SIGTERM in place of Ctrl-C.
Interruption terminated(Interruption row)
{
    row.test += "ByTerm";
    row.signal = SIGTERM;
    return row;
}

INSTANTIATE_TEST_SUITE_P(EveryProgramThatWorksForAWhile, Interrupted,
    testing::Values(cutInterrupted, cutInterruptedDuringTheSync, exportInterrupted,
        // Up to 10% the run looks at the source, and up to 90% the legacy engine decodes its tracks into
        // interim files; only then is the new file written.
        Interruption {
            .test = "ModernizeBeforeItWrites",
            .name = "modernize",
            .arguments = {"IN", "OUT"},
            .source = legacyMovie,
            .working = "modernizing: [1-8][0-9]%",
            .shown = "cancelled\n",
        },
        modernizeInterruptedWhileItWrites, Interruption {.test = "Play", .name = "play", .arguments = {"IN"}},
        Interruption {.test = "PlayForEditing", .name = "play", .arguments = {"--editable", "IN"}},
        Interruption {.test = "Hud", .name = "hud", .arguments = {"IN"}}),
    [](const auto& row) { return row.param.test; });

// Over a file that is there already, which a cancel leaves as it was, even once the new one is being written.
INSTANTIATE_TEST_SUITE_P(EveryProgramThatWritesAFileOverAnother, Interrupted,
    testing::Values(overAFile(cutInterrupted), overAFile(cutInterruptedDuringTheSync), overAFile(exportInterrupted),
        overAFile(modernizeInterruptedWhileItWrites), terminated(overAFile(modernizeInterruptedWhileItWrites))),
    [](const auto& row) { return row.param.test; });

INSTANTIATE_TEST_SUITE_P(EveryProgramThatWritesAFileToldToEnd, Interrupted,
    testing::Values(
        terminated(cutInterrupted), terminated(exportInterrupted), terminated(modernizeInterruptedWhileItWrites)),
    [](const auto& row) { return row.param.test; });

/// Whatever ends a program that writes a movie, it leaves no part of one beside its destination, nor any
/// interim file among the temporary ones.
TEST(Killed, AProgramThatWritesLeavesNothingBesideItsDestination)
{
    struct Case {
        std::string name;
        /// OUT stands for the file that it writes.
        std::vector<std::string> arguments;
        /// What the terminal shows when it is killed; empty for: as soon as its flattening service runs.
        std::string writing;
    };
    const std::string modern = clip({.container = "mov", .frameCount = 1800, .width = 640, .height = 480});
    const std::string old = clip(legacyMovie);
    TemporaryDirectory sources;
    const std::string reference = sources.file("reference.mov");
    ProcessResult cut = run({program("cut"), "--reference", reference, old, "0", "120"});
    ASSERT_EQ(cut.status, 0) << cut.errors;
    const Case cases[] = {
        {"export", {"LVExportOptionsOrvaneM4V480pSD", modern, "OUT"}, "exporting: [1-9]"},
        // While the legacy engine decodes the tracks into interim files, and once the new file is written.
        {"modernize", {old, "OUT"}, "modernizing: [2-8][0-9]%"},
        {"modernize", {old, "OUT"}, "modernizing: 9[1-8]%"},
        // A reference movie is first flattened by a service of its own into a whole copy, which the
        // run then converts: killed while the service writes the copy, and while the run reads it.
        {"modernize", {reference, "OUT"}, ""},
        {"modernize", {reference, "OUT"}, "modernizing: [2-8][0-9]%"},
    };
    auto flatteningService = [](const Process& running) {
        for (int child : childrenOf(running.pid())) {
            std::ifstream name("/proc/" + std::to_string(child) + "/comm");
            if (std::string line; std::getline(name, line) && line.starts_with("org.lumavex.Mod"))
                return child;
        }
        return 0;
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name + " of " + each.arguments.front() + " at " + each.writing);
        TemporaryDirectory destination, scratch;
        std::vector<std::string> command {program(each.name)};
        for (const std::string& argument : each.arguments)
            command.push_back(
                argument == "OUT" ? destination.file(each.name == "export" ? "out.m4v" : "out.mov") : argument);
        Process running(command, {"TMPDIR=" + scratch.path().string()}, Process::OnATerminal());
        const std::regex writing(each.writing);
        int service = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                if (each.writing.empty())
                    return (service = flatteningService(running)) != 0;
                return std::regex_search(shownOnTerminal(running.errorsSoFar()), writing);
            },
            60))
            << running.errorsSoFar();
        running.signal(SIGKILL);
        EXPECT_EQ(running.waitAtMost(30).status, 128 + SIGKILL);
        // A service that outlives its client a moment has let go of every file once it has gone.
        EXPECT_TRUE(waitUntil([&] {
            std::error_code gone;
            return service == 0
                || std::filesystem::directory_iterator("/proc/" + std::to_string(service) + "/fd", gone)
                == std::filesystem::directory_iterator();
        }));
        EXPECT_TRUE(std::filesystem::is_empty(destination.path()));
        for (const auto& left : std::filesystem::directory_iterator(scratch.path()))
            ADD_FAILURE() << each.writing << " left " << left.path();
    }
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

TEST(Modernize, IsNeededExactlyWhereInfoNamesTheLegacyEngine)
{
    TemporaryDirectory directory;
    auto referring = [&](const std::string& media) {
        std::string path = directory.file("reference-" + std::filesystem::path(media).stem().string() + ".mov");
        ProcessResult cut = run({program("cut"), "--reference", path, media, "0", "1.5"});
        EXPECT_EQ(cut.status, 0) << cut.errors;
        return path;
    };
    const std::vector<std::string> oldMP3 {"-tag:a", "0x5500736D", "-strict", "unofficial"};
    const std::string cinepak = clip({.container = "mov", .videoCodec = "cinepak", .audioCodec = ""});
    struct Case {
        std::string name;
        std::string path;
        /// What info says, and what modernize does.
        std::string engine;
        std::string outcome;
    };
    const Case cases[] = {
        {"H.264 and AAC", clip({.container = "mov"}), "modern", "not required"},
        {"H.263 and MP3",
            clip({.container = "mov", .width = 176, .height = 144, .videoCodec = "h263", .audioCodec = "libmp3lame"}),
            "legacy", "modernized"},
        {"µ-law sound", clip({.container = "mov", .audioCodec = "pcm_mulaw"}), "legacy", "modernized"},
        {"MP3 in the old sound header", clip({.container = "mov", .audioCodec = "libmp3lame", .options = oldMP3}),
            "legacy", "modernized"},
        {"Cinepak", cinepak, "legacy", "modernized"},
        // A reference movie needs it only for what the modern engine can't play where it points.
        {"reference to H.264", referring(clip({.container = "mov"})), "modern", "not required"},
        {"reference to Cinepak", referring(cinepak), "legacy", "modernized"},
        {"VP9 and Opus in WebM", clip({.container = "webm", .videoCodec = "libvpx-vp9", .audioCodec = "libopus"}),
            "modern", "not required"},
        {"MPEG-4 in AVI", clip({.container = "avi", .videoCodec = "mpeg4", .audioCodec = "libmp3lame"}), "legacy",
            "modernized"},
    };
    for (int number = 0; const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ProcessResult info = run({program("info"), each.path});
        ASSERT_EQ(info.status, 0) << info.errors;
        std::smatch engine;
        ASSERT_TRUE(std::regex_search(info.output, engine, std::regex("^engine: (\\w+)"))) << info.output;
        EXPECT_EQ(engine[1], each.engine) << info.output;
        ProcessResult modernized
            = run({program("modernize"), each.path, directory.file(std::to_string(++number) + ".mov")});
        EXPECT_EQ(modernized.status, 0) << modernized.errors;
        EXPECT_EQ(modernized.output, each.outcome + "\n");
    }
}

/// A copy of `path` in which every `from` is `to`, as a file whose codec nothing knows has it.
std::string withCodeReplaced(
    const std::string& path, std::string_view from, std::string_view to, const std::string& copy)
{
    std::optional<Data> contents = contentsOfFile(path);
    EXPECT_TRUE(contents);
    std::string bytes(reinterpret_cast<const char*>(contents->data()), contents->size());
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1))
        bytes.replace(at, from.size(), to);
    EXPECT_TRUE(writeFile(copy, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    return copy;
}

TEST(Refusals, NameTheSourceFirstAndSayWhy)
{
    TemporaryDirectory directory;
    const std::string movie = clip({.container = "mov"});
    const std::string unknown = withCodeReplaced(movie, "avc1", "zzzz", directory.file("unknown.mov"));
    const std::string unprintable = withCodeReplaced(movie, "avc1", "\x01\x02zz", directory.file("unprintable.mov"));
    // A fragmented movie's header without its fragments: tracks, and nothing in them.
    const std::string fragmented = clip({.options = {"-movflags", "frag_keyframe+empty_moov"}});
    std::optional<Data> whole = contentsOfFile(fragmented);
    ASSERT_TRUE(whole);
    const std::string header = directory.file("header.mp4");
    std::string_view bytes(reinterpret_cast<const char*>(whole->data()), whole->size());
    ASSERT_TRUE(writeFile(header, whole->bytes().first(bytes.find("moof") - 4)));
    const std::string protectedMovie = directory.file("protected.mp4");
    ASSERT_EQ(run({"ffmpeg", "-v", "error", "-i", clip(), "-c", "copy", "-encryption_scheme", "cenc-aes-ctr",
                      "-encryption_key", "00112233445566778899aabbccddeeff", "-encryption_kid",
                      "00112233445566778899aabbccddeeff", protectedMovie})
                  .status,
        0);

    // Sound whose table counts its frames, under a code that nothing knows, so that the size of a frame is unknown.
    const std::string unknownSound = withCodeReplaced(
        clip({.container = "mov", .audioCodec = "pcm_s16le"}), "sowt", "zzzz", directory.file("unknown sound.mov"));
    const std::string pictureAlone = clip({.audioCodec = ""});

    const std::string exported = ": The movie couldn't be exported. ";
    const std::string legacyTrack = ": A track that only the legacy engine reads couldn't be prepared for conversion. ";
    const std::string encrypted = "The movie is protected: the samples of track 1 are encrypted";
    struct Refusal {
        std::string program;
        std::string source;
        std::string line;
        std::string preset = "LVExportOptionsOrvaneM4VCellular";
    };
    const Refusal refusals[] = {
        {"export", unknown, unknown + exported + "There is no decoder for the picture of track 1 (zzzz)."},
        {"export", unprintable,
            unprintable + exported + "There is no decoder for the picture of track 1 (0x01027A7A)."},
        {"export", header, header + exported + "The movie is 0 s long: it holds no picture or sound to export."},
        {"export", protectedMovie, protectedMovie + exported + encrypted + "."},
        {"modernize", unknown, unknown + legacyTrack + "There is no decoder for the picture of track 1 (zzzz)."},
        {"modernize", protectedMovie, protectedMovie + ": " + encrypted + ", so it can't be saved."},
        {"cut", protectedMovie, protectedMovie + ": " + encrypted + ", so it can't be saved."},
        {"export", pictureAlone,
            pictureAlone + exported + "The movie holds no sound, and the preset exports sound alone.",
            "LVExportOptionsOrvaneM4A"},
        {"export", unknownSound, unknownSound + exported + "There is no decoder for the sound of track 2 (zzzz)."},
        {"modernize", unknownSound,
            unknownSound + legacyTrack + "There is no decoder for the sound of track 2 (zzzz)."},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.program + " " + refusal.source);
        const std::string destination = directory.file("out.m4v");
        std::vector<std::string> command {program(refusal.program)};
        if (refusal.program == "export")
            command.push_back(refusal.preset);
        if (refusal.program == "cut")
            command.insert(command.end(), {destination, refusal.source, "0.5", "1"});
        else
            command.insert(command.end(), {refusal.source, destination});
        ProcessResult result = run(command);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.errors, refusal.line + "\n");
        EXPECT_EQ(result.output, "");
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
}

} // namespace
} // namespace lumavex::test
