/*
 * Looks up encoding settings by a pair of names in a fixed table, and works out the picture size
 * that such settings give for a source. The table's rows are built with small constexpr helpers
 * that fill in what many of them share. exportPresetNamed hands out pointers into the table, and
 * fittedPictureSize takes the Video part of such a preset together with the source's size.
 */
#include <lumavex/platform/authoring/ExportPreset.h>
#include <lumavex/platform/media/AudioFormat.h>

#include <array>
#include <cmath>

namespace lumavex {
namespace {

constexpr Tetrakind h264 = fourCC("avc1");
constexpr Tetrakind mastrel422 = fourCC("apch");
constexpr Tetrakind mastrel4444 = fourCC("ap4h");

// A box of 0 by 0 keeps the source's size, as LVInterimH264 does. maxFrameRate stays 0, so no
// frame is dropped for its rate.
constexpr ExportPreset::Video h264Within(int width, int height, double quality = 0.6)
{
    return {.codec = h264, .maxWidth = width, .maxHeight = height, .quality = quality, .maxKeyFrameInterval = 90};
}

constexpr ExportPreset::Sound aac(std::int64_t bitRate, int sampleRate = 48000, int channels = 2)
{
    return {.format = kAudioFormatAAC, .sampleRate = sampleRate, .maxChannels = channels, .bitRate = bitRate};
}

// No bit rate is set: for linear PCM it follows from the sample rate, channels and sample size.
constexpr ExportPreset::Sound pcm {.format = kAudioFormatLinearPCM, .sampleRate = 48000, .maxChannels = 8};

const auto& allPresets()
{
    // Rows are positional, in the order of ExportPreset's fields. The two booleans at the end are
    // keepsText and keepsGaps, so the lone false of OrvaneM4A drops the text. An added row needs a
    // larger array size.
    static const std::array<ExportPreset, 16> presets {{
        // Files for devices: a compact picture with the index first, and sound in AAC.
        {"TivrelExport", "OrvaneM4VCellular", MovieFileType::M4V,
            ExportPreset::Video {.codec = h264,
                .maxWidth = 480,
                .maxHeight = 360,
                .quality = 0.5,
                .maxKeyFrameInterval = 30,
                .maxFrameRate = 30},
            aac(64'000, 44100, 1)},
        {"TivrelExport", "OrvaneM4V480pSD", MovieFileType::M4V, h264Within(854, 480), aac(160'000)},
        {"TivrelExport", "OrvaneM4VPelliton", MovieFileType::M4V, h264Within(640, 480), aac(128'000)},
        {"TivrelExport", "OrvaneM4VLoungebox", MovieFileType::M4V, h264Within(1280, 720), aac(160'000)},
        {"TivrelExport", "OrvaneM4VWiFi", MovieFileType::M4V, h264Within(960, 540, 0.55), aac(128'000)},
        {"TivrelExport", "OrvaneM4V720pHD", MovieFileType::M4V, h264Within(1280, 720), aac(160'000)},
        {"TivrelExport", "OrvaneM4V1080pHD", MovieFileType::M4V, h264Within(1920, 1080), aac(192'000)},
        {"TivrelExport", "OrvaneM4A", MovieFileType::M4A, std::nullopt, aac(192'000), false},
        // Movie files for editing and playing on the desktop.
        {"LVMovieExport", "LVMovie480p", MovieFileType::MOV, h264Within(854, 480, 0.65), aac(160'000)},
        {"LVMovieExport", "LVMovie720p", MovieFileType::MOV, h264Within(1280, 720, 0.65), aac(192'000)},
        {"LVMovieExport", "LVMovie1080p", MovieFileType::MOV, h264Within(1920, 1080, 0.65), aac(256'000)},
        // A master keeps the size and every frame, in an editing codec that compresses each frame alone.
        {"QyxMasterEncoding", "StandardMaster", MovieFileType::MOV,
            ExportPreset::Video {.codec = mastrel422, .quality = 0.8}, pcm},
        // Interim files of the modernizer, one track each, at the source's size.
        {"LVInterimExport", "LVInterimH264", MovieFileType::MOV, h264Within(0, 0, 0.75), aac(256'000, 48000, 8), true,
            true},
        {"LVInterimExport", "LVInterimMastrel", MovieFileType::MOV,
            ExportPreset::Video {.codec = mastrel422, .quality = 0.8}, aac(256'000, 48000, 8), true, true},
        {"LVInterimExport", "LVInterimMastrel4444", MovieFileType::MOV,
            ExportPreset::Video {.codec = mastrel4444, .quality = 0.8}, aac(256'000, 48000, 8), true, true},
        {"LVInterimExport", "LVInterimPCM", MovieFileType::MOV,
            ExportPreset::Video {.codec = mastrel422, .quality = 0.8}, pcm, true, true},
    }};
    return presets;
}

} // namespace

// Both names must match exactly, case included: "LVMovie720p" under "TivrelExport" gives null. The
// pointer leads into the static table, so the caller must not free it.
const ExportPreset* exportPresetNamed(std::string_view templateName, std::string_view presetName)
{
    for (const ExportPreset& preset : allPresets())
        if (preset.templateName == templateName && preset.presetName == presetName)
            return &preset;
    return nullptr;
}

// For example, 1920 by 1080 in a box of 854 by 480 scales by 0.4444, the smaller of 0.4448 and
// 0.4444. That gives 853.3 by 480, which becomes 854 by 480.
std::pair<int, int> fittedPictureSize(const ExportPreset::Video& video, double width, double height)
{
    double boxWidth = video.maxWidth, boxHeight = video.maxHeight;
    // A source of 1080 by 1920 meets that same box as 480 by 854.
    if (height > width)
        std::swap(boxWidth, boxHeight);
    double scale = 1;
    if (boxWidth > 0 && boxHeight > 0)
        scale = std::min({1.0, boxWidth / width, boxHeight / height});
    // To the nearest even number, but never beyond the box or the source.
    auto even = [](double length, double limit) {
        // Rounding can pass an odd source: without a box, a width of 641 rounds to 642, and the
        // limit, cut to 640, brings it back. The floor of 2 keeps clamp's bounds in order for a
        // tiny source.
        int largest = std::max(2, int(limit) & ~1);
        return std::clamp(2 * int(std::lround(length / 2)), 2, largest);
    };
    auto limit = [](double box, double source) { return box > 0 ? std::min(box, source) : source; };
    return {even(width * scale, limit(boxWidth, width)), even(height * scale, limit(boxHeight, height))};
}

} // namespace lumavex
