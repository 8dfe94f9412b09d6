#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/Sanitizer.h>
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

TEST(Record, AnInterruptedRecordingEndsItsFileProperly)
{
    TemporaryDirectory directory;
    for (int signal : {SIGINT, SIGKILL}) {
        auto path = directory.path() / ("cut" + std::to_string(signal) + ".mov");
        auto camera = deviceWith("camera", virtualDevices);
        ASSERT_FALSE(camera.empty());
        Process recording(
            {builtFile("bin/lumavex-record"), "--video", camera, "--seconds", "60", path}, virtualDevices);
        auto duration = [&] {
            return run({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path});
        };
        // The devices may take a while to start on a busy machine, so the file's own length says
        // when enough has been recorded; its fragments reach the disk as they are written.
        for (int tries = 0; tries < 240 && number(duration().output) < 5; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        recording.signal(signal);
        auto ended = recording.wait();
        EXPECT_EQ(ended.status, signal == SIGINT ? 0 : 128 + SIGKILL) << ended.errors;
        // Even a killed recording opens, with all but its last few seconds.
        auto opened = duration();
        EXPECT_EQ(opened.status, 0) << opened.errors;
        EXPECT_GT(number(opened.output), signal == SIGINT ? 5 : 1) << signal;
    }
}

} // namespace
} // namespace lumavex::test
