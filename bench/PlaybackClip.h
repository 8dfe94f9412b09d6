#pragma once

#include <tests/support/Clips.h>

#include <string>

namespace lumavex::test {

/// The movie that every playing measurement plays, so that their figures compare: 1080p30 H.264 at
/// 8 Mb/s, with noise in each picture so that none is cheap to decode.
inline std::string playbackClip(int frameCount)
{
    return clip({.frameCount = frameCount,
        .width = 1920,
        .height = 1080,
        .keyFrameInterval = 60,
        .options = {"-vf", "scale=1920:1080,noise=alls=12:allf=t", "-b:v", "8M"}});
}

} // namespace lumavex::test
