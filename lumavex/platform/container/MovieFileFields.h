#pragma once

#include <cstdint>
#include <string_view>

namespace lumavex {

// Numbers that the reader and the writers of movie files agree on.

/// Dates count seconds from the start of 1904.
inline constexpr double secondsFrom1904To1970 = 2'082'844'800;
/// No movie lasts longer, so its duration fits 64 bits in any scale.
inline constexpr std::int64_t mostSeconds = INT32_MAX;
/// The media time of an empty edit.
inline constexpr std::int64_t noMediaTime = -1;
/// A data reference's flag: the samples are in the movie file itself.
inline constexpr std::uint32_t selfReference = 1;

/// Our own box in a reference movie's track, for edits of media that only a demultiplexer can read, and
/// which the edit list shows as empty. Each row has the edit's number, the stream, the media range's
/// start and duration (each a 64-bit value and a 32-bit scale), and the URL after its 32-bit length.
inline constexpr std::string_view demuxedEditsBox = "lvde";

struct TrackFlags {
    enum : std::uint32_t { Enabled = 1, InMovie = 2, InPreview = 4, InPoster = 8 };
};

struct FragmentFlags {
    enum : std::uint32_t {
        HasBaseOffset = 0x1,
        HasDescription = 0x2,
        HasDuration = 0x8,
        HasSize = 0x10,
        HasSampleFlags = 0x20,
        BaseIsFragment = 0x20000,
    };
};

struct RunFlags {
    enum : std::uint32_t {
        HasDataOffset = 0x1,
        HasFirstSampleFlags = 0x4,
        HasDurations = 0x100,
        HasSizes = 0x200,
        HasSampleFlags = 0x400,
        HasPresentationOffsets = 0x800,
    };
};

struct SampleFlags {
    enum : std::uint32_t { IsNotSync = 0x10000, DependsOnOthers = 0x1000000, DependsOnNone = 0x2000000 };
};

} // namespace lumavex
