#pragma once

#include <lumavex/platform/container/Composition.h>

namespace lumavex {

// The samples of text, subtitle and chapter tracks are a 16-bit length, the text, and then any boxes
// that style it. The text subtitles of other containers are presented in the same form.

struct TimedText {
    TLTimeRange range;
    std::string text;

    bool operator==(const TimedText&) const = default;
};

/// As UTF-8, however it was stored.
[[nodiscard]] std::string textOfSample(Bytes sample);
[[nodiscard]] Data sampleWithText(std::string_view text);
/// Plain white text at the bottom centre, for a text or a subtitle track.
[[nodiscard]] TLFormatDescriptionRef plainTextFormat(Tetrakind mediaType);

/// What a text or subtitle track presents, in track time and without its blank samples. It reads
/// the samples, and leaves out those that can't be read.
[[nodiscard]] std::vector<TimedText> textsOfTrack(const Track& track);
/// A track of that type that presents the texts. A text ends no later than the next begins.
[[nodiscard]] Track trackWithTexts(Tetrakind mediaType, std::vector<TimedText> texts);

/// The text tracks that hold chapter titles, usually one for each language, in the order that the tracks'
/// references name them.
[[nodiscard]] std::vector<const Track*> chapterTracks(const Composition& movie);
/// Those of the first chapter track.
[[nodiscard]] std::vector<TimedText> chaptersOf(const Composition& movie);
/// Replaces all chapters; no chapters just removes them. Only their starts matter: each lasts until
/// the next, or the end of the movie. `owner` refers to them; 0 stands for the main video or sound track.
/// False, with nothing changed, when there is no such track.
bool setChapters(Composition& movie, std::vector<TimedText> chapters, TrackID owner = 0);

} // namespace lumavex
