// Choosing among alternate tracks: by language, by the user's preferred language, and for
// subtitles and captions. Of the tracks of one alternate group only the chosen one is enabled, so
// a choice changes what plays.

#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/ZKLocale.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/container/Language.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

/// Enables `chosen` and disables the others of its group.
void choose(Composition& movie, TrackID chosen)
{
    Track* track = movie.track(chosen);
    if (!track)
        return;
    for (Track& other : movie.tracks) {
        if (track->alternateGroup != 0 && other.alternateGroup == track->alternateGroup)
            other.isEnabled = false;
    }
    track->isEnabled = true;
}

/// In each group that has a track in `language`, chooses the first such. Other groups stay as they are.
void chooseLanguage(Composition& movie, std::string_view language)
{
    std::set<std::int16_t> chosenGroups;
    std::vector<TrackID> chosen;
    for (const Track& track : movie.tracks) {
        if (track.alternateGroup != 0 && track.language == language && chosenGroups.insert(track.alternateGroup).second)
            chosen.push_back(track.id);
    }
    for (TrackID id : chosen)
        choose(movie, id);
}

/// That of the first user's language, in three letters.
std::string preferredLanguage()
{
    auto languages = ZKUserDefaults::standardUserDefaults().preferredLanguages();
    return languages.empty() ? ZKLocale::currentLocale()->threeLetterLanguageCode()
                             : ZKLocale(languages.front()).threeLetterLanguageCode();
}

/// The language of the alternates that play, or else of the first track that plays.
std::string languageOf(const Composition& movie)
{
    const Track* found = nullptr;
    for (const Track& track : movie.tracks) {
        if (track.isEnabled && track.language != "und"
            && (!found || (track.alternateGroup != 0 && found->alternateGroup == 0)))
            found = &track;
    }
    return found ? found->language : "und";
}

bool isTimedText(const Track& track, Tetrakind type)
{
    return track.type() == type || (type == kTLMediaType_Subtitle && track.type() == kTLMediaType_Text);
}

/// Subtitles or captions are visible while a track of theirs is enabled. Showing them enables the
/// first of the movie's language, or else the first.
void bindVisibility(Dispatcher& on, wire::BoolSelector selector, Tetrakind type)
{
    on.property(
        selector,
        [type](ServerMovie& movie) {
            return std::ranges::any_of(movie.composition().tracks,
                [type](const Track& track) { return track.isEnabled && track.type() == type; });
        },
        [type](ServerMovie& movie, bool isVisible) {
            movie.change([&](Composition& changed) {
                if (!isVisible) {
                    for (Track& track : changed.tracks)
                        track.isEnabled &= track.type() != type;
                    return;
                }
                if (std::ranges::any_of(
                        changed.tracks, [type](const Track& track) { return track.isEnabled && track.type() == type; }))
                    return;
                std::string language = languageOf(changed);
                const Track* first = nullptr;
                for (const Track& track : changed.tracks) {
                    if (track.type() == type && (!first || (track.language == language && first->language != language)))
                        first = &track;
                }
                if (first)
                    choose(changed, first->id);
            });
        });
}

void bindLanguages(Dispatcher& on)
{
    on.property(
        selector::language,
        [](ServerMovie& movie) {
            std::string language = languageOf(movie.composition());
            return classicLanguageCode(language).value_or(packedLanguageCode(language));
        },
        [](ServerMovie& movie, std::uint16_t code) {
            movie.change([&](Composition& changed) { chooseLanguage(changed, languageFromCode(code)); });
        });
    // Whether there are languages to choose from: a group with tracks in more than one.
    on.get(selector::hasLanguages, [](ServerMovie& movie) {
        const auto& tracks = movie.composition().tracks;
        return std::ranges::any_of(tracks, [&](const Track& track) {
            return track.alternateGroup != 0 && std::ranges::any_of(tracks, [&](const Track& other) {
                return other.alternateGroup == track.alternateGroup && other.language != track.language;
            });
        });
    });
    on.on(routine::setMovieLanguage, [](ServerMovie& movie, ServerTrack& track, std::uint32_t flag) {
        if (track.movie.get() != &movie)
            throw Errstat {errInvalidArgument};
        std::string language = track->language;
        movie.change([&](Composition& changed) {
            if (flag != 0)
                chooseLanguage(changed, language);
            else
                changed.track(track.id)->isEnabled = false;
        });
    });
    // Both choose the alternates of the user's language when they are switched on.
    for (auto preference : {selector::autoAlternates, selector::usesPreferredLanguage}) {
        on.property(
            preference, [code = preference.code](ServerMovie& movie) { return movie.note(code, true); },
            [code = preference.code](ServerMovie& movie, bool flag) {
                movie.setNote(code, flag);
                if (flag)
                    movie.change([](Composition& changed) { chooseLanguage(changed, preferredLanguage()); });
            });
    }
}

// A track joins the other's group, which is new if the other had none; with no other it leaves
// its group. Only one of a group plays, so a track that joins one is left disabled.
void joinGroupOf(ServerTrack& track, const std::shared_ptr<ServerTrack>& other)
{
    if (other && other->movie != track.movie)
        throw Errstat {errInvalidArgument};
    if (TrackID joining = track->id; other && (*other)->id == joining)
        return;
    track.movie->change([&](Composition& changed) {
        Track& joining = *changed.track(track.id);
        if (!other) {
            joining.alternateGroup = 0;
            return;
        }
        Track& member = *changed.track(other->id);
        if (member.alternateGroup == 0) {
            std::int16_t group = 1;
            while (std::ranges::count(changed.tracks, group, &Track::alternateGroup) > 0)
                ++group;
            member.alternateGroup = group;
        }
        joining.alternateGroup = member.alternateGroup;
        joining.isEnabled &= !member.isEnabled;
    });
}

} // namespace

void bindAlternates(Dispatcher& on)
{
    bindLanguages(on);
    on.on(routine::setSubtitles, [](ServerMovie& movie, ServerTrack& track, std::uint32_t flag) {
        if (track.movie.get() != &movie || !isTimedText(*track, kTLMediaType_Subtitle))
            throw Errstat {errInvalidArgument};
        movie.change([&](Composition& changed) {
            if (flag != 0)
                choose(changed, track.id);
            else
                changed.track(track.id)->isEnabled = false;
        });
    });
    on.on(routine::alternateTrack, [](ServerMovie& movie) -> std::shared_ptr<ServerTrack> {
        for (const Track& track : movie.composition().tracks) {
            if (track.isEnabled && track.alternateGroup != 0)
                return movie.track(track.id);
        }
        return nullptr;
    });
    bindVisibility(on, selector::areSubtitlesVisible, kTLMediaType_Subtitle);
    bindVisibility(on, selector::areClosedCaptionsVisible, kTLMediaType_ClosedCaption);
    on.on(routine::setAlternate, joinGroupOf);
}

} // namespace lumavex
