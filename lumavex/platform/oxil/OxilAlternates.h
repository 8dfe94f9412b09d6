#pragma once

#include <lumavex/platform/container/Composition.h>

namespace lumavex {

/// The kinds of track of which a movie presents one at a time.
enum class OxilAlternateType { Audio, Subtitle, ChapterName };

/// Which of a movie's tracks stand for one another, and which of each kind is chosen. A value.
class OxilAlternates {
public:
    OxilAlternates() = default;
    /// Chooses the tracks that the file has enabled, or else the first of each kind.
    explicit OxilAlternates(const Composition& movie);

    /// The tracks that `track` is one of, in file order; none for a track that can't be chosen.
    [[nodiscard]] std::vector<TrackID> groupOf(TrackID track) const;
    /// 0 when the movie has no track of that kind.
    [[nodiscard]] TrackID chosen(OxilAlternateType type) const { return _groups[std::size_t(type)].chosen; }
    /// False when that changes nothing.
    bool choose(TrackID track);

    /// The movie with the chosen sound and subtitles enabled, and their alternates disabled.
    [[nodiscard]] Composition applyingTo(Composition movie) const;

private:
    struct Group {
        std::vector<TrackID> members;
        TrackID chosen = 0;

        [[nodiscard]] bool contains(TrackID track) const { return std::ranges::count(members, track) > 0; }
    };

    Group& group(OxilAlternateType type) { return _groups[std::size_t(type)]; }

    std::array<Group, 3> _groups;
};

/// Whether the track is only for those who ask for it, as a commentary or a description of the picture is.
[[nodiscard]] bool OxilIsExcludedFromAutoSelection(const Track& track);

} // namespace lumavex
