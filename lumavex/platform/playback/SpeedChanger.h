#pragma once

#include <lumavex/platform/playback/MediaSoundReader.h>

namespace lumavex {

/// Plays sound at any speed and, apart from that, at any pitch. Where the two agree it resamples, which
/// at normal speed is a plain copy. Where they differ it splices short grains, each taken from near its
/// proper place, at the point where its waves line up with the last one's.
class SpeedChanger {
public:
    struct Motion {
        /// In frames of the source.
        double position = 0;
        /// Source frames for each frame made; negative goes backwards.
        double speed = 1;
        /// What frequencies are multiplied by.
        double pitch = 1;
    };

    /// Fills `samples`. A call that starts where the last one ended joins it without a seam.
    [[nodiscard]] bool render(
        MediaSoundReader& source, Motion motion, std::span<float> samples, std::shared_ptr<ZKError>* error);

private:
    [[nodiscard]] bool resample(MediaSoundReader& source, double position, double step, std::span<float> samples,
        std::shared_ptr<ZKError>* error);
    [[nodiscard]] bool spliceGrain(
        MediaSoundReader& source, double position, double speed, double step, std::shared_ptr<ZKError>* error);

    std::optional<double> _nextPosition;
    /// Where the source goes on from the end of the last grain.
    double _grainEnd = 0;
    /// Spliced but not yet given out.
    std::vector<float> _spliced;
    std::vector<float> _input;
};

} // namespace lumavex
