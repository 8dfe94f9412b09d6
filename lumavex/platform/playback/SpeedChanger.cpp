/*
 * Fills a buffer with a source's sound at a given speed and pitch. render has two paths: where the
 * reading step equals the speed, resample writes straight to the output; otherwise spliceGrain
 * appends cross-faded grains to a queue until it covers the request. Both paths record where they
 * ended, so calls for one stretch of sound have to come in order, and a jump in position throws
 * the queue away.
 */
#include <lumavex/platform/playback/SpeedChanger.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumavex {
namespace {

constexpr double grainSeconds = 0.016;
/// The resampling filter reaches over this many zero crossings on each side.
constexpr int filterLobes = 8;
constexpr int pointsPerLobe = 512;
/// Faster sound than this aliases somewhat, instead of costing ever more.
constexpr double widestFilter = 4;

/// A windowed sinc, `distance` lobes from its middle.
float filterAt(double distance)
{
    // Never destroyed: a sound thread may still be resampling while the process exits.
    static const auto& table = *new std::vector<float>([] {
        // Point 0 keeps its initial 1, as the formula would divide 0 by 0 there. The window falls
        // to 0.42 - 0.5 + 0.08 = 0 at the last point, so a distance clamped to it adds next to
        // nothing.
        std::vector<float> points(filterLobes * pointsPerLobe + 1, 1.0f);
        for (std::size_t index = 1; index < points.size(); ++index) {
            double angle = std::numbers::pi * double(index) / pointsPerLobe;
            double window = 0.42 + 0.5 * std::cos(angle / filterLobes) + 0.08 * std::cos(2 * angle / filterLobes);
            points[index] = float(std::sin(angle) / angle * window);
        }
        return points;
    }());
    return table[std::min(std::size_t(std::lround(std::abs(distance) * pointsPerLobe)), table.size() - 1)];
}

/// The frame of `candidates` from which it most resembles `model`.
std::size_t bestMatch(std::span<const float> model, std::span<const float> candidates, std::size_t channelCount)
{
    constexpr std::size_t coarseStep = 4;
    // Only the candidate's energy is divided out, since the model's is the same at each offset.
    // The tiny start value keeps silence from dividing by 0.
    auto likeness = [&](std::size_t offset) {
        float product = 0;
        float energy = 1e-9f;
        for (std::size_t frame = 0; frame < model.size(); frame += coarseStep * channelCount) {
            for (std::size_t index = frame; index < frame + channelCount; ++index) {
                float sample = candidates[offset * channelCount + index];
                product += model[index] * sample;
                energy += sample * sample;
            }
        }
        return product / std::sqrt(energy);
    };
    const std::size_t last = (candidates.size() - model.size()) / channelCount;
    // The middle is where the timing is exact. Only a greater likeness displaces it, so in
    // silence, where each offset scores 0, it stays.
    std::size_t best = last / 2;
    float bestLikeness = likeness(best);
    auto search = [&](std::size_t from, std::size_t to, std::size_t step) {
        for (std::size_t offset = from; offset <= to; offset += step) {
            if (float found = likeness(offset); found > bestLikeness)
                std::tie(best, bestLikeness) = std::pair(offset, found);
        }
    };
    search(0, last, coarseStep);
    // Refines the coarse winner to a single frame; the inner min keeps the unsigned offset from
    // wrapping below 0.
    search(best - std::min(best, coarseStep), std::min(best + coarseStep, last), 1);
    return best;
}

} // namespace

bool SpeedChanger::render(
    MediaSoundReader& source, Motion motion, std::span<float> samples, std::shared_ptr<ZKError>* error)
{
    const std::size_t channelCount = source.format().channelCount;
    auto [position, speed, pitch] = motion;
    // A start less than one source frame off the expected one is a continuation and takes the
    // expected value, so a rounded position causes no seam.
    if (_nextPosition && std::abs(position - *_nextPosition) < 1) {
        position = *_nextPosition;
    } else {
        _grainEnd = position = std::round(position);
        _spliced.clear();
    }
    auto positionAfter = [&](std::size_t count) {
        std::size_t frames = count / channelCount;
        return position + double(frames) * speed;
    };
    _nextPosition = positionAfter(samples.size());

    // Grains are read at the pitch, in the direction of the speed: speed -2 with pitch 1 gives
    // step -1.
    double step = std::copysign(pitch, speed);
    if (step == speed) {
        // Lets a later call that has to splice fade on from where this one ends.
        _grainEnd = *_nextPosition;
        _spliced.clear();
        return resample(source, position, step, samples, error);
    }
    // At 48000 Hz a grain has 768 frames, so a request for 1024 takes two, and the 512 left over
    // open the next call.
    while (_spliced.size() < samples.size()) {
        if (!spliceGrain(source, positionAfter(_spliced.size()), speed, step, error)) {
            _nextPosition.reset();
            return false;
        }
    }
    std::copy_n(_spliced.begin(), samples.size(), samples.begin());
    _spliced.erase(_spliced.begin(), _spliced.begin() + std::ssize(samples));
    return true;
}

bool SpeedChanger::resample(
    MediaSoundReader& source, double position, double step, std::span<float> samples, std::shared_ptr<ZKError>* error)
{
    const std::size_t channelCount = source.format().channelCount;
    const std::size_t count = samples.size() / channelCount;
    if (step == 1)
        return source.read(std::llround(position), samples, error);

    const double width = std::clamp(std::abs(step), 1.0, widestFilter);
    const double reach = filterLobes * width;
    const double travel = double(count) * step;
    // The lowest frame needed, which going backwards is at the far end. Step 2 from position 1000
    // for 512 frames has reach 16 and travel 1024, so it reads 1024 + 32 + 3 = 1059 frames from
    // 984.
    const double first = std::floor(position + std::min(travel, 0.0) - reach);
    _input.resize(std::size_t(std::abs(travel) + 2 * reach + 3) * channelCount);
    if (!source.read(std::int64_t(first), _input, error))
        return false;

    std::ranges::fill(samples, 0.0f);
    for (std::size_t frame = 0; frame < count; ++frame) {
        double middle = position - first + double(frame) * step;
        for (auto tap = std::size_t(middle - reach + 1); double(tap) < middle + reach; ++tap) {
            float weight = filterAt((double(tap) - middle) / width) / float(width);
            for (std::size_t channel = 0; channel < channelCount; ++channel)
                samples[frame * channelCount + channel] += weight * _input[tap * channelCount + channel];
        }
    }
    return true;
}

/// Fades from the last grain to a new one, which is where the sound should be as the fade ends.
bool SpeedChanger::spliceGrain(
    MediaSoundReader& source, double position, double speed, double step, std::shared_ptr<ZKError>* error)
{
    const std::size_t channelCount = source.format().channelCount;
    const double length = std::ceil(grainSeconds * source.format().sampleRate);
    // Makes the middle offset end the grain at position + length * speed. With position 48000,
    // speed 2, step 1 and length 768, earliest is 48384, and offset 384 ends at 48384 + 384 + 768
    // = 49536. Other offsets miss by up to half a grain, which doesn't add up, as each grain aims
    // afresh.
    const double earliest = std::round(position + length * (speed - 1.5 * step));
    std::vector<float> old(std::size_t(length) * channelCount);
    std::vector<float> candidates(2 * old.size());
    if (!resample(source, _grainEnd, step, old, error) || !resample(source, earliest, step, candidates, error))
        return false;

    std::size_t offset = bestMatch(old, candidates, channelCount);
    for (std::size_t index = 0; index < old.size(); ++index) {
        std::size_t frame = index / channelCount;
        auto share = float(double(frame) / length);
        _spliced.push_back(std::lerp(old[index], candidates[offset * channelCount + index], share));
    }
    // The fade stops one frame short of the full share, so the next grain's old sound begins here.
    _grainEnd = earliest + (double(offset) + length) * step;
    return true;
}

} // namespace lumavex
