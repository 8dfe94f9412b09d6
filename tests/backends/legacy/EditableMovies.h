/*
 * Gives tests a movie that can be edited, and reads back its frames as the numbers drawn in them,
 * so that edits can be compared with lists of integers. Positions and lengths are counted in
 * frames throughout.
 */
#pragma once

#include <tests/backends/modern/Playback.h>
#include <tests/support/Frames.h>

#include <lumavex/lumavex.h>

namespace lumavex::test {

// Movies of the real server, whose frames say their numbers.

inline std::shared_ptr<LVMovie> openEditable(const std::string& path)
{
    std::shared_ptr<ZKError> error;
    auto movie = LVMovie::movieWithFile(path, &error);
    if (!movie)
        throw std::runtime_error(error->description());
    movie->setEditable(true);
    return movie;
}

inline LVTimeRange span(int first, int count) { return {frames(first), frames(count)}; }

inline int barCodeAt(const LVMovie& movie, int frame)
{
    auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(
        movie.frameImageAtTime(frames(frame), {{LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef}}));
    // A frame that can't be had as a pixel buffer reads as -1, so a comparison fails instead of
    // the program.
    return pixels ? readBarCode(*pixels) : -1;
}

inline std::vector<int> barCodesOf(const LVMovie& movie)
{
    std::vector<int> codes;
    // Stops before the frame that would start exactly at the end, so 60 frames give 0 to 59.
    for (int frame = 0; LVTimeCompare(frames(frame), movie.duration()) < 0; ++frame)
        codes.push_back(barCodeAt(movie, frame));
    return codes;
}

inline std::vector<int> joined(std::initializer_list<std::vector<int>> runs)
{
    std::vector<int> all;
    for (const auto& each : runs)
        all.insert(all.end(), each.begin(), each.end());
    return all;
}

} // namespace lumavex::test
