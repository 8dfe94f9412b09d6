/*
 * Sorts a movie's tracks into groups for sound, subtitles and chapter names, and keeps one choice
 * for each. The constructor fills the groups and makes the first choices, choose changes them, and
 * applyingTo writes those for sound and subtitles into a movie as enabled flags. A choice of zero
 * stands for no track.
 */
#include <lumavex/platform/oxil/OxilAlternates.h>

#include <lumavex/platform/container/TimedText.h>

namespace lumavex {

OxilAlternates::OxilAlternates(const Composition& movie)
{
    auto add = [&](OxilAlternateType type, const Track& track) {
        Group& joined = group(type);
        joined.members.push_back(track.id);
        // The first member is chosen until an enabled one comes, and later enabled ones don't
        // replace that: of 3 (off), 5 (on) and 7 (on), 5 stays.
        if (!joined.chosen || (track.isEnabled && !movie.track(joined.chosen)->isEnabled))
            joined.chosen = track.id;
    };

    // Sound tracks outside the main one's group aren't alternates: they play along with it.
    const Track* sound = movie.mainTrack(kTLMediaType_Audio);
    for (const Track& track : movie.tracks) {
        if (track.type() == kTLMediaType_Audio) {
            if (&track == sound || (track.alternateGroup != 0 && track.alternateGroup == sound->alternateGroup))
                add(OxilAlternateType::Audio, track);
        } else if (track.type() == kTLMediaType_Subtitle && !movie.isChapterTrack(track.id)) {
            add(OxilAlternateType::Subtitle, track);
        }
    }
    // Chapter tracks are usually switched off; the one that the movie names first gives the chapters.
    for (const Track* track : chapterTracks(movie))
        add(OxilAlternateType::ChapterName, *track);
    if (Group& chapters = group(OxilAlternateType::ChapterName); !chapters.members.empty())
        chapters.chosen = chapters.members.front();

    // A movie whose sound is all switched off is meant to be silent.
    if (sound && !sound->isEnabled)
        group(OxilAlternateType::Audio).chosen = 0;
}

std::vector<TrackID> OxilAlternates::groupOf(TrackID track) const
{
    auto found = std::ranges::find_if(_groups, [&](const Group& group) { return group.contains(track); });
    return found == _groups.end() ? std::vector<TrackID>() : found->members;
}

bool OxilAlternates::choose(TrackID track)
{
    auto found = std::ranges::find_if(_groups, [&](const Group& group) { return group.contains(track); });
    // The result tells whether the choice changed; a track in no group changes nothing and gives
    // false.
    return found != _groups.end() && std::exchange(found->chosen, track) != track;
}

Composition OxilAlternates::applyingTo(Composition movie) const
{
    for (auto type : {OxilAlternateType::Audio, OxilAlternateType::Subtitle}) {
        // A choice of zero matches no member and so switches the whole group off. The movie has to
        // contain each member, as the lookup is dereferenced.
        for (TrackID member : _groups[std::size_t(type)].members)
            movie.track(member)->isEnabled = member == chosen(type);
    }
    return movie;
}

bool OxilIsExcludedFromAutoSelection(const Track& track)
{
    return std::ranges::any_of(track.metadata.userData, [](const UserDataEntry& entry) {
        return entry.type == fourCC("tagc") && entry.data.text() == "public.auxiliary-content";
    });
}

} // namespace lumavex
