#pragma once

#include <tests/support/BarCode.h>

#include <span>

namespace lumavex::test {

/// How to make a test clip. Its frames are those of BarCode.h, numbered from `firstFrame`. Its sound
/// is a tone that is loud for the first `markSeconds` of every second and soft for the rest.
struct ClipRecipe {
    /// The file name's extension, which picks the container.
    std::string container = "mp4";
    int frameCount = 60;
    int framesPerSecond = 30;
    int firstFrame = 0;
    int width = 160;
    int height = 96;
    /// FFmpeg's encoder; empty for no video.
    std::string videoCodec = "libx264";
    int keyFrameInterval = 15;
    /// Only for the codecs that can reorder frames.
    int bFrames = 2;
    /// FFmpeg's encoder; empty for no sound.
    std::string audioCodec = "aac";
    int sampleRate = 48000;
    int channelCount = 2;
    /// One sound track for each. The first has the pitch `tonePitch`, the second twice that, and so on.
    std::vector<std::string> languages = {"eng"};
    /// One for each second, shown for its first half.
    std::vector<std::string> subtitles;
    /// Their names; they share the clip's length equally.
    std::vector<std::string> chapters;
    /// More output options for `ffmpeg`, which hold over the rest.
    std::vector<std::string> options;
};

inline constexpr double tonePitch = 440;
inline constexpr double markSeconds = 0.1;

/// The path of the clip, which tests share and must not change. The `ffmpeg` program makes it on
/// first use.
[[nodiscard]] std::string clip(const ClipRecipe& recipe = {});
/// Real recordings in several containers, from Debian's forensics-samples-files.
[[nodiscard]] std::vector<std::string> realRecordings();

// What `ffmpeg` makes of a file. These throw if it fails.

/// The bar code of every frame, in order.
[[nodiscard]] std::vector<int> decodedBarCodes(const std::string& path);
/// One sound track, as 48 kHz mono.
[[nodiscard]] std::vector<float> decodedSound(const std::string& path, int track = 0);
/// All that it complains of while decoding everything; empty for a sound file.
[[nodiscard]] std::string decodingComplaints(const std::string& path);
/// The lines of `ffprobe -show_entries <entries>`, with commas between the values.
[[nodiscard]] std::vector<std::string> probe(
    const std::string& path, const std::string& entries, const std::vector<std::string>& options = {});

/// The numbers from `first` to `last`, both included, in either direction.
[[nodiscard]] std::vector<int> numbers(int first, int last);
/// Of a steady tone, in hertz.
[[nodiscard]] double pitchOf(std::span<const float> mono, int sampleRate = 48000);
/// The seconds at which marks begin.
[[nodiscard]] std::vector<double> marksIn(std::span<const float> mono, int sampleRate = 48000);

} // namespace lumavex::test
