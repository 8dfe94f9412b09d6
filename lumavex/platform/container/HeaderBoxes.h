#pragma once

#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/Composition.h>

namespace lumavex {

// The boxes that hold the plain properties of a movie and of a track, in both directions.

/// Throws DamagedMovie.
void readMovieHeader(const Box& mvhd, Composition& movie);
void writeMovieHeader(BoxWriter& writer, const Composition& movie, std::int32_t timescale, std::int64_t duration);

/// Everything but the track's media and edits. Answers the media's time scale, or throws DamagedMovie.
std::int32_t readTrackProperties(const Box& trak, Track& track);
/// The boxes that come before the track's edits.
void writeTrackHeaders(BoxWriter& writer, const Track& track, std::int64_t duration);
/// The boxes that come first in the track's media box, and first in its media information box.
void writeMediaHeaders(BoxWriter& writer, const Track& track, std::int32_t timescale, std::int64_t duration);
void writeMediaKindHeader(BoxWriter& writer, const Track& track);

} // namespace lumavex
