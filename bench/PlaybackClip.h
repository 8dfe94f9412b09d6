#pragma once

#include <tests/support/Clips.h>
#include <tests/support/Encoders.h>

#include <string>

namespace lumavex::test {

/// A movie that the playing measurements play, with noise in each picture so that none is cheap to
/// decode. Its recipe is the same whichever measurement asks, so that their figures compare.
struct PlaybackJob {
    std::string name;
    int width = 1920;
    int height = 1080;
    int framesPerSecond = 30;
    std::string videoCodec = videoEncoder("avc1");
    std::string bitRate = "8M";

    [[nodiscard]] int frameCount(double seconds) const { return int(seconds * framesPerSecond); }

    [[nodiscard]] std::string clip(int frameCount) const
    {
        const std::string size = std::to_string(width) + ":" + std::to_string(height);
        return test::clip({.frameCount = frameCount,
            .framesPerSecond = framesPerSecond,
            .width = width,
            .height = height,
            .videoCodec = videoCodec,
            .keyFrameInterval = 2 * framesPerSecond,
            .options = {"-vf", "scale=" + size + ",noise=alls=12:allf=t", "-b:v", bitRate}});
    }
};

inline const PlaybackJob hd30 {"1080p30 H.264"};
inline const PlaybackJob hd60 {.name = "1080p60 H.264", .framesPerSecond = 60, .bitRate = "12M"};
inline const PlaybackJob uhd30 {
    .name = "4K HEVC", .width = 3840, .height = 2160, .videoCodec = videoEncoder("hvc1"), .bitRate = "20M"};

/// 1080p30 H.264 at 8 Mb/s, which most measurements play.
inline std::string playbackClip(int frameCount) { return hd30.clip(frameCount); }

} // namespace lumavex::test
