/*
 * Edits a movie as a plain value: it cuts pieces out, puts them into other movies or over them,
 * and opens, removes or stretches ranges across the tracks. Inserting and overlaying both start
 * from slice(), whose piece is a movie of its own, so a movie can go into itself. insert() pairs
 * the piece's tracks with the movie's, fills the gap in each of those, and leaves the rest to
 * addUnmatched(), which renumbers identifiers, references and groups for their new movie.
 */
#include <lumavex/platform/container/Composition.h>

#include <algorithm>
#include <map>

namespace lumavex {
namespace {

/// From the tracks of one composition to their counterparts in another.
using TrackMap = std::map<TrackID, TrackID>;

bool presentsNothing(const EditList& edits)
{
    // Neighbouring empty edits are always joined, so two edits can't both be empty.
    return edits.empty() || (edits.size() == 1 && edits.editAt(kTLTimeZero)->isEmpty());
}

/// How well `target` would take the edits of `track`; 0 when that would change how they look or sound.
int suitability(const Track& track, const Track& target)
{
    if (track.type() != target.type())
        return 0;
    // Shared media outranks all else, since the sum below reaches at most 1 + 4 + 1 + 1 = 7.
    // Language weighs more than codec and size together: alone it makes 5, while those two make 3.
    if (track.media == target.media)
        return track.id == target.id ? 9 : 8;
    if (track.isEnabled != target.isEnabled || track.matrix != target.matrix)
        return 0;
    bool hasSameCodec = track.media->format()->mediaSubType == target.media->format()->mediaSubType;
    return 1 + (track.language == target.language ? 4 : 0) + (hasSameCodec ? 1 : 0)
        + (track.size == target.size ? 1 : 0);
}

TrackMap matchTracks(const Composition& piece, const Composition& movie)
{
    // The best scores come first, and equal ones keep the order in which they were found, so ties
    // go to the earlier tracks.
    std::multimap<int, std::pair<TrackID, TrackID>, std::greater<>> candidates;
    for (const Track& track : piece.tracks) {
        for (const Track& target : movie.tracks) {
            int score = suitability(track, target);
            if (score > 0 && piece.isChapterTrack(track.id) == movie.isChapterTrack(target.id))
                candidates.insert({score, {track.id, target.id}});
        }
    }
    TrackMap matches;
    for (const auto& [score, match] : candidates) {
        // A target is taken only once, and insert() ignores a track that already has a match, so
        // the pairs stay one to one.
        if (std::ranges::count(matches, match.second, &TrackMap::value_type::second) == 0)
            matches.insert(match);
    }
    return matches;
}

std::int16_t unusedAlternateGroup(const Composition& movie)
{
    std::int16_t group = 1;
    while (std::ranges::count(movie.tracks, group, &Track::alternateGroup) > 0)
        ++group;
    return group;
}

/// Adds the tracks of `piece` that have no counterpart, with the references and groups that involve them.
std::vector<TrackID> addUnmatched(Composition& movie, const Composition& piece, TrackMap counterparts, TLTime time)
{
    // Group numbers mean something only within their own movie. A matched pair ties its two groups
    // together, and new tracks follow it there.
    std::map<std::int16_t, std::int16_t> groups;
    for (auto [from, to] : counterparts)
        groups[piece.track(from)->alternateGroup] = movie.track(to)->alternateGroup;
    // Set last, so that a matched track without a group can't pull other ungrouped tracks into its
    // counterpart's group.
    groups[0] = 0;

    std::vector<TrackID> added;
    for (const Track& original : piece.tracks) {
        if (counterparts.contains(original.id))
            continue;
        Track track = original;
        track.edits = EditList().inserting(original.edits, time);
        // These still use the piece's identifiers. The second pass rebuilds them, once addTrack()
        // has settled the identifier of each new track.
        track.references.clear();
        // The free number is used only if the group is new here. If the movie has just group 1 and
        // nothing matches, tracks of groups 1, 1 and 2 get 2, 2 and 3, because each is in the
        // movie before the next one looks.
        track.alternateGroup = groups.try_emplace(original.alternateGroup, unusedAlternateGroup(movie)).first->second;
        added.push_back(counterparts[original.id] = movie.addTrack(std::move(track)).id);
    }
    for (const Track& original : piece.tracks) {
        for (auto [type, target] : original.references) {
            TrackID from = counterparts[original.id];
            TrackID to = counterparts[target];
            // A target outside the piece reads as 0 and is dropped. Between two matched tracks
            // nothing is added, as the movie's own references stand.
            if (to != 0 && (std::ranges::count(added, from) || std::ranges::count(added, to)))
                movie.track(from)->references.push_back({type, to});
        }
    }
    return added;
}

} // namespace

TLTime Composition::duration() const
{
    TLTime longest = kTLTimeZero;
    for (const Track& track : tracks)
        longest = std::max(longest, track.duration());
    return longest;
}

DWRect Composition::bounds() const
{
    DWRect all;
    for (const Track& track : tracks) {
        if (track.isEnabled && !isChapterTrack(track.id) && track.type() != kTLMediaType_TimeCode)
            all = all.unionWith(track.bounds());
    }
    return all.isEmpty() ? DWRect() : matrix.transform().apply(all);
}

const Track* Composition::track(TrackID id) const
{
    auto found = std::ranges::find(tracks, id, &Track::id);
    return found == tracks.end() ? nullptr : &*found;
}

Track* Composition::track(TrackID id) { return const_cast<Track*>(std::as_const(*this).track(id)); }

const Track* Composition::mainTrack(Tetrakind type) const
{
    const Track* found = nullptr;
    for (const Track& track : tracks) {
        // An enabled track replaces a disabled one, and nothing replaces an enabled one.
        if (track.type() == type && (!found || (track.isEnabled && !found->isEnabled)))
            found = &track;
    }
    return found;
}

bool Composition::isChapterTrack(TrackID id) const
{
    return std::ranges::any_of(tracks, [&](const Track& track) {
        return track.id != id
            && std::ranges::count(track.references, TrackReference {TrackReference::chapters, id}) > 0;
    });
}

std::vector<std::shared_ptr<const ByteSource>> Composition::sources() const
{
    std::vector<std::shared_ptr<const ByteSource>> all;
    for (const Track& track : tracks) {
        for (const MediaRef& media : track.allMedia()) {
            for (const auto& [format, source] : media->storage()) {
                if (std::ranges::find(all, source) == all.end())
                    all.push_back(source);
            }
        }
    }
    return all;
}

Track& Composition::addTrack(Track added)
{
    if (added.id == 0 || track(added.id)) {
        // Counts up from the highest identifier: with 1, 2 and 5 in use, a second 2 becomes 6. An
        // empty movie starts at 1.
        added.id = tracks.empty() ? 0 : std::ranges::max_element(tracks, {}, &Track::id)->id;
        while (added.id == 0 || track(added.id))
            ++added.id;
    }
    return tracks.emplace_back(std::move(added));
}

void Composition::removeTrack(TrackID id)
{
    std::erase_if(tracks, [&](const Track& track) { return track.id == id; });
    for (Track& track : tracks)
        std::erase_if(track.references, [&](const TrackReference& reference) { return reference.track == id; });
}

Composition Composition::slice(TLTimeRange range, EmptyTracks empty) const
{
    // The loop reads this movie's tracks and changes the piece's, so removing one there doesn't
    // disturb it.
    Composition piece = *this;
    piece.posterTime = piece.currentTime = kTLTimeZero;
    piece.preview = piece.selection = {kTLTimeZero, kTLTimeZero};
    for (const Track& track : tracks) {
        EditList edits = track.edits.slice(range);
        if (!presentsNothing(edits))
            piece.track(track.id)->edits = std::move(edits);
        else if (empty == EmptyTracks::Kept)
            piece.track(track.id)->edits = EditList().padded(range.duration);
        else
            piece.removeTrack(track.id);
    }
    return piece;
}

void Composition::insert(const Composition& source, TLTimeRange range, TLTime time)
{
    range = range.intersection({kTLTimeZero, source.duration()});
    if (range.isEmpty() || !time.isNumeric())
        return;
    // A track keeps its place through a range where it has nothing, and a range that lies in a gap keeps its length.
    // A movie that is being made from pieces of others says about itself what the first of them says, as a
    // copy of that movie would; later pieces leave it as it is, and so does a movie that has a say of its own.
    if (tracks.empty() && metadata == Metadata())
        metadata = source.metadata;
    // Cut before any track changes, as `source` may be this movie.
    Composition piece = source.slice(range, EmptyTracks::Kept);
    TrackMap matches = matchTracks(piece, *this);
    // Also measured before the tracks grow. Inserting 3 s at 12 s into a movie of 10 s makes 15 s.
    TLTime newDuration = std::max(duration(), time) + range.duration;

    for (Track& track : tracks) {
        auto match = std::ranges::find(matches, track.id, &TrackMap::value_type::second);
        EditList filling = match == matches.end() ? EditList() : piece.track(match->first)->edits;
        // Where a track goes on after `time`, the filling is padded to the whole range, so that
        // what follows moves by the same amount in each track. A track that has ended by then
        // needs no blank after its filling.
        track.edits = track.edits.inserting(time < track.duration() ? filling.padded(range.duration) : filling, time);
    }
    addUnmatched(*this, piece, std::move(matches), time);
    // Blank time at the end of the range belongs to no track of the piece.
    if (!tracks.empty() && duration() < newDuration)
        tracks.front().edits = tracks.front().edits.padded(newDuration);
}

std::vector<TrackID> Composition::overlay(const Composition& source, TLTimeRange range, TLTime time)
{
    return addUnmatched(*this, source.slice(range), {}, time);
}

void Composition::insertEmpty(TLTimeRange range)
{
    TLTime end = duration();
    for (Track& track : tracks) {
        // Shorter tracks that ended before the gap stay as they are, but the longest take it even
        // at their end, so that the movie grows. With tracks of 10 s and 6 s, a gap of 2 s at 8 s
        // makes 12 s and 6 s.
        if (range.start < track.duration() || track.duration() == end)
            track.edits = track.edits.insertingEmpty(range);
    }
}

void Composition::remove(TLTimeRange range)
{
    for (Track& track : tracks)
        track.edits = track.edits.removing(range);
}

void Composition::scale(TLTimeRange range, TLTime newDuration)
{
    for (Track& track : tracks)
        track.edits = track.edits.scaling(range, newDuration);
}

} // namespace lumavex
