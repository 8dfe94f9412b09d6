#pragma once

#include <string>

namespace lumavex::test {

/// A copy of an H.264 movie file that `ffmpeg` wrote, whose sequence header no longer says how many
/// pictures a decoder must hold back, and whose pictures are counted one by one, as some encoders
/// make them: a decoder can then tell only from the first B-picture that pictures are reordered.
/// Throws when the file isn't of the shape that this knows: one H.264 track alone, with one B-picture
/// at a time, whose header lies in the movie box after the media data.
[[nodiscard]] std::string withoutReorderingLimits(std::string movieFile);

/// Writes a test clip of that kind, of 60 pictures with a B-picture that nothing refers to after each
/// other one, as `path`.
void writeClipOfUnstatedReordering(const std::string& path);

} // namespace lumavex::test
