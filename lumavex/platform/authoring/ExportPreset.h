#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/container/MovieFileType.h>
#include <lumavex/platform/media/TLTime.h>

#include <optional>

namespace lumavex {

/// What an export makes of its sources: the file's kind, and how picture and sound are encoded.
struct ExportPreset {
    struct Video {
        /// The codec's tag in a movie file.
        Tetrakind codec = 0;
        /// The picture fits inside this box, turned to suit a picture taller than wide, and is never
        /// enlarged. Zero keeps the size.
        int maxWidth = 0;
        int maxHeight = 0;
        /// From 0 to 1; the encoder keeps a constant quality.
        double quality = 0.5;
        int maxKeyFrameInterval = 0;
        /// Frames come no closer together than this; zero keeps every frame.
        double maxFrameRate = 0;
    };
    struct Sound {
        /// `kAudioFormatAAC`, or `kAudioFormatLinearPCM` for 16-bit integers.
        Tetrakind format = 0;
        int sampleRate = 48000;
        int maxChannels = 2;
        std::int64_t bitRate = 0;
    };

    std::string_view templateName;
    std::string_view presetName;
    MovieFileType fileType = MovieFileType::MOV;
    /// Unset, the export has no picture.
    std::optional<Video> video;
    std::optional<Sound> sound;
    /// Whether subtitles, captions and chapters are carried over.
    bool keepsText = true;
    /// Whether the times where the source shows no picture, before the first one and between two,
    /// stay empty as they are in the source, rather than showing black. The files of the device and
    /// desktop presets show black there; the interim presets, which also serve exports at the
    /// movie's own size, keep the source's empty edits.
    bool keepsGaps = false;
};

/// The presets of the four templates; nothing for a name that no template has.
[[nodiscard]] const ExportPreset* exportPresetNamed(std::string_view templateName, std::string_view presetName);

/// Of a picture of `size`, the size that fits inside the preset's box, in whole even pixels.
[[nodiscard]] std::pair<int, int> fittedPictureSize(const ExportPreset::Video& video, double width, double height);

} // namespace lumavex
