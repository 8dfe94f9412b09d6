/*
 * Answers requests about what a movie contains: its chapters, the words in its text tracks, its
 * metadata and its list of tracks. bindContents is the one way in; it registers handlers with the
 * dispatcher, and the rest is private to this source. Handlers work out their answers from
 * movie.composition() on each request and keep no copy between requests, so an index is good only
 * until the next change. Changes go through movie.edit or movie.change, and a handler that alters
 * the chapter list posts its notification after the edit. Searches and user data number their
 * tracks and records from 1, while chapters are numbered from 0.
 */
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/movie/MetadataItems.h>
#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/playback/Timeline.h>
#include <lumavex/protocol/Annotations.h>
#include <lumavex/protocol/ArchivableAttributes.h>
#include <lumavex/protocol/TextSearch.h>
#include <services/server/Bindings.h>
#include <services/server/ServerTrack.h>

namespace lumavex {
namespace {

// Chapters

wire::List chapters(ServerMovie& movie)
{
    // Start times go out as the movie's own LVTime. The dictionaries use the same name and start
    // time keys that addChapters reads back.
    Array list;
    for (const TimedText& chapter : chaptersOf(movie.composition()))
        list.emplace_back(Dictionary {
            {LVMovieChapterName, chapter.text}, {LVMovieChapterStartTime, movie.timeFor(chapter.range.start)}});
    return archivableArrayOfDictionaries(list);
}

/// -1 before the first chapter.
std::int32_t chapterIndexAt(ServerMovie& movie, TLTime time)
{
    // Counts the chapters that have begun, then takes one off. With starts at 0, 10 and 20
    // seconds, the time 12 counts two and gives index 1; exactly 10 gives 1 as well, since a start
    // belongs to its own chapter. The count is an index only as long as chaptersOf lists chapters
    // by start.
    return std::int32_t(std::ranges::count_if(chaptersOf(movie.composition()), [&](const TimedText& chapter) {
        return chapter.range.start <= time;
    })) - 1;
}

// The index is unsigned, so the -1 that chapterIndexAt gives before the first chapter arrives here
// as 4294967295 and is refused like any other index past the end. Asking for the current chapter's
// name at such a time therefore throws.
TimedText chapterAt(ServerMovie& movie, std::uint32_t index)
{
    // The list is a local copy, which is why the chapter is returned by value.
    auto all = chaptersOf(movie.composition());
    if (index >= all.size())
        throw Errstat {errInvalidArgument};
    return all[index];
}

// Reads the whole list before it edits anything, so one bad start time leaves the movie as it was.
// That failure comes back as an error value, whereas a refusal by setChapters is thrown.
wire::Error addChapters(ServerMovie& movie, const Array& list, const Dictionary& attributes)
{
    std::vector<TimedText> texts;
    for (const Value& entry : lumavexArrayOfDictionaries(list)) {
        // An entry without a start time is given the indefinite time, so that the test below turns
        // it away together with times that aren't numbers.
        TLTime start = LVTimeToOxilTime(
            entry.dictionaryValue()[LVMovieChapterStartTime].as<LVTime>().value_or(LVIndefiniteTime));
        if (!start.isNumeric())
            return LVErrorFromErrstat(errInvalidTime);
        // An entry names only a start, so its range is left with no duration.
        texts.push_back({{start, kTLTimeZero}, entry.dictionaryValue()[LVMovieChapterName].stringValue()});
    }
    // The target track is optional. If the attributes name none that the server knows, the ID
    // passed on is 0.
    auto owner
        = movie.server().objects().find<ServerTrack>(attributes[LVMovieChapterTargetTrackAttribute].to<wire::Proxy>());
    movie.edit([&](Composition& composition) {
        if (!setChapters(composition, texts, owner ? owner->id : 0))
            throw Errstat {errInvalidArgument};
    });
    movie.post(LVMovieChapterListDidChangeNotification);
    return nullptr;
}

void bindChapters(Dispatcher& on)
{
    on.on(routine::chapters, chapters);
    on.on(routine::chapterList, chapters);
    on.on(routine::chapterCount, [](ServerMovie& movie) { return chaptersOf(movie.composition()).size(); });
    // Asks for a chapter track, not for chapters in it, so it need not agree with a chapter count
    // above zero.
    on.get(selector::hasChapters, [](ServerMovie& movie) { return !chapterTracks(movie.composition()).empty(); });
    on.on(routine::startTimeOfChapter,
        [](ServerMovie& movie, std::uint32_t index) { return movie.timeFor(chapterAt(movie, index).range.start); });
    on.on(routine::chapterIndexForTime,
        [](ServerMovie& movie, LVTime time) { return chapterIndexAt(movie, LVTimeToOxilTime(time)); });
    on.property(
        selector::currentChapterIndex, [](ServerMovie& movie) { return chapterIndexAt(movie, movie.player().time()); },
        [](ServerMovie& movie, std::uint32_t index) {
            // The index is checked by chapterAt before the player moves, so a bad one throws
            // without seeking.
            movie.player().seek(chapterAt(movie, index).range.start);
            // False keeps the watch from announcing the chapter that the seek leads to; the
            // notification is posted by hand on the next line, also when the chapter chosen is the
            // current one.
            movie.watchChapters(false);
            movie.post(LVMovieChapterDidChangeNotification);
        });
    on.get(selector::currentChapterName,
        [](ServerMovie& movie) { return chapterAt(movie, chapterIndexAt(movie, movie.player().time())).text; });
    on.on(routine::chapterTrack, [](ServerMovie& movie) {
        auto tracks = chapterTracks(movie.composition());
        return tracks.empty() ? nullptr : movie.track(tracks.front()->id);
    });
    on.on(routine::addChapters, addChapters);
    // Makes an existing text or subtitle track the movie's chapter track, by a reference from its
    // main video track or, without video, from its main audio track.
    on.on(routine::setChapterTrack, [](ServerMovie& movie, ServerTrack& chapters) {
        if (chapters.movie.get() != &movie
            || (chapters->type() != kTLMediaType_Text && chapters->type() != kTLMediaType_Subtitle))
            throw Errstat {errInvalidArgument};
        movie.edit([&](Composition& composition) {
            // mainTrack is used here only to read, so the track is looked up again by its ID to
            // get one that can be changed. A movie with neither video nor audio is refused before
            // any reference is erased.
            const Track* main = composition.mainTrack(kTLMediaType_Video);
            main = main ? main : composition.mainTrack(kTLMediaType_Audio);
            Track* owner = main ? composition.track(main->id) : nullptr;
            if (!owner)
                throw Errstat {errInvalidArgument};
            // Chapter references are cleared from every track, not just the new owner. Otherwise
            // an earlier owner would go on naming its old chapter track beside the new one.
            for (Track& track : composition.tracks)
                std::erase_if(track.references,
                    [](const TrackReference& reference) { return reference.type == TrackReference::chapters; });
            owner->references.push_back({TrackReference::chapters, chapters.id});
        });
        movie.post(LVMovieChapterListDidChangeNotification);
    });
    on.get(selector::chapterMode, [](ServerMovie&) { return 0; });
    on.on(routine::removeChapters, [](ServerMovie& movie) {
        // An empty list takes the chapters away. The answer is true and the notification is posted
        // even if there were none.
        movie.edit([](Composition& composition) { setChapters(composition, {}); });
        movie.post(LVMovieChapterListDidChangeNotification);
        return true;
    });
}

// Text search

/// A place in the movie's texts, in the order in which a search meets them.
struct TextPlace {
    // The order of these fields is the search order, because the defaulted comparison goes through
    // them as declared: first the start of the text, then the track, then the offset. Moving a
    // field changes which match comes next.
    TLTime start;
    // Counted from 1 among the text and subtitle tracks alone; it isn't a track ID.
    std::uint32_t track;
    // Counted in bytes from the beginning of the text, as std::string::find counts.
    std::size_t offset;

    auto operator<=>(const TextPlace&) const = default;
};

/// Every place where `wanted` begins in the texts of the movie's text and subtitle tracks, in order.
std::vector<TextPlace> placesOf(const Composition& movie, std::string wanted, bool isCaseSensitive)
{
    std::vector<TextPlace> places;
    if (!isCaseSensitive)
        wanted = lowercased(wanted);
    std::uint32_t number = 0;
    for (const Track& track : movie.tracks) {
        if (track.type() != kTLMediaType_Text && track.type() != kTLMediaType_Subtitle)
            continue;
        // Counted before the texts are read, so a track without a match still takes up a number.
        // searchStart counts in the same way, and the two must agree.
        ++number;
        for (const TimedText& text : textsOfTrack(track)) {
            std::string searched = isCaseSensitive ? text.text : lowercased(text.text);
            // Going on from at + 1, not from the end of the match, finds overlapping ones too:
            // "aa" is found in "aaa" at 0 and at 1.
            for (auto at = searched.find(wanted); at != std::string::npos; at = searched.find(wanted, at + 1))
                places.push_back({text.range.start, number, at});
        }
    }
    // The places were gathered track by track. Sorting merges the tracks by time, and the binary
    // searches in findText depend on it.
    std::ranges::sort(places);
    return places;
}

/// Where a search begins: in the text that the track shows at `time`, if it shows one then.
TextPlace searchStart(
    const Composition& movie, std::uint32_t trackNumber, TLTime time, std::int64_t offset, std::int64_t flags)
{
    bool isBackwards = flags & LVTextSearchBackwards;
    // Without an offset the whole text counts: a forward search starts at its first byte, a
    // backward one behind its last.
    TextPlace start {time, trackNumber, isBackwards ? std::numeric_limits<std::size_t>::max() : 0};
    std::uint32_t number = 0;
    for (const Track& track : movie.tracks) {
        if ((track.type() == kTLMediaType_Text || track.type() == kTLMediaType_Subtitle) && ++number == trackNumber) {
            for (const TimedText& text : textsOfTrack(track)) {
                // Places carry the start of their text, not the time within it. For a text shown
                // from 10 to 20 and a search from 14, the start must go back to 10, or a forward
                // search would pass over every match in that text. If no text is shown, the time
                // itself stays.
                if (text.range.contains(time))
                    start.start = text.range.start;
            }
        }
    }
    if (flags & LVTextSearchFromOffset) {
        // Offsets that can't be moved by one below are dealt with first; 0 - 1 would wrap round to
        // the largest size. Going forwards, a negative offset passes over the rest of this text.
        if (offset < 0 || (isBackwards && offset == 0))
            return {start.start, trackNumber, isBackwards ? 0 : std::numeric_limits<std::size_t>::max()};
        // The offset itself is left out, so a caller can hand back the offset it was given and get
        // the next match. With matches at 0, 5 and 9 and the offset 5, a forward search starts at
        // 6 and finds 9, and a backward one starts at 4 and finds 0.
        start.offset = isBackwards ? std::size_t(offset) - 1 : std::size_t(offset) + 1;
    }
    return start;
}

// Finds one match and gives back the one fact about it that `answer` asks for, or -1 if nothing
// matches. A caller that wants the time, the track and the offset has to ask three times with the
// same arguments.
std::int32_t findText(ServerMovie& movie, const std::string& text, std::uint32_t trackIndex, LVTime time,
    std::uint32_t offset, std::uint32_t flags, Tetrakind answer)
{
    TLTime startTime = LVTimeToOxilTime(time);
    // An empty text would match at every offset, so it is refused.
    if (text.empty() || !startTime.isNumeric())
        throw Errstat {errInvalidArgument};
    auto places = placesOf(movie.composition(), text, flags & LVTextSearchCaseSensitive);
    // Track 0 is taken as the first. The offset comes over the wire unsigned and is read as
    // signed, so 0xFFFFFFFF means -1.
    TextPlace start = searchStart(
        movie.composition(), std::max<std::uint32_t>(trackIndex, 1), startTime, std::int32_t(offset), flags);
    std::optional<TextPlace> found;
    if (flags & LVTextSearchBackwards) {
        // upper_bound gives the first place after the start, so the one before it is the last at
        // or before the start. At the beginning of the list there is none, and only wrapping can
        // still find one, from the end.
        auto after = std::ranges::upper_bound(places, start);
        if (after != places.begin())
            found = *std::prev(after);
        else if ((flags & LVTextSearchWraps) && !places.empty())
            found = places.back();
    } else {
        // The mirror of the backward case: the first place at or after the start, or with wrapping
        // the first of all.
        auto at = std::ranges::lower_bound(places, start);
        if (at != places.end())
            found = *at;
        else if ((flags & LVTextSearchWraps) && !places.empty())
            found = places.front();
    }
    // Comes before the switch, so an unknown `answer` is refused only when there is a match to
    // tell of.
    if (!found)
        return -1;
    switch (answer) {
    case LVTextSearchStartTime:
        // Only the time value is returned; its scale isn't part of the answer.
        return std::int32_t(movie.timeFor(found->start).timeValue);
    case LVTextSearchTrackIndex:
        return std::int32_t(found->track);
    case LVTextSearchOffset:
        return std::int32_t(found->offset);
    default:
        throw Errstat {errInvalidArgument};
    }
}

// Metadata, which movies and tracks have alike

const Metadata& metadataOf(const ServerMovie& movie) { return movie.composition().metadata; }
// These overloads, and those of itemsOf, let bindMetadata serve movies and tracks with one body.
const Metadata& metadataOf(const ServerTrack& track) { return track->metadata; }
MetadataItems itemsOf(const ServerMovie& movie)
{
    return MetadataItems(OxilMetadataLists(metadataOf(movie), movie.container()));
}
MetadataItems itemsOf(const ServerTrack& track)
{
    // A track's metadata is read by the rules of the container that its movie came in.
    return MetadataItems(OxilMetadataLists(metadataOf(track), track.movie->container()));
}

// Looks up the table from annotation code back to user data type; the first type with that code
// wins. A code that isn't there is taken to be a type already and comes back unchanged, except for
// the album's.
std::string userDataTypeFor(std::string_view code)
{
    for (auto [type, annotation] : annotationsByUserDataType) {
        if (annotation == code)
            return std::string(type);
    }
    return std::string(code == "albm" ? "©alb" : code);
}

// User data goes before tags. Without a text in either, or with a tag whose value isn't a string,
// the answer is empty.
wire::Text annotation(const Metadata& metadata, std::string_view code)
{
    std::string type = userDataTypeFor(code);
    if (auto text = metadata.userDataText(LVTetrakindForString(type)))
        return text;
    auto tag = std::ranges::find(metadata.tags, type, &MetadataEntry::key);
    return tag == metadata.tags.end() ? std::nullopt : tag->value().as<std::string>();
}

Dictionary annotations(const Metadata& metadata)
{
    Dictionary all {{"albm", annotation(metadata, "albm")}};
    for (auto [type, code] : annotationsByUserDataType)
        all.set(code, annotation(metadata, code));
    return all;
}

/// The record of that type with that number, counting from 1; the end if there is none.
template <class Records>
auto findUserData(Records& records, Tetrakind type, std::uint32_t index)
{
    // The number goes down only at records of the right type, because && stops at the others. For
    // number 2, the first match brings it to 1 and the second to 0, which is the one found. The
    // capture by reference keeps the count if the predicate is copied.
    return std::ranges::find_if(
        records, [&](const UserDataEntry& entry) { return entry.type == type && --index == 0; });
}

Dictionary userDataAnnotations(const Metadata& metadata);
Data userDataRecords(const Metadata& metadata);

// Called once for each class of owner, so that each routine has a handler for movies and one for
// tracks.
template <class Owner>
void bindMetadata(Dispatcher& on)
{
    on.on(routine::commonMetadata, [](Owner& owner) {
        // As the modern engine answers, so that a movie tells the same of itself in both.
        if constexpr (std::same_as<Owner, ServerMovie>) {
            return Value(MetadataItems::commonItemsForUser(metadataOf(owner))).arrayValue();
        } else {
            // Tracks go through the items of all their formats, so those that don't suit the user
            // are taken out here.
            auto items = itemsOf(owner).commonItems();
            std::erase_if(items, [](const auto& item) { return !MetadataItems::suitsUser(*item); });
            return Value(items).arrayValue();
        }
    });
    on.on(routine::metadataFormats, [](Owner& owner) { return Value(itemsOf(owner).formats()).arrayValue(); });
    on.on(routine::metadataForFormat, [](Owner& owner, const std::string& format) {
        return Value(itemsOf(owner).itemsForFormat(format)).arrayValue();
    });
    on.on(routine::annotations, [](Owner& owner) { return annotations(metadataOf(owner)); });
    on.on(routine::setAnnotationOfType, [](Owner& owner, Tetrakind code, std::string text) {
        std::string type = userDataTypeFor(LVStringForTetrakind(code));
        owner.change([&](auto& changed) {
            changed.metadata.setUserDataText(LVTetrakindForString(type), text);
            // The tag with the same key goes too. annotation falls back on tags, so an old one
            // left here could show again once the user data holds no text.
            std::erase_if(changed.metadata.tags, [&](const MetadataEntry& tag) { return tag.key == type; });
        });
    });

    on.on(routine::userDataAnnotations, [](Owner& owner) { return userDataAnnotations(metadataOf(owner)); });
    on.on(routine::userDataReference, [](Owner& owner) { return userDataRecords(metadataOf(owner)); });
    on.on(routine::userDataCountOfType, [](Owner& owner, Tetrakind type) {
        return std::ranges::count(metadataOf(owner).userData, type, &UserDataEntry::type);
    });
    on.on(routine::userDataOfTypeAtIndex, [](Owner& owner, Tetrakind type, std::uint32_t index) {
        const auto& records = metadataOf(owner).userData;
        auto record = findUserData(records, type, index);
        return record == records.end() ? std::nullopt : wire::Blob(record->data);
    });
    on.on(routine::addUserDataOfType, [](Owner& owner, Data data, Tetrakind type) {
        // Adds a record even if there are others of the type; the new one gets the highest number
        // among them.
        owner.change([&](auto& changed) { changed.metadata.userData.push_back({type, data}); });
        return true;
    });
    on.on(routine::setUserDataOfTypeAtIndex, [](Owner& owner, Data data, Tetrakind type, std::uint32_t index) {
        owner.change([&](auto& changed) {
            auto& records = changed.metadata.userData;
            // A number beyond the last record adds one and leaves no gap: with two records of the
            // type, number 9 becomes the third.
            if (auto record = findUserData(records, type, index); record != records.end())
                record->data = data;
            else
                records.push_back({type, data});
        });
        return true;
    });
}

/// Each record of user data that holds text, by its type: the first text of the first record.
Dictionary userDataAnnotations(const Metadata& metadata)
{
    Dictionary texts;
    for (const UserDataEntry& entry : metadata.userData) {
        std::string type = LVStringForTetrakind(entry.type);
        // A record without text doesn't take its type's place, so a later record of the type can
        // still fill it.
        if (auto all = entry.texts(); !all.empty() && texts[type].isNil())
            texts.set(type, all.front().text);
    }
    return texts;
}

/// The records as a user data box holds them: size, type, then the bytes.
Data userDataRecords(const Metadata& metadata)
{
    ByteWriter records;
    for (const UserDataEntry& entry : metadata.userData) {
        // The size counts its own four bytes and the type's four: 5 bytes of data give 13.
        records.u32(std::uint32_t(8 + entry.data.size()));
        records.u32(entry.type);
        records.bytes(entry.data.bytes());
    }
    return records.take();
}

/// The container's own MIME type and a name for people.
std::pair<std::string_view, std::string_view> kindOf(const ServerMovie& movie)
{
    constexpr std::tuple<std::string_view, std::string_view, std::string_view> kinds[] = {{"mov", "video/mp4", "Movie"},
        {"matroska", "video/x-matroska", "Matroska"}, {"avi", "video/x-msvideo", "AVI"}, {"mpeg", "video/mpeg", "MPEG"},
        {"mpegts", "video/mp2t", "MPEG-TS"}, {"ogg", "video/ogg", "Ogg"}, {"mp3", "audio/mpeg", "MP3"},
        {"wav", "audio/wav", "WAVE"}, {"hls", "application/x-mpegurl", "HTTP Live Streaming"}};
    for (auto [container, mime, name] : kinds) {
        if (container == movie.container())
            return {mime, name};
    }
    // A container that isn't in the table is named as it calls itself. The bindings copy both
    // views into strings at once.
    return {"application/octet-stream", movie.container()};
}

wire::Text displayName(ServerMovie& movie)
{
    auto url = movie.homeURL();
    auto title = annotation(metadataOf(movie), "name");
    // The movie's own title comes first, then the last part of its URL. With neither, the empty
    // title is the answer.
    return title || !url ? title : url->lastPathComponent();
}

// The list of tracks

void bindTrackLists(Dispatcher& on)
{
    auto ofType = [](ServerMovie& movie, Tetrakind type) {
        return movie.tracksWhere([type](const Track& track) { return track.type() == type; });
    };
    auto all = [](ServerMovie& movie) { return movie.tracksWhere([](const Track&) { return true; }); };
    // Past the end the answer is null, not an error.
    auto at = [](const auto& tracks, std::uint32_t index) { return index < tracks.size() ? tracks[index] : nullptr; };

    on.get(selector::tracks, all);
    on.get(selector::trackCount, [](ServerMovie& movie) { return movie.composition().tracks.size(); });
    on.on(routine::trackOfID, &ServerMovie::track);
    on.on(routine::trackOfIndex, [=](ServerMovie& movie, std::uint32_t index) { return at(all(movie), index); });
    on.on(routine::trackOfIndexAndType, [=](ServerMovie& movie, std::uint32_t index, Tetrakind type, std::uint32_t) {
        // Here the index counts from 1, unlike trackOfIndex, which counts from 0. An index of 0
        // wraps round to the largest number and so gives null. The last argument isn't used.
        return at(ofType(movie, type), index - 1);
    });
    on.on(routine::tracksOfMediaType,
        [=](ServerMovie& movie, const std::string& type) { return ofType(movie, LVTetrakindForString(type)); });
    on.on(routine::tracksOfMediaCharacteristic, [](ServerMovie& movie, std::string characteristic) {
        return movie.tracksWhere([&](const Track& track) { return hasCharacteristic(track, characteristic); });
    });
    on.on(routine::timeCodeTrack, [=](ServerMovie& movie) { return at(ofType(movie, kTLMediaType_TimeCode), 0); });
    on.get(selector::subtitleTracks, [=](ServerMovie& movie) { return ofType(movie, kTLMediaType_Subtitle); });
    on.get(selector::audioLanguageTracks, [=](ServerMovie& movie) { return ofType(movie, kTLMediaType_Audio); });
    on.get(selector::alternateTracks, [](ServerMovie& movie) {
        return movie.tracksWhere([](const Track& track) { return track.alternateGroup != 0; });
    });

    // Having a frame rate is the same question as having video.
    constexpr std::pair<wire::BoolSelector, Tetrakind> kinds[] = {{selector::hasVideo, kTLMediaType_Video},
        {selector::hasFrameRate, kTLMediaType_Video}, {selector::hasAudio, kTLMediaType_Audio},
        {selector::hasSubtitles, kTLMediaType_Subtitle}, {selector::hasClosedCaptions, kTLMediaType_ClosedCaption}};
    for (auto [has, type] : kinds)
        on.get(has, [type = type](ServerMovie& movie) { return movie.composition().mainTrack(type) != nullptr; });
    on.get(selector::staticFrameRate, [](ServerMovie& movie) {
        const Track* video = movie.composition().mainTrack(kTLMediaType_Video);
        return video ? video->frameRate() : 0;
    });
}

} // namespace

void bindContents(Dispatcher& on)
{
    bindTrackLists(on);
    bindChapters(on);
    on.on(routine::findText, findText);
    bindMetadata<ServerMovie>(on);
    bindMetadata<ServerTrack>(on);

    // The codes are those of annotations, which userDataTypeFor turns into user data types; they
    // aren't types themselves.
    constexpr std::pair<wire::StringSelector, std::string_view> texts[]
        = {{selector::author, "auth"}, {selector::artist, "arts"}, {selector::fullName, "name"},
            {selector::copyright, "cprt"}, {selector::information, "info"}, {selector::metaDataDescription, "desc"},
            {selector::album, "albm"}, {selector::comments, "cmmt"}, {selector::genre, "genr"}};
    for (auto [text, code] : texts)
        on.get(text, [code = code](ServerMovie& movie) { return annotation(metadataOf(movie), code); });
    on.get(selector::displayName, displayName);
    // The link is kept as plain bytes.
    on.get(selector::href, [](ServerMovie& movie) -> wire::Text {
        const auto& records = metadataOf(movie).userData;
        auto link = std::ranges::find(records, fourCC("href"), &UserDataEntry::type);
        if (link == records.end())
            return std::nullopt;
        // The length of 1 has to be given: a view made from the literal alone would end at the
        // null character and hold nothing to trim.
        return std::string(trimmed(link->data.text(), std::string_view("\0", 1)));
    });
    on.get(selector::MIMEType, [](ServerMovie& movie) { return std::string(kindOf(movie).first); });
    on.get(selector::movieFormat, [](ServerMovie& movie) { return std::string(kindOf(movie).second); });
    on.get(selector::sourceString, [](ServerMovie& movie) {
        auto url = movie.homeURL();
        // A file is told by its path and anything else by its full URL. internetLocation below
        // answers only for the second kind.
        return url ? wire::Text(url->isFileURL() ? url->path() : url->absoluteString()) : std::nullopt;
    });
    on.get(selector::internetLocation, [](ServerMovie& movie) {
        auto url = movie.homeURL();
        return url && !url->isFileURL() ? wire::Text(url->absoluteString()) : std::nullopt;
    });
    on.on(routine::annotationsExtended, [](ServerMovie& movie) {
        // Joins two sets with different keys: texts by their user data type, and annotations by
        // their code.
        Dictionary all = userDataAnnotations(metadataOf(movie));
        all.merge(annotations(metadataOf(movie)));
        return all;
    });
    on.on(routine::albumArtworkAttributes, [](ServerMovie& movie) -> wire::Attributes {
        auto artwork = MetadataItems::artworkIn(MetadataItems::commonItemsForUser(metadataOf(movie)));
        return artwork ? wire::Attributes(artwork->attributes()) : std::nullopt;
    });
    on.get(selector::creationTime, [](ServerMovie& movie) { return movie.composition().creationTime; });
    on.get(selector::modificationTime, [](ServerMovie& movie) { return movie.composition().modificationTime; });
}

} // namespace lumavex
