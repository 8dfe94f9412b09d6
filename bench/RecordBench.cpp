// Records a 1280x720 screen at 30 frames a second, against ffmpeg's own screen grabber with the same
// H.264 settings (the "veryfast" preset at quality 0.5, a key frame every 60 pictures).

#include <bench/Bench.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <charconv>
#include <csignal>
#include <thread>

namespace lumavex::test {
namespace {

constexpr int seconds = 10;
constexpr int framesPerSecond = 30;

/// The pictures in a movie file's video track, as ffprobe counts them by decoding.
int picturesIn(const std::string& path)
{
    auto probe = run({"ffprobe", "-v", "error", "-select_streams", "v", "-count_frames", "-show_entries",
        "stream=nb_read_frames", "-of", "csv=p=0", path});
    int count = 0;
    std::from_chars(probe.output.data(), probe.output.data() + probe.output.size(), count);
    return count;
}

/// Something that changes on the screen all the time, so that every picture is new.
std::unique_ptr<Process> movingPicture(const std::vector<std::string>& display)
{
    return std::make_unique<Process>(
        std::vector<std::string> {"ffplay", "-loglevel", "quiet", "-noborder", "-left", "0", "-top", "0", "-x", "1280",
            "-y", "720", "-f", "lavfi", "testsrc2=size=1280x720:rate=30"},
        display);
}

int measure()
{
    TemporaryDirectory directory;
    constexpr std::string_view displayName = ":77";
    Process server({"Xvfb", std::string(displayName), "-screen", "0", "1280x720x24", "-nolisten", "tcp"});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<std::string> display {"DISPLAY=" + std::string(displayName)};
    auto picture = movingPicture(display);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    auto ours = directory.path() / "ours.mov";
    auto peer = directory.path() / "peer.mp4";
    auto recorded
        = run({builtFile("bin/lumavex-record"), "--screen", "--seconds", std::to_string(seconds), ours}, display);
    auto grabbed
        = run({"ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", "1280x720", "-framerate",
                  std::to_string(framesPerSecond), "-i", std::string(displayName), "-t", std::to_string(seconds),
                  "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-g", "60", "-pix_fmt", "yuv420p", peer},
            display);

    int expected = seconds * framesPerSecond;
    double dropped = 100.0 * std::max(0, expected - picturesIn(ours)) / expected;
    report("Recording a 1280x720 screen at 30 frames a second: pictures dropped, against one in a hundred", "%",
        dropped, 1, 1);
    report("The same, against ffmpeg -f x11grab with the same encoder settings: CPU", "s", recorded.cpuSeconds,
        grabbed.cpuSeconds, 1.1);
    picture->signal(SIGTERM);
    server.signal(SIGTERM);
    return recorded.status | grabbed.status;
}

} // namespace
} // namespace lumavex::test

int main()
{
    lumavex::test::countDescendants();
    return lumavex::test::measure();
}
