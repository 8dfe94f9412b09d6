#include <lumavex/platform/media/TLFormatDescription.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

constexpr Errstat errInvalidTrack = -2009;
/// Unimplemented: this server only sends frames, and never draws into a client's window.
constexpr Errstat errNoWindowDrawing = -4;

bool isOfType(const Track& track, Tetrakind type) { return track.type() == type; }

/// The track of the client's proxy, which must belong to this movie.
const Track& ownTrack(ServerMovie& movie, const std::shared_ptr<ServerTrack>& track)
{
    if (!track || track->movie.get() != &movie || !movie.composition().track(track->id))
        throw RoutineFailure {errInvalidTrack};
    return **track;
}

/// Enables one track of an alternate group and disables the others, so that only it plays.
void chooseAlternate(ServerMovie& movie, const Track& chosen, bool enables)
{
    const TrackID id = chosen.id;
    const std::int16_t group = chosen.alternateGroup;
    movie.change([&](Composition& composition) {
        for (Track& track : composition.tracks) {
            if (track.id == id)
                track.isEnabled = enables;
            else if (enables && group != 0 && track.alternateGroup == group)
                track.isEnabled = false;
        }
    });
}

/// Whether some enabled track of that type is shown; showing turns on the first when none is.
bool areShown(ServerMovie& movie, Tetrakind type)
{
    return std::ranges::any_of(
        movie.composition().tracks, [type](const Track& track) { return isOfType(track, type) && track.isEnabled; });
}

void show(ServerMovie& movie, Tetrakind type, bool shows)
{
    if (shows == areShown(movie, type))
        return;
    auto& tracks = movie.composition().tracks;
    auto first = std::ranges::find_if(tracks, [type](const Track& track) { return isOfType(track, type); });
    if (first == tracks.end())
        return;
    const TrackID firstID = first->id;
    movie.change([&](Composition& composition) {
        for (Track& track : composition.tracks) {
            if (isOfType(track, type))
                track.isEnabled = shows && track.id == firstID;
        }
    });
}

void bindLanguages(Dispatcher& on)
{
    on.on(routine::alternateTrack, [](ServerMovie& movie) -> std::shared_ptr<ServerTrack> {
        for (const Track& track : movie.composition().tracks) {
            if (track.alternateGroup != 0 && track.isEnabled)
                return movie.track(track.id);
        }
        return nullptr;
    });
    on.on(routine::setMovieLanguage, [](ServerMovie& movie, std::shared_ptr<ServerTrack> track, bool flag) {
        chooseAlternate(movie, ownTrack(movie, track), flag);
    });
    on.on(routine::setSubtitles, [](ServerMovie& movie, std::shared_ptr<ServerTrack> track, bool flag) {
        chooseAlternate(movie, ownTrack(movie, track), flag);
    });
    on.get(selector::hasLanguages, [](ServerMovie& movie) {
        return std::ranges::any_of(movie.composition().tracks,
            [](const Track& track) { return track.alternateGroup != 0 && track.language != "und"; });
    });
    // What chooses among alternates when the movie opens; nothing here changes once it is open.
    for (auto note : {selector::autoAlternates, selector::usesPreferredLanguage}) {
        on.property(
            note, [code = note.code](ServerMovie& movie) { return movie.notes.emplace(code, true).first->second; },
            [code = note.code](ServerMovie& movie, bool flag) { movie.notes[code] = flag; });
    }
    constexpr std::pair<wire::BoolSelector, Tetrakind> shown[]
        = {{selector::areSubtitlesVisible, kTLMediaType_Subtitle},
            {selector::areClosedCaptionsVisible, kTLMediaType_ClosedCaption}};
    for (auto [visible, type] : shown) {
        on.property(
            visible, [type = type](ServerMovie& movie) { return areShown(movie, type); },
            [type = type](ServerMovie& movie, bool flag) { show(movie, type, flag); });
    }
}

void bindActivity(Dispatcher& on)
{
    on.property(
        selector::preferredMuted, [](ServerMovie& movie) { return movie.notes[selector::preferredMuted.code]; },
        [](ServerMovie& movie, bool flag) { movie.notes[selector::preferredMuted.code] = flag; });
    // A movie that is put away stops, and stays inactive until it is shown again.
    on.property(selector::isActive, &ServerMovie::isActive, &ServerMovie::setActive);
    on.set(selector::activeAndVisible, &ServerMovie::setActive);
}

void bindPenCanvases(Dispatcher& on)
{
    on.on(routine::setUsesPenCanvass, [](ServerMovie&, bool uses) {
        if (uses)
            throw RoutineFailure {errNoWindowDrawing};
    });
    on.on(
        routine::displayInWindowWithID, [](ServerMovie&, std::int64_t) { throw RoutineFailure {errNoWindowDrawing}; });
    for (auto call : {routine::synchronizePortWithWindow, routine::invalidatePort})
        on.on(call, [](ServerMovie&) { throw RoutineFailure {errNoWindowDrawing}; });
}

} // namespace

void bindMovieSettings(Dispatcher& on)
{
    bindLanguages(on);
    bindActivity(on);
    bindPenCanvases(on);
}

} // namespace lumavex
