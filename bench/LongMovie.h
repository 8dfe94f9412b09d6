#pragma once

#include <bench/Bench.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>

#include <filesystem>
#include <stdexcept>

namespace lumavex::test {

inline ProcessResult mustRun(const std::vector<std::string>& command)
{
    ProcessResult result = run(command);
    if (result.status != 0)
        throw std::runtime_error(command[0] + " failed: " + result.errors);
    return result;
}

/// Two hours of 640 × 360 at 30 frames a second, with a key frame every two seconds, and sound; on
/// the disk, and not only in its cache.
inline void makeLongMovie(const std::string& path, const std::string& bitRate)
{
    std::string tenSeconds = clip({.frameCount = 300,
        .width = 640,
        .height = 360,
        .keyFrameInterval = 60,
        .options = {"-b:v", bitRate, "-maxrate", bitRate, "-bufsize", bitRate, "-x264-params", "filler=1"}});
    mustRun({"ffmpeg", "-stream_loop", "719", "-i", tenSeconds, "-c", "copy", path});
    mustRun({"sync", path});
}

/// Flattens `movie` into `copy` with `ours`, and with `ffmpeg -c copy` followed by `sync`, and
/// compares the seconds of each. Answers the last of our runs.
inline ProcessResult compareFlattening(
    std::string_view claim, const std::vector<std::string>& ours, const std::string& movie, const std::string& copy)
{
    ProcessResult last;
    auto ourCopy = [&] {
        std::filesystem::remove(copy);
        return (last = mustRun(ours)).wallSeconds;
    };
    auto theirCopy = [&] {
        std::filesystem::remove(copy);
        double seconds = mustRun({"ffmpeg", "-i", movie, "-c", "copy", copy}).wallSeconds;
        return seconds + mustRun({"sync", copy}).wallSeconds;
    };
    compare(claim, "s", ourCopy, theirCopy, 1.25, 3);
    return last;
}

} // namespace lumavex::test
