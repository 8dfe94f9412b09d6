/*
 * Binds the handlers that edit movies and tracks to the dispatcher, through `bindEditing`. Most of
 * them turn the client's times into timeline times, then change a `Composition` or a `Track`
 * inside a lambda given to `edit`; `replace`, `overlay`, `addTrackLike` and `imageTrack` hold the
 * steps that several share. Cut, copy and paste work on one scrap that the command handlers hold
 * in common. A handler refuses by throwing an `Errstat`, which the dispatcher turns into the
 * answer.
 */
#include <lumavex/core/ImageConversions.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/media/Encoder.h>
#include <lumavex/protocol/AddedImages.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

/// What was last cut or copied, from any movie.
using Scrap = std::shared_ptr<std::optional<Composition>>;

/// A saved state that the client holds by proxy.
struct ServerEditState final : ServerObject {
    // What `restore` is given when the client swaps this state back in.
    ServerMovie::EditState state;
    /// Whose table holds it.
    Server* server = nullptr;
};

// Captures the movie as it is now. The server is noted as well because the handler that destroys a
// state receives nothing else from which to reach the object table.
std::shared_ptr<ServerEditState> saveState(ServerMovie& movie)
{
    auto saved = std::make_shared<ServerEditState>();
    saved->state = movie.editState();
    saved->server = &movie.server();
    return saved;
}

/// These fail the request for what no timeline has a place for.
TLTime placeOf(LVTime time)
{
    TLTime place = LVTimeToOxilTime(time);
    // Indefinite and infinite times are not numeric, so they fail here along with negative ones.
    // Zero passes, both as a place and as a duration; a caller that needs more must check for
    // itself.
    if (!place.isNumeric() || place < kTLTimeZero)
        throw Errstat {errInvalidTime};
    return place;
}

// Start and duration are checked separately, and the end is not compared with the length of any
// movie or track.
TLTimeRange spanOf(LVTimeRange range) { return {placeOf(range.time), placeOf(range.duration)}; }
TLTimeRange wholeOf(const Composition& movie) { return {kTLTimeZero, movie.duration()}; }
Composition selectionOf(const ServerMovie& movie) { return movie.composition().slice(movie.composition().selection); }

/// Puts `clip` in the place of `replaced`, and selects it.
void replace(ServerMovie& movie, TLTimeRange replaced, const Composition& clip)
{
    // Removal comes first, so that `replaced` still means the old timeline. Putting a 4 s clip in
    // place of 2 s to 5 s leaves 2 s to 6 s selected. A `replaced` without duration makes this a
    // plain insertion, and an empty clip makes it a plain removal.
    movie.edit([&](Composition& composition) {
        composition.remove(replaced);
        composition.insert(clip, wholeOf(clip), replaced.start);
        composition.selection = {replaced.start, clip.duration()};
    });
    // The player goes to the end of the new clip, at 6 s in that example. `LVEditCommandPaste`
    // takes its place from the player's time.
    movie.player().seek(replaced.start + clip.duration());
}

/// Lays `clip` over the movie in new tracks, stretched over `place` unless that has no duration.
void overlay(ServerMovie& movie, TLTimeRange place, Composition clip)
{
    // `clip` is a copy, so the scaling leaves the caller's composition alone. A 4 s clip laid over
    // 2 s to 12 s is stretched to 10 s, and the selection below reads that new duration.
    if (!place.isEmpty())
        clip.scale(wholeOf(clip), place.duration);
    movie.edit([&](Composition& composition) {
        composition.overlay(clip, wholeOf(clip), place.start);
        composition.selection = {place.start, clip.duration()};
    });
}

Errstat executeCommand(ServerMovie& movie, Tetrakind command, std::optional<Composition>& scrap)
{
    // A copy, since the edits below set the movie's selection anew while the old range is still
    // needed.
    TLTimeRange selection = movie.composition().selection;
    TLTimeRange here {movie.player().time(), kTLTimeZero};
    bool needsScrap = command == LVEditCommandPaste || command == LVEditCommandReplace || command == LVEditCommandAdd
        || command == LVEditCommandAddScaled;
    // Commands that use the scrap need it filled and may run without a selection; the others need
    // a selection. An unknown command therefore gets `errInvalidArgument` when nothing is
    // selected, and `errUnsupported` otherwise.
    if (needsScrap ? !scrap : selection.isEmpty())
        return errInvalidArgument;
    // Taken before the switch because a cut removes this part from the movie before it reaches the
    // scrap.
    Composition selected = needsScrap ? Composition() : selectionOf(movie);
    switch (command) {
    // The removal runs first and then falls through to the copy, so if the edit throws, the scrap
    // keeps its earlier content.
    case LVEditCommandCut:
        replace(movie, selection, {});
        [[fallthrough]];
    case LVEditCommandCopy:
        scrap = selected;
        break;
    case LVEditCommandDelete:
        replace(movie, selection, {});
        break;
    case LVEditCommandPaste:
        // `here` has no duration, so nothing is removed and the current selection plays no part.
        replace(movie, here, *scrap);
        break;
    case LVEditCommandReplace:
        // Without a selection the whole movie is replaced.
        replace(movie, selection.isEmpty() ? wholeOf(movie.composition()) : selection, *scrap);
        break;
    case LVEditCommandAdd:
    case LVEditCommandAddScaled:
        // Plain adding uses the player's time and the clip's own length. Scaled adding fills the
        // selection, but does the same as plain adding when there is none.
        overlay(movie, command == LVEditCommandAdd || selection.isEmpty() ? here : selection, *scrap);
        break;
    case LVEditCommandTrim:
        movie.edit([&](Composition& composition) {
            // The tail goes first, because removing the head would shift the selection's times.
            // With 3 s to 7 s selected in a 10 s movie, 7 s to 10 s goes, then 0 s to 3 s, and the
            // remaining 4 s are selected.
            composition.remove(TLTimeRange::between(selection.end(), composition.duration()));
            composition.remove({kTLTimeZero, selection.start});
            composition.selection = wholeOf(composition);
        });
        break;
    default:
        return errUnsupported;
    }
    return noErr;
}

void bindCommands(Dispatcher& on)
{
    // The handlers capture this pointer by value, so they share one scrap that lasts as long as
    // they do, and what is copied from one movie can be pasted into another.
    Scrap scrap = std::make_shared<std::optional<Composition>>();
    on.on(routine::executeCommand,
        [scrap](ServerMovie& movie, Tetrakind command) { return executeCommand(movie, command, *scrap); });
    on.set(selector::editOperation, [scrap](ServerMovie& movie, Tetrakind command) {
        // Nobody waits on this one: a failure goes to the movie's status.
        if (Errstat status = executeCommand(movie, command, *scrap))
            throw Errstat {status};
    });
    on.on(routine::copyAnnotationsAndUserDataToMovie, [](ServerMovie& movie, ServerMovie& target) {
        // Copied before the change, so the two movies may be the same one. The target's metadata
        // is replaced as a whole, not merged.
        Metadata given = movie.composition().metadata;
        target.change([&](Composition& composition) { composition.metadata = given; });
    });
    // Takes the whole movie whatever is selected, in place of what the scrap held.
    on.on(routine::addToScrap, [scrap](ServerMovie& movie) { *scrap = movie.composition(); });
    on.get(selector::canCopy, [](ServerMovie& movie) { return !movie.composition().selection.isEmpty(); });
    on.get(selector::canCut,
        [](ServerMovie& movie) { return movie.isEditable() && !movie.composition().selection.isEmpty(); });
    on.get(selector::canPaste, [scrap](ServerMovie& movie) { return movie.isEditable() && scrap->has_value(); });
    on.get(selector::canUndo, [](ServerMovie& movie) { return movie.canUndo(); });
}

void bindStates(Dispatcher& on)
{
    // These states are known to the client by a number that the movie hands out, unlike the
    // `ServerEditState` objects below, which have proxies.
    on.property(
        selector::movieEditState, [](ServerMovie& movie) { return movie.saveState(); },
        [](ServerMovie& movie, std::uint32_t number) { movie.restoreSavedState(number); });
    on.on(routine::createMovieEditState, saveState);
    // The client's record of an undo has gone, and with it the state that it kept.
    on.on(routine::destroyMovieEditState, [](ServerEditState& state) { state.server->objects().release(state); });
    on.on(routine::swapMovieEditStates, [](ServerMovie& movie, ServerEditState& given) {
        // The present state must be saved before `restore` replaces it, and `given` released only
        // after it has been read. The client gives up one state and receives another, ready for
        // the opposite swap.
        auto left = saveState(movie);
        movie.restore(given.state);
        movie.server().objects().release(given);
        return left;
    });
}

void bindMovieSegments(Dispatcher& on)
{
    on.on(routine::deleteSegment, [](ServerMovie& movie, LVTimeRange range) {
        movie.edit([&](Composition& edited) { edited.remove(movie.clipped(range)); });
    });
    on.on(routine::insertEmptySegmentAt, [](ServerMovie& movie, LVTimeRange range) {
        movie.edit([&](Composition& edited) { edited.insertEmpty(spanOf(range)); });
    });
    on.on(routine::scaleSegment, [](ServerMovie& movie, LVTimeRange range, LVTime duration) {
        movie.edit([&](Composition& edited) { edited.scale(movie.clipped(range), placeOf(duration)); });
    });
    on.on(routine::insertSegmentOfObjectAtTime,
        [](ServerMovie& movie, ServerMovie& source, LVTimeRange range, LVTime time) {
            movie.edit([&](Composition& edited) {
                edited.insert(source.composition(), source.clipped(range), placeOf(time));
            });
        });
    on.on(routine::insertSegmentOfObjectScaledToRange,
        [](ServerMovie& movie, ServerMovie& source, LVTimeRange range, LVTimeRange target) {
            // The segment goes in at its own length and is then stretched where it lies. For 2 s
            // of source and a target of 6 s starting at 5 s, it first covers 5 s to 7 s, then 5 s
            // to 11 s.
            movie.edit([&](Composition& edited) {
                edited.insert(source.composition(), source.clipped(range), placeOf(target.time));
                edited.scale({placeOf(target.time), source.clipped(range).duration}, placeOf(target.duration));
            });
        });
    on.on(routine::replaceSelectionWithSelectionFromMovie, [](ServerMovie& movie, ServerMovie& source) {
        // The source's selection is sliced into a separate composition before the edit begins, so
        // the source may be the movie itself.
        replace(movie, movie.composition().selection, selectionOf(source));
    });
    on.on(routine::addMovieScaledToSelection, [](ServerMovie& movie, ServerMovie& source) {
        // With nothing selected, the clip keeps its length and starts where the empty selection
        // lies, not at the player's time as with `LVEditCommandAddScaled`.
        overlay(movie, movie.composition().selection, source.composition());
    });
}

/// A new track like that one, which presents `edits` and is tied to no other.
std::shared_ptr<ServerTrack> addTrackLike(ServerMovie& movie, Track track, EditList edits)
{
    track.edits = std::move(edits);
    // References name tracks by id, and an id from the source's movie could mean a different track
    // in this one.
    track.references.clear();
    track.alternateGroup = 0;
    // The copied id belongs to the source, so the one that `addTrack` assigns takes its place and
    // is used for the lookup below.
    movie.edit([&](Composition& edited) { track.id = edited.addTrack(track).id; });
    return movie.track(track.id);
}

/// A track that shows the image, encoded as `LVAddImageCodecType` and the others ask, for `duration`.
Track imageTrack(const std::shared_ptr<ZKImage>& image, LVTime duration, const Dictionary& attributes)
{
    TLTime shown = placeOf(duration);
    auto pixels = image ? PXPixelBufferRefFromDWImageRef(DWImageRefFromZKImage(image)) : nullptr;
    // `placeOf` has already refused negative durations, so the second test catches zero.
    if (!pixels || shown <= kTLTimeZero)
        throw Errstat {errInvalidArgument};
    // Clamped as 64 bits before it is narrowed, so an oversized or negative attribute can't wrap.
    std::int32_t timescale
        = std::clamp<std::int64_t>(attributes[LVAddImageTimeScale].as<std::int64_t>().value_or(600), 1, INT32_MAX);
    // At least one tick, so a very short image still shows: 1 ms at a timescale of 600 is 0.6 of a
    // tick and counts as 1. The upper limit is there because the sample stores its duration in 32
    // unsigned bits, about 82 days at 600.
    std::int64_t ticks = std::max<std::int64_t>(shown.ticks(timescale), 1);
    if (ticks > UINT32_MAX)
        throw Errstat {errInvalidTime};

    std::shared_ptr<ZKError> error;
    VideoEncoder::Settings settings {
        .codec = LVTetrakindForString(attributes[LVAddImageCodecType].as<std::string>().value_or("avc1")),
        .width = int(pixels->width()),
        .height = int(pixels->height()),
        .timescale = timescale,
        .properties = {{kCXCompressionPropertyKey_Quality,
            std::clamp(attributes[LVAddImageQuality].as<double>().value_or(0.75), 0.0, 1.0)}},
    };
    // The encoder's own status is passed on when it reports an error; a refusal without one
    // becomes `errUnsupported`.
    auto encoder = VideoEncoder::create(settings, &error);
    if (!encoder || !encoder->send(pixels, kTLTimeZero, TLTime(ticks, timescale), &error))
        throw Errstat {error ? error->status() : errUnsupported};
    encoder->finish();
    auto sample = encoder->receive();
    if (!sample)
        throw Errstat {errUnsupported};
    // One sample lasts for the whole duration, with no repeated frames: 3 s at 600 is a single
    // sample of 1800 ticks.
    return Track::withMedia(
        IndexedMedia::inMemory(encoder->format(), timescale, {{sample->data.contiguous(), std::uint32_t(ticks)}}));
}

void bindImages(Dispatcher& on)
{
    // Into the movie at a time, which moves what follows.
    on.on(routine::addImageAtTimeWithAttributes,
        [](ServerMovie& movie, const wire::Image& image, const Dictionary& attributes, LVTime duration, LVTime time) {
            Composition clip;
            clip.addTrack(imageTrack(image, duration, attributes));
            // Checked before the edit starts, so a bad time leaves the movie untouched.
            TLTime place = placeOf(time);
            movie.edit([&](Composition& edited) { edited.insert(clip, wholeOf(clip), place); });
        });
    // Into one track: at its end, or at a time.
    auto addToTrack = [](ServerTrack& track, const wire::Image& image, const Dictionary& attributes, LVTime duration,
                          std::optional<LVTime> time) {
        if (track->type() != kTLMediaType_Video)
            throw Errstat {errInvalidArgument};
        // Only the edit list of this temporary track is kept; the target track keeps its other
        // properties.
        EditList shown = imageTrack(image, duration, attributes).edits;
        TLTime place = time ? placeOf(*time) : track->duration();
        track.edit([&](Track& edited) { edited.edits = edited.edits.inserting(shown, place); });
    };
    on.on(routine::addImageWithAttributes,
        [=](ServerTrack& track, const wire::Image& image, const Dictionary& attributes, LVTime duration) {
            addToTrack(track, image, attributes, duration, std::nullopt);
        });
    on.on(routine::addImageAtTimeWithAttributes,
        [=](ServerTrack& track, const wire::Image& image, const Dictionary& attributes, LVTime duration, LVTime time) {
            addToTrack(track, image, attributes, duration, time);
        });
}

void bindTrackSegments(Dispatcher& on)
{
    on.on(routine::deleteSegment, [](ServerTrack& track, LVTimeRange range) {
        // The `EditList` operations return a new list, which has to be assigned back to take
        // effect. Ranges go through `spanOf` here, not through the movie's `clipped`.
        track.edit([&](Track& edited) { edited.edits = edited.edits.removing(spanOf(range)); });
    });
    on.on(routine::insertEmptySegmentAt, [](ServerTrack& track, LVTimeRange range) {
        track.edit([&](Track& edited) { edited.edits = edited.edits.insertingEmpty(spanOf(range)); });
    });
    on.on(routine::scaleSegment, [](ServerTrack& track, LVTimeRange range, LVTime duration) {
        track.edit([&](Track& edited) { edited.edits = edited.edits.scaling(spanOf(range), placeOf(duration)); });
    });
    auto insert
        = [](ServerTrack& track, ServerTrack& source, LVTimeRange range, LVTime time, std::optional<LVTime> duration) {
              if (source->type() != track->type())
                  throw Errstat {errInvalidArgument};
              // A separate list, cut before the edit, so source and target may be the same track.
              // Unlike the movie version, it is stretched before it goes in.
              EditList segment = source->edits.slice(spanOf(range));
              if (duration)
                  segment = segment.scaling({kTLTimeZero, segment.duration()}, placeOf(*duration));
              track.edit([&](Track& edited) { edited.edits = edited.edits.inserting(segment, placeOf(time)); });
          };
    on.on(routine::insertSegmentOfObjectAtTime,
        [=](ServerTrack& track, ServerTrack& source, LVTimeRange range, LVTime time) {
            insert(track, source, range, time, std::nullopt);
        });
    on.on(routine::insertSegmentOfObjectScaledToRange,
        [=](ServerTrack& track, ServerTrack& source, LVTimeRange range, LVTimeRange target) {
            insert(track, source, range, target.time, target.duration);
        });

    on.on(routine::targetTrackForInsertFromTrack,
        [](ServerMovie& movie, ServerTrack& source) { return addTrackLike(movie, *source, {}); });
    on.on(routine::addTrackCopyMedia, [](ServerMovie& movie, ServerTrack& source, bool) {
        // The routine answers with an error and a track. The error is null here because a failure
        // is thrown instead, and the unnamed flag has no effect.
        wire::Results<wire::Error, std::shared_ptr<ServerTrack>> added {
            nullptr, addTrackLike(movie, *source, source->edits)};
        return added;
    });
    on.on(routine::deleteReferencesToTrack, [](ServerMovie& movie, ServerTrack& target, const std::string& type) {
        Tetrakind kind = LVTetrakindForString(type);
        movie.edit([&](Composition& edited) {
            for (Track& track : edited.tracks)
                std::erase_if(track.references, [&](const TrackReference& reference) {
                    // Both the track and the type must match, so references of another type to the
                    // same track survive.
                    return reference.track == target.id && reference.type == kind;
                });
        });
    });
    on.on(routine::removeTrack, [](ServerMovie& movie, ServerTrack& track) {
        // An id has meaning within one movie, so a track of another movie is left alone, and the
        // request still succeeds.
        if (track.movie.get() == &movie)
            movie.edit([&](Composition& edited) { edited.removeTrack(track.id); });
    });
}

} // namespace

// Routines such as `deleteSegment` get one handler for movies and one for tracks. They share an
// entry in the dispatcher, which tries them in the order of binding until the objects fit.
void bindEditing(Dispatcher& on)
{
    bindCommands(on);
    bindStates(on);
    bindMovieSegments(on);
    bindTrackSegments(on);
    bindImages(on);

    on.property(
        selector::editable, [](ServerMovie& movie) { return movie.isEditable(); },
        [](ServerMovie& movie, bool flag) {
            // Setting the same value again posts no notification. On a change, the flag is set
            // first, so whoever is notified finds the new value.
            if (movie.isEditable() == flag)
                return;
            movie.setEditable(flag);
            movie.post(LVMovieEditabilityDidChangeNotification);
        });
    on.set(
        selector::selection, [](ServerMovie& movie, LVTimeRange range) { movie.setSelection(movie.clipped(range)); });
    on.get(selector::selectionStart,
        [](ServerMovie& movie) { return movie.timeFor(movie.composition().selection.start); });
    on.get(
        selector::selectionEnd, [](ServerMovie& movie) { return movie.timeFor(movie.composition().selection.end()); });
    on.get(selector::selectionDuration,
        [](ServerMovie& movie) { return movie.timeFor(movie.composition().selection.duration); });
}

} // namespace lumavex
