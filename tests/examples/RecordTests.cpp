#include <lumavex/platform/base/Files.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/Sanitizer.h>
#include <tests/support/SmallDisk.h>
#include <tests/support/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace lumavex::test {
namespace {

const std::vector<std::string> virtualDevices {"LUMAVEX_VIRTUAL_DEVICES=1"};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        result.push_back(line);
    return result;
}

/// The identifier of the first listed device whose line holds `word`.
std::string deviceWith(std::string_view word, const std::vector<std::string>& environment = {})
{
    for (auto& line : lines(run({builtFile("bin/lumavex-record"), "--list"}, environment).output))
        if (line.find(word) != std::string::npos)
            return line.substr(0, line.find('\t'));
    return {};
}

double number(const std::string& text)
{
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

/// What ffprobe says of one stream's entry, such as "codec_name".
std::string probe(const std::string& path, std::string_view stream, std::string_view entry)
{
    auto result = run({"ffprobe", "-v", "error", "-select_streams", std::string(stream), "-show_entries",
        "stream=" + std::string(entry), "-of", "csv=p=0", path});
    auto text = result.output;
    while (!text.empty() && (text.back() == '\n' || text.back() == ','))
        text.pop_back();
    return text;
}

TEST(Record, ListsOneDeviceALineIdentifierFirst)
{
    auto listed = run({builtFile("bin/lumavex-record"), "--list"}, virtualDevices);
    EXPECT_EQ(listed.status, 0);
    auto all = lines(listed.output);
    ASSERT_FALSE(all.empty());
    for (auto& line : all)
        EXPECT_NE(line.find('\t'), std::string::npos) << line;
    EXPECT_EQ(run({builtFile("bin/lumavex-record"), "--seconds"}).status, 2);

    // Without the virtual devices the list depends on the machine; an empty one must not be silent.
    auto real = run({builtFile("bin/lumavex-record"), "--list"});
    EXPECT_EQ(real.status, 0);
    EXPECT_EQ(real.output.empty(), real.errors.find("no camera or microphone found") != std::string::npos)
        << real.output << real.errors;
}

TEST(Record, RecordsTheScreenAndASineSourceIntoOneFile)
{
    auto loaded = run({"pactl", "load-module", "module-sine-source", "source_name=lumavex_record_sine", "frequency=440",
        "rate=48000"});
    ASSERT_EQ(loaded.status, 0) << loaded.errors;
    // A name of its own: tests that run beside this one load sine sources of their own, and go.
    auto sine = deviceWith("lumavex_record_sine");
    ASSERT_FALSE(sine.empty());
    TemporaryDirectory directory;
    auto path = directory.path() / "screen.mov";
    auto recorded = run({builtFile("bin/lumavex-record"), "--screen", "--audio", sine, "--seconds", "4", path});
    run({"pactl", "unload-module", lines(loaded.output).at(0)});
    ASSERT_EQ(recorded.status, 0) << recorded.errors;

    auto decoded = run({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(decoded.output + decoded.errors, "");
    EXPECT_EQ(probe(path, "v", "codec_name"), "h264");
    EXPECT_EQ(probe(path, "a", "codec_name"), "aac");
    EXPECT_NEAR(number(probe(path, "v", "duration")), 4, 0.5);
    EXPECT_NEAR(number(probe(path, "a", "duration")), 4, 0.5);
    EXPECT_NEAR(pitchOf(decodedSound(path)), 440, 5);
    // Thirty pictures a second, not the screen input's floor of fifteen: the pictures lie on a grid
    // of thirtieths, which a busy machine may leave gaps in.
    auto times = run(
        {"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time", "-of", "csv=p=0", path});
    std::vector<double> seconds;
    for (auto& line : lines(times.output))
        seconds.push_back(number(line));
    std::ranges::sort(seconds);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < seconds.size(); ++i)
        gaps.push_back(seconds[i] - seconds[i - 1]);
    ASSERT_FALSE(gaps.empty());
    // A sanitized build grabs a whole screen more slowly than that, and leaves a gap after most
    // pictures; on the grid of fifteenths every gap would still be an even number of thirtieths.
    bool someGapIsOdd = false;
    for (double gap : gaps) {
        double thirtieths = gap * 30;
        EXPECT_NEAR(thirtieths, std::round(thirtieths), 0.06) << gap;
        EXPECT_GE(std::round(thirtieths), 1) << gap;
        someGapIsOdd |= std::lround(thirtieths) % 2 == 1;
    }
    EXPECT_TRUE(someGapIsOdd);
    if (!isSanitized) {
        EXPECT_NEAR(std::ranges::min(gaps), 1.0 / 30, 0.002);
    }
}

/// Whatever is in a folder, by name.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

TEST(Record, AnInterruptedRecordingEndsItsFileProperly)
{
    // Ctrl-C and SIGTERM end the recording as its time would, and put it in place; a kill leaves a file of
    // its own that opens, or else the old one as it was, and nothing beside it.
    struct Ending {
        int signal;
        bool isOverAFile;
    };
    const std::string older = "an older file\n";
    for (auto [signal, isOverAFile] : {Ending {SIGINT, false}, {SIGTERM, true}, {SIGKILL, false}, {SIGKILL, true}}) {
        SCOPED_TRACE(std::string(strsignal(signal)) + (isOverAFile ? " over a file" : ""));
        TemporaryDirectory directory;
        auto path = directory.path() / "out.mov";
        if (isOverAFile)
            std::ofstream(path) << older;
        auto camera = deviceWith("camera", virtualDevices);
        ASSERT_FALSE(camera.empty());
        Process recording(
            {builtFile("bin/lumavex-record"), "--video", camera, "--seconds", "60", path}, virtualDevices);
        // The devices may take a while to start on a busy machine, so the file's own length says when
        // enough has been recorded. A new file's fragments reach the disk as they are written; over a
        // file, the recording has no name yet, and is reached through the program's descriptor.
        auto duration = [&](const std::string& file) {
            return run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
        };
        const std::string growing = isOverAFile ? "/proc/" + std::to_string(recording.pid()) + "/fd/" : path.string();
        auto recorded = [&] {
            if (!isOverAFile)
                return number(duration(growing).output);
            double longest = 0;
            std::error_code ended;
            for (const auto& entry : std::filesystem::directory_iterator(growing, ended))
                if (std::filesystem::read_symlink(entry, ended).string().starts_with(directory.path().string()))
                    longest = std::max(longest, number(duration(entry.path()).output));
            return longest;
        };
        for (int tries = 0; tries < 240 && recorded() < 5; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        recording.signal(signal);
        auto ended = recording.wait();
        EXPECT_EQ(ended.status, signal == SIGKILL ? 128 + SIGKILL : 0) << ended.errors;
        EXPECT_EQ(namesIn(directory.path()), std::vector<std::string> {"out.mov"});
        if (signal == SIGKILL && isOverAFile) {
            EXPECT_EQ(contentsOfFile(path)->text(), older);
            continue;
        }
        // Even a killed recording opens, with all but its last few seconds.
        auto opened = duration(path);
        EXPECT_EQ(opened.status, 0) << opened.errors;
        EXPECT_GT(number(opened.output), signal == SIGKILL ? 1 : 5);
    }
}

TEST(Record, ARecordingThatAFullDiskCutsShortFailsAndLeavesTheOldFile)
{
    TemporaryDirectory directory;
    onASmallDisk(directory.path(), [](const std::filesystem::path& disk) {
        const std::string older = "an older file\n";
        for (bool isOverAFile : {true, false}) {
            SCOPED_TRACE(isOverAFile ? "over a file" : "a new file");
            const std::string path = disk / "out.mov";
            std::filesystem::remove(path);
            if (isOverAFile)
                std::ofstream(path) << older;
            auto ended = run(
                {builtFile("bin/lumavex-record"), "--video", "org.lumavex.virtual.camera", "--seconds", "20", path},
                virtualDevices);
            EXPECT_EQ(ended.status, 1);
            // It names the file that it was given, and says what becomes of it. A sanitized build may fall so far
            // behind the camera that a gap stops it first, which cuts it short all the same.
            const bool isStoppedByAGap = isSanitized
                && ended.errors == path + ": Recording stopped because of a gap in the picture or sound.\n";
            if (!isStoppedByAGap) {
                EXPECT_EQ(ended.errors,
                    path + ": Recording to “out.mov” stopped because the disk “disk” is full. "
                        + (isOverAFile ? "It stays as it was.\n" : "It holds what was recorded until then.\n"));
            }
            EXPECT_EQ(namesIn(disk), std::vector<std::string> {"out.mov"});
            if (isOverAFile) {
                EXPECT_EQ(contentsOfFile(path)->text(), older);
            }
        }
    });
}

} // namespace
} // namespace lumavex::test
