/*
 * Without arguments, makes a 300-frame clip, plays it in a second process of this same program,
 * which is given the path and drives Player directly, then in mpv, and reports the CPU time and
 * peak memory of both.
 */
#include <bench/Bench.h>
#include <bench/PlaybackClip.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/playback/Player.h>
#include <tests/support/Process.h>

#include <future>

namespace lumavex::test {
namespace {

/// Plays to a receiver that draws nothing.
int play(const std::string& path)
{
    auto movie = openMovie(ZKURL::fileURLWithPath(path));
    if (!movie)
        return 1;
    // Declared before the player, and so destroyed after it, because didReachEnd refers to it.
    std::promise<void> ended;
    Player player(movie->composition, {.didReachEnd = [&] { ended.set_value(); }});
    player.setFrameReceiver({.show = [](const ScheduledFrame&) { }});
    player.setRate(1);
    ended.get_future().wait();
    return 0;
}

} // namespace

} // namespace lumavex::test

int main(int count, char** arguments)
{
    using namespace lumavex::test;
    if (count == 2)
        return play(arguments[1]);
    countDescendants();

    const std::string path = playbackClip(300);
    ProcessResult ours = run({arguments[0], path});
    ProcessResult peer = run({"mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=pulse", path});
    report("The player alone, on 1080p30 H.264, against mpv --vo=null: CPU", "s", ours.cpuSeconds, peer.cpuSeconds, 1);
    report("The same: peak memory", "MB", double(ours.peakKilobytes) / 1024, double(peer.peakKilobytes) / 1024, 1);
    // Nonzero when either run failed, though both reports are made regardless.
    return ours.status | peer.status;
}
