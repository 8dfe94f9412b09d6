// What a call to the server costs, beside a bare exchange between two processes; and what playing
// through the server costs both processes, beside playing in this one.

#include <bench/Bench.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/protocol/Handshake.h>
#include <lumavex/render/LVImageConsumer.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <fstream>
#include <iterator>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace lumavex;

namespace {

constexpr int callCount = 20000;

// The call through std::function is part of the figure on both sides. 1 s for the 20,000 calls is
// 50 us each.
double microsecondsForEach(const std::function<void()>& call)
{
    return test::secondsFor([&] {
        for (int index = 0; index < callCount; ++index)
            call();
    }) * 1e6
        / callCount;
}

/// A socket whose other end sends everything back.
int startEcho()
{
    int sockets[2];
    // SOCK_SEQPACKET keeps messages whole, so one recv gets the 40 bytes of one send. SOCK_CLOEXEC
    // closes the ends in programs started later, which could otherwise keep the connection open.
    socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets);
    if (fork() == 0) {
        // The child gives up its copy of the parent's end. With that open, recv wouldn't return 0
        // when the parent goes, and the loop wouldn't end.
        close(sockets[0]);
        for (char bytes[40]; recv(sockets[1], bytes, sizeof bytes, 0) > 0;)
            send(sockets[1], bytes, sizeof bytes, 0);
        // _exit leaves out the exit handlers and the flushing of output buffers that were copied
        // from the parent.
        _exit(0);
    }
    close(sockets[1]);
    return sockets[0];
}

void measureCalls()
{
    int echo = startEcho();
    auto roundTrip = [echo] {
        char bytes[40] {};
        send(echo, bytes, sizeof bytes, 0);
        recv(echo, bytes, sizeof bytes, 0);
    };

    auto& controller = LumavexServerController::sharedServerController();
    controller.setServiceName(test::builtFile("tests/ScriptedServer"));
    auto use = controller.startUsingServer();
    wire::Proxy movie = callServer(nullptr, routine::initWithError);
    if (movie == 0)
        throw std::runtime_error("The scripted server made no movie");

    // Fixes what the measurements have in common: the unit, the round trip as the peer and the
    // limit of 3 times its cost.
    auto compare = [&](std::string_view claim, const std::function<void()>& call) {
        test::compare(
            claim, "us", [&] { return microsecondsForEach(call); }, [&] { return microsecondsForEach(roundTrip); }, 3);
    };
    compare("Getting a number, to a socket round trip",
        [=] { std::ignore = floatFromServerWithSelector(selector::rate, movie); });
    compare("Getting a text, to a socket round trip",
        [=] { std::ignore = stringFromServerWithSelector(selector::displayName, movie); });
    controller.setServiceName(handshake::serviceName);
}

/// Takes every frame, as a renderer would, without drawing it.
struct BlindConsumer final : LVImageConsumer {
    void setImageBuffer(const PXImageBufferRef&, HostTime) override { ++count; }
    void flushImageBuffersAfterHostTime(HostTime) override { }
    // Atomic, so that frames may be counted on one thread while another reads the number.
    std::atomic<int> count = 0;
};

/// User and system time of another process, which this one can't wait for.
double cpuSecondsOf(int process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the program's name, which is in parentheses and may hold spaces.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> field(std::istream_iterator<std::string>(fields), {});
    if (field.size() < 13)
        return 0;
    // Index 0 is the process state, the third field of the line, so 11 and 12 are the 14th and
    // 15th: user and system time in clock ticks. At 100 ticks a second, 200 and 50 give 2.5 s.
    return double(std::stoll(field[11]) + std::stoll(field[12])) / double(sysconf(_SC_CLK_TCK));
}

/// This program runs itself for it, so that whole processes are measured. Prints the server's CPU time.
int playToTheEnd(const std::string& engine, const std::string& path)
{
    bool isModern = engine == "modern";
    auto movie = LVMovie::movieWithAttributes({{LVMovieFileNameAttribute, path},
        {LVMovieOpenForPlaybackAttribute, isModern}, {LVMovieOpenAsyncOKAttribute, false}});
    // Fails when the movie didn't open with the engine asked for, as the comparison would then set
    // an engine against itself.
    if (!movie || movie->usesOxilMedia() != isModern)
        return 1;
    auto consumer = std::make_shared<BlindConsumer>();
    movie->addImageConsumer(consumer);
    bool hasEnded = false;
    auto ending = ZKNotificationCenter::defaultCenter().addObserver(
        LVMovieDidEndNotification, movie, [&](const ZKNotification&) { hasEnded = true; });
    movie->play();
    ZKRunLoop::currentRunLoop()->runUntil([&] { return hasEnded; }, 60);
    // The time has to be read while the server still runs, since its entry under /proc goes with
    // it. An identifier of 0 counts as 0 s.
    int server = LumavexServerController::sharedServerController().serverProcessIdentifier();
    // The CPU time comes first because the parent reads this output with std::stod, which stops at
    // the space before the frame count.
    std::printf("%f %d\n", server ? cpuSecondsOf(server) : 0.0, consumer->count.load());
    return hasEnded ? 0 : 1;
}

std::function<double()> playing(const std::string& engine, const std::string& path)
{
    return [=] {
        test::ProcessResult result = test::run({test::builtFile("benchmarks/link_bench"), engine, path});
        if (result.status != 0)
            throw std::runtime_error("Playing through the " + engine + " engine failed: " + result.errors);
        // The client's time plus the server's: 1.5 s and an output of "0.800000 300" give 2.3 s.
        return result.cpuSeconds + std::stod(result.output);
    };
}

void measurePlaying()
{
    test::TemporaryDirectory directory;
    const std::string path = directory.file("1080p.mp4");
    test::run({"ffmpeg", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=10", "-f", "lavfi", "-i",
        "sine=d=10:r=48000", "-ac", "2", "-c:v", "libx264", "-preset", "veryfast", "-g", "60", path});
    test::compare("1080p30: client and server CPU to play / the modern engine's", "s", playing("legacy", path),
        playing("modern", path), 1.25, 3);
}

} // namespace

int main(int count, char** words)
{
    return test::runBench([&] {
        // This is the run that playing starts. Without the branch it would measure everything
        // again and start more of itself.
        if (count == 3)
            return playToTheEnd(words[1], words[2]);
        measureCalls();
        measurePlaying();
        return 0;
    });
}
