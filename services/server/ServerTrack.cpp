/*
 * Answers the client's requests about one track of a movie and about the media behind it.
 * bindTracks registers the handlers with a Dispatcher. Handlers that read track data go through
 * ServerTrack's dereference operators, which look the track up by id in the movie's current
 * composition each time and throw errInvalidTrack once it is gone. Edits to the track's fields go
 * through ServerTrack::change, so that they pass through the movie. A ServerMedia is made when the
 * client first asks for the media and reaches its data through the track, keeping only the play
 * hints and quality itself.
 */
#include <services/server/ServerTrack.h>

#include <lumavex/backends/legacy/LVMedia.h>
#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/VideoFormatNames.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/Language.h>
#include <lumavex/platform/container/StoredFormat.h>
#include <lumavex/platform/media/Codecs.h>
#include <services/server/Bindings.h>

#include <numbers>

namespace lumavex {
namespace {

/// The sources that data references stand for: those that have an address, in the same order.
std::vector<std::shared_ptr<const ByteSource>> referableSources(std::vector<std::shared_ptr<const ByteSource>> sources)
{
    // The relative order of the remaining sources is kept. That matters because the client names a
    // data reference by its place in this list.
    std::erase_if(sources, [](const auto& source) { return !source->url(); });
    return sources;
}

// Stands for a track's media while the client holds it. It owns the track strongly and the track
// points back weakly (see mediaOf), so the two don't keep each other alive. It stores no pointer
// to the Media, because a change to the track may replace that; each request reads the current one
// through the track.
struct ServerMedia final : ServerObject {
    std::shared_ptr<ServerTrack> track;
    /// The client's notes on how the media is to be played; they last while it holds the media.
    std::uint32_t playHints = 0;
    // Like the play hints, this is kept for the client to read back and never reaches the Track,
    // so a ServerMedia made later starts again from 0.
    std::int64_t quality = 0;

    Dictionary attributes() const
    {
        // One lookup serves the whole dictionary, so its values describe the same track. It throws
        // errInvalidTrack if the track has been removed, even though this object is still alive.
        const Track& owner = **track;
        const Media& media = *owner.media;
        const auto* samples = media.samples();
        return {{LVMediaTypeAttribute, LVStringForTetrakind(media.type())},
            {LVMediaTypeInMediaAttribute, LVStringForTetrakind(media.type())},
            {LVMediaSubTypeAttribute, LVStringForTetrakind(media.format()->mediaSubType)},
            {LVMediaTimeScaleAttribute, media.timescale()},
            {LVMediaDurationAttribute, LVTimeFromOxilTime(media.duration())},
            {LVMediaSampleCountAttribute, samples ? samples->size() : 0},
            {LVMediaLanguageAttribute, packedLanguageCode(owner.language)},
            {LVMediaCreationTimeAttribute, owner.creationTime},
            {LVMediaModificationTimeAttribute, owner.modificationTime}, {LVMediaPlayHintsAttribute, playHints},
            {LVMediaQualityAttribute, quality}};
    }

    /// The samples themselves, and so their time scale, can't be changed.
    [[nodiscard]] static bool canSet(const Value& value, std::string_view key)
    {
        // Both setters rely on this test, so a newly settable key has to be added here and also
        // get a branch in setAttribute, whose last branch takes whatever is left to be the play
        // hints.
        return value.isNumber()
            && (key == LVMediaLanguageAttribute || key == LVMediaQualityAttribute || key == LVMediaPlayHintsAttribute);
    }
    void setAttribute(const Value& value, std::string_view key)
    {
        if (!canSet(value, key))
            throw Errstat {errInvalidArgument};
        // The language belongs to the track and is changed through the movie, while the other two
        // stay in this object.
        if (key == LVMediaLanguageAttribute)
            track->change(
                [&](Track& changed) { changed.language = languageFromCode(std::uint16_t(value.intValue())); });
        else if (key == LVMediaQualityAttribute)
            quality = value.integerValue();
        else
            playHints = std::uint32_t(value.integerValue());
    }

    /// What the media's data references stand for, in their order.
    std::vector<std::shared_ptr<const ByteSource>> sources() const
    {
        // A composition with this single track lists the sources of this track alone, not those of
        // the whole movie.
        return referableSources(Composition {.tracks = {**track}}.sources());
    }
    std::vector<std::shared_ptr<ServerDataReference>> dataReferences() const { return referencesTo(sources()); }
};

/// The media with the samples that it has in `from` read out of `to`; itself if it has none there.
MediaRef movedSamples(const MediaRef& media, const ByteSource& from, const std::shared_ptr<const ByteSource>& to)
{
    // A copy, since the media may be shared with other edits or tracks; the old media is left as
    // it was and a new one is returned.
    std::vector<Media::Storage> storage = media->storage();
    std::vector<bool> isMoved;
    for (Media::Storage& each : storage) {
        // Sources are compared by address, not by content or location, so `from` has to be the
        // very object that the media holds. The flags run parallel to `storage`, and a sample's
        // formatIndex looks them up below.
        isMoved.push_back(each.source.get() == &from);
        if (isMoved.back())
            each.source = to;
    }
    if (std::ranges::find(isMoved, true) == isMoved.end())
        return media;
    // Only IndexedMedia has a sample table of offsets that can be pointed at another source. The
    // test comes after the early return, so media of another kind that doesn't use `from` passes
    // through without an error.
    const auto* indexed = dynamic_cast<const IndexedMedia*>(media.get());
    if (!indexed)
        throw Errstat {errUnsupported};
    const SampleTable& samples = *indexed->samples(nullptr);
    // A source that can't tell its size counts as empty, so any sample with bytes in it is then
    // refused.
    const std::uint64_t size = to->size().value_or(0);
    for (const Sample& sample : samples) {
        // The size is compared first so that the unsigned subtraction can't wrap. With a source of
        // 1000 bytes, a sample of 300 at offset 700 fits (700 <= 700), and one at offset 701
        // doesn't.
        bool isThere = sample.size <= size && sample.offset <= size - sample.size;
        // Samples whose storage stays where it is aren't checked, since `to` doesn't have to hold
        // them.
        if (sample.formatIndex < isMoved.size() && isMoved[sample.formatIndex] && !isThere)
            throw Errstat {errInvalidDataReference};
    }
    return std::make_shared<IndexedMedia>(media->type(), media->timescale(), std::move(storage), samples);
}

/// Has the track read the samples that it has in `from` out of `to`, another copy of them at the same places.
/// Throws errInvalidDataReference if `to` is too short to hold them all, or errUnsupported if they are in a
/// file that has to be demultiplexed; the track is then as it was.
void moveSamples(Track& track, const ByteSource& from, const std::shared_ptr<const ByteSource>& to)
{
    // Every replacement is built before the track is touched, so a throw from movedSamples leaves
    // it unchanged. The map gives one new media for each old one, so edits that shared a media
    // still share it afterwards.
    std::map<const Media*, MediaRef> moved;
    for (const MediaRef& media : track.allMedia())
        moved[media.get()] = movedSamples(media, from, to);
    track.media = moved.at(track.media.get());
    std::vector<Edit> edits;
    for (Edit edit : track.edits.edits()) {
        // Empty edits show no media and have none to replace.
        if (edit.media)
            edit.media = moved.at(edit.media.get());
        edits.push_back(std::move(edit));
    }
    track.edits = EditList(edits);
}

// Returns the same ServerMedia for as long as somebody holds it, so that the play hints and
// quality set through it are seen by later requests. The track keeps a weak pointer; a strong one
// would form a cycle with ServerMedia::track and neither would ever be freed.
std::shared_ptr<ServerObject> mediaOf(ServerTrack& track)
{
    if (auto known = track.media.lock())
        return known;
    auto media = std::make_shared<ServerMedia>();
    media->track = shared(&track);
    track.media = media;
    return media;
}

// The format of the media as a whole, as the media itself reports it. sampleDescription can reach
// the formats of the other sample entries.
const TLFormatDescription& formatOf(const ServerTrack& track) { return *track->media->format(); }

/// The entry of the sample table for one of the media's formats, counting from 1, as a movie file
/// keeps it; empty for none. Version 2 is asked of sound, and only an entry of that version answers.
Data sampleDescription(ServerTrack& track, std::uint32_t index, std::uint32_t version)
{
    // A sample entry starts with a 4-byte size, a 4-byte type, 6 reserved bytes and a 2-byte data
    // reference index, which makes 16 bytes. In a sound entry the big-endian 16-bit version
    // follows.
    constexpr std::size_t soundVersionOffset = 16;
    const auto& storage = track->media->storage();
    if (index == 0 || index > storage.size())
        return {};
    const TLFormatDescription& format = *storage[index - 1].format;
    Data entry = StoredFormat(format, Data(), MovieFileType::MOV).description();
    // Version 1 gets the entry of any kind of media, whatever version a sound entry carries.
    // Versions other than 1 and 2 fall through to the empty answer.
    if (version == 1)
        return entry;
    // The length is checked before the two version bytes are read; together they have to be 0, 2.
    bool isVersion2 = format.mediaType == kTLMediaType_Audio && entry.size() > soundVersionOffset + 1
        && entry[soundVersionOffset] == 0 && entry[soundVersionOffset + 1] == 2;
    return version == 2 && isVersion2 ? entry : Data();
}

// A readable line about the format. The codec's name falls back to its printed four-character
// code, so video and other media always have something to show, and sound uses that name when
// audioFormatName has no answer.
wire::Text formatSummary(ServerTrack& track)
{
    const auto& format = formatOf(track);
    auto codec = codecDisplayName(format).value_or(printableFourCC(format.mediaSubType));
    if (format.mediaType == kTLMediaType_Video)
        return videoFormatString(codec, format.encodedSize(), format.video.depth);
    return format.mediaType == kTLMediaType_Audio ? audioFormatName(format).value_or(codec) : codec;
}

// The name in the track's user data, or else a localized default for its type. The setter in
// bindDescription writes the same user data item, so a name that was set is the one read back.
std::string displayName(ServerTrack& track)
{
    Tetrakind type = track->type();
    auto fallback = type == kTLMediaType_Video ? "LVVideoTrackDefaultName"
        : type == kTLMediaType_Audio           ? "LVSoundTrackDefaultName"
                                               : "LVTrackDefaultName";
    return track->metadata.userDataText(trackNameUserDataType).value_or(LVLocalizedStringFromKey(fallback));
}

/// The next of its group in file order, going round.
std::shared_ptr<ServerTrack> alternate(ServerTrack& track)
{
    // Group 0 means no group, so a track in it gets an empty list here and no alternate.
    auto group = track.movie->tracksWhere(
        [&](const Track& other) { return other.alternateGroup != 0 && other.alternateGroup == track->alternateGroup; });
    auto place = std::ranges::find(group, &track, &std::shared_ptr<ServerTrack>::get);
    // The modulo leads from the last back to the first: in a group of three, the track at place 2
    // gets (2 + 1) % 3 = 0. A track alone in its group is its own alternate.
    return place == group.end() ? nullptr : group[(place - group.begin() + 1) % group.size()];
}

// The `index`th track that this one refers to by `type`, counting from 1, or none if there are
// fewer.
std::shared_ptr<ServerTrack> referenced(ServerTrack& track, Tetrakind type, std::uint32_t index)
{
    auto tracks = track->referencedTracks(type);
    // Index 0 wraps to the largest unsigned value, which fails the comparison and gives none, so
    // it needs no test of its own.
    return index - 1 < tracks.size() ? track.movie->track(tracks[index - 1]) : nullptr;
}

/// Another track of the same movie, or none.
std::optional<TrackID> sameMovieTrack(const ServerTrack& track, const std::shared_ptr<ServerTrack>& other)
{
    if (!other)
        return std::nullopt;
    // References are stored as track ids, which mean something only within one movie.
    if (other->movie != track.movie)
        throw Errstat {errInvalidArgument};
    // The id is read through the lookup rather than from ServerTrack::id, so a track that has been
    // removed throws errInvalidTrack instead of being referred to.
    return (*other)->id;
}

/// Makes `other` the track's `index`th reference of that type, counting from 1; none takes that
/// reference away. A new one may only follow the last.
void setReference(ServerTrack& track, const std::shared_ptr<ServerTrack>& other, Tetrakind type, std::uint32_t index)
{
    std::optional<TrackID> target = sameMovieTrack(track, other);
    // The work is done on a copy and handed to `change` at the end, so a refused request never
    // reaches the movie.
    std::vector<TrackReference> references = track->references;
    std::uint32_t count = 0;
    // The type is tested before the count goes up, so only references of that type are counted.
    // With types A, B, A and index 2 of A, the count is 1 at the first, stays 1 at B and reaches 2
    // at the third. When nothing matches, `count` is the number of references of that type, which
    // the append below depends on.
    auto place = std::ranges::find_if(
        references, [&](const TrackReference& reference) { return reference.type == type && ++count == index; });
    // The order of the cases matters: replace, erase, append, refuse, and last nothing to take
    // away. Erasing moves later references of the type down by one. With two of them, index 3
    // appends, and index 4 or 0 is refused because it would leave a gap or has no place. Taking
    // away one that isn't there returns without calling `change`.
    if (place != references.end() && target)
        place->track = *target;
    else if (place != references.end())
        references.erase(place);
    else if (target && index == count + 1)
        references.push_back({type, *target});
    else if (target)
        throw Errstat {errInvalidArgument};
    else
        return;
    track.change([&](Track& changed) { changed.references = references; });
}

// Binds a getter and a setter straight to a member of Track. T comes from the member pointer, so
// the member's type decides what the setter accepts, and the value is stored as it arrives, with
// no range check here.
template <class Selector, class T>
void bindField(Dispatcher& on, Selector selector, T Track::* field)
{
    on.property(
        selector, [field](ServerTrack& track) { return (*track).*field; },
        [field](ServerTrack& track, T value) { track.change([&](Track& changed) { changed.*field = value; }); });
}

// Binds what the client asks about the kind of track: its type, names, formats, languages and
// dates. Several selectors share a handler because they get the same answer.
void bindDescription(Dispatcher& on)
{
    for (auto type : {selector::mediaType, selector::mediaTypeInMedia})
        on.get(type, [](ServerTrack& track) { return LVStringForTetrakind(track->type()); });
    for (auto codec : {selector::codecName, selector::trackFormat})
        on.get(codec, [](ServerTrack& track) { return codecDisplayName(formatOf(track)); });
    for (auto name : {selector::displayName, selector::displayNameShort, selector::fullName}) {
        on.property(name, displayName, [](ServerTrack& track, std::string text) {
            track.change([&](Track& changed) { changed.metadata.setUserDataText(trackNameUserDataType, text); });
        });
    }
    on.get(
        selector::mediaSubType, [](ServerTrack& track) { return LVStringForTetrakind(formatOf(track).mediaSubType); });
    on.get(selector::formatSummary, formatSummary);
    on.on(routine::sampleDescHandleWithVersion, sampleDescription);
    // Both of these selectors use formatSummary but answer for one type of media each; a track of
    // another type gets no text.
    on.get(selector::videoFormatString,
        [](ServerTrack& track) { return track->type() == kTLMediaType_Video ? formatSummary(track) : std::nullopt; });
    on.get(selector::audioFormatString,
        [](ServerTrack& track) { return track->type() == kTLMediaType_Audio ? formatSummary(track) : std::nullopt; });
    on.get(
        selector::isVisual, [](ServerTrack& track) { return hasCharacteristic(*track, LVMediaCharacteristicVisual); });
    on.get(
        selector::hasAudio, [](ServerTrack& track) { return hasCharacteristic(*track, LVMediaCharacteristicAudio); });
    on.get(selector::isTimeCode, [](ServerTrack& track) { return track->type() == kTLMediaType_TimeCode; });
    // The rate as 16.16 fixed point, rounded to nearest: 29.97 * 65536 is 1964113.92, and adding
    // 0.5 before the fraction is dropped gives 1964114.
    on.get(selector::frameRate,
        [](ServerTrack& track) { return saturatingCast<std::uint32_t>(track->frameRate() * 0x10000 + 0.5); });
    on.get(selector::dataRate,
        [](ServerTrack& track) { return saturatingCast<std::int32_t>(track->media->bytesPerSecond()); });
    on.get(selector::depth,
        [](ServerTrack& track) { return track->type() == kTLMediaType_Video ? formatOf(track).video.depth : 0; });
    on.get(
        selector::audioChannelCount, [](ServerTrack& track) { return formatOf(track).audio.stream.mChannelsPerFrame; });
    // In kilohertz: 48000 is answered as 48.
    on.get(
        selector::audioSampleRate, [](ServerTrack& track) { return formatOf(track).audio.stream.mSampleRate / 1000; });
    on.on(routine::audioStreamBasicDesc, [](ServerTrack& track) {
        return track->type() == kTLMediaType_Audio
            ? wire::Blob(Data::copying(Value(formatOf(track).audio.stream).recordBytes()))
            : std::nullopt;
    });
    // The three letters and a space packed as a four-character code, so "eng" becomes 'eng '. An
    // undetermined language answers 0.
    on.get(selector::isoLanguageCode,
        [](ServerTrack& track) { return track->language == "und" ? 0 : fourCC(track->language + ' '); });
    on.get(selector::languageAsTarnOrMP4Code, [](ServerTrack& track) { return packedLanguageCode(track->language); });
    on.property(
        selector::language,
        [](ServerTrack& track) {
            // Not every language has a classic code; one without gets its packed code instead. The
            // setter takes either kind of number through languageFromCode.
            return classicLanguageCode(track->language).value_or(packedLanguageCode(track->language));
        },
        [](ServerTrack& track, std::uint16_t code) {
            track.change([&](Track& changed) { changed.language = languageFromCode(code); });
        });
    on.property(
        selector::extendedLanguageTagString,
        [](ServerTrack& track) {
            return track->extendedLanguage.empty() ? wire::Text() : wire::Text(track->extendedLanguage);
        },
        [](ServerTrack& track, std::string tag) {
            track.change([&](Track& changed) { changed.extendedLanguage = tag; });
        });
    on.get(selector::creationTime, [](ServerTrack& track) { return track->creationTime; });
    on.get(selector::modificationTime, [](ServerTrack& track) { return track->modificationTime; });
}

// Binds times, sizes and matrices. Times from the client are on the track's timeline and are
// converted to the engine's own type on the way in; most answers go back through the movie's
// timeFor or rangeFor.
void bindTimeAndPlace(Dispatcher& on)
{
    on.get(selector::timeScale, [](ServerTrack& track) { return track->media->timescale(); });
    // Where it starts showing something, after the empty edit that may lead it.
    auto start = [](ServerTrack& track) {
        // With an empty edit of 2 s in front of a track that lasts until 10 s, the start is 2 s
        // and the range runs from 2 s to 10 s. A track without such an edit starts at zero.
        auto first = track->edits.editAt(kTLTimeZero);
        return first && first->isEmpty() ? first->end() : kTLTimeZero;
    };
    on.get(selector::range, [=](ServerTrack& track) {
        return track.movie->rangeFor(TLTimeRange::between(start(track), track->duration()));
    });
    on.get(selector::offset, [=](ServerTrack& track) { return track.movie->timeFor(start(track)); });
    // Where the track has no frame, both ends come from a default range, whereas the keyframe
    // lookup below answers with an invalid time.
    auto frame = [](ServerTrack& track, LVTime time) {
        return track->frameAt(LVTimeToOxilTime(time)).value_or(TLTimeRange {});
    };
    on.get(selector::frameStartTime,
        [=](ServerTrack& track, LVTime time) { return track.movie->timeFor(frame(track, time).start); });
    on.get(selector::frameEndTime,
        [=](ServerTrack& track, LVTime time) { return track.movie->timeFor(frame(track, time).end()); });
    on.get(selector::keyframeStartTime, [](ServerTrack& track, LVTime time) {
        return track.movie->timeFor(track->syncTimeAtOrBefore(LVTimeToOxilTime(time)).value_or(kTLTimeInvalid));
    });
    // An empty edit has no media behind it, so a time inside one, like a time outside every edit,
    // answers indefinite.
    on.get(selector::mediaTimeForTrackTime, [](ServerTrack& track, LVTime time) {
        auto edit = track->edits.editAt(LVTimeToOxilTime(time));
        return edit && !edit->isEmpty() ? LVTimeFromOxilTime(edit->toMediaTime(LVTimeToOxilTime(time)))
                                        : LVIndefiniteTime;
    });

    // These read the size stored in the track, which setDimensions writes. The current size,
    // position and bounds below come from Track::bounds() instead.
    for (auto size : {routine::dimensions, routine::naturalSize})
        on.on(size, [](ServerTrack& track) { return track->size; });
    on.on(routine::setDimensions,
        [](ServerTrack& track, DWSize size) { track.change([&](Track& changed) { changed.size = size; }); });
    on.on(routine::currentSize, [](ServerTrack& track) { return track->bounds().size; });
    on.on(routine::position, [](ServerTrack& track) { return track->bounds().origin; });
    on.on(routine::trackBounds, [](ServerTrack& track) { return track->bounds(); });
    on.on(routine::matrix, [](ServerTrack& track) { return matrixRecordOf(track->matrix); });
    on.on(routine::setMatrix, [](ServerTrack& track, MatrixRecord matrix) {
        track.change([&](Track& changed) { changed.matrix = movieMatrixOf(matrix); });
    });
    // Replaces the whole matrix; the transform isn't combined with the one that was there.
    on.on(routine::setAffineTransform, [](ServerTrack& track, DWAffineTransform transform) {
        track.change([&](Track& changed) { changed.matrix = MovieMatrix::withTransform(transform); });
    });
}

// Binds the requests that name a ServerMedia, and the one that gets it from a track. Its data
// references are counted from 0, unlike sample descriptions and track references, which count from
// 1.
void bindMedia(Dispatcher& on)
{
    on.on(routine::trackMedia, mediaOf);
    on.on(routine::mediaTrack, [](ServerMedia& media) { return media.track; });
    on.on(routine::objectAttributes, &ServerMedia::attributes);
    on.on(routine::setAttributeForKey,
        [](ServerMedia& media, const Value& value, const std::string& key) { media.setAttribute(value, key); });
    // All or nothing, so that a refused dictionary changes nothing, as its row promises.
    on.on(routine::setObjectAttributes, [](ServerMedia& media, const Dictionary& attributes) {
        // Uses the same test as setAttribute, so no entry that passes here is refused for its key
        // or type halfway through the loop below.
        if (!std::ranges::all_of(
                attributes, [](const auto& entry) { return ServerMedia::canSet(entry.second, entry.first); }))
            throw Errstat {errInvalidArgument};
        for (const auto& [key, value] : attributes)
            media.setAttribute(value, key);
    });
    on.on(routine::setPlayHintsWithMask, [](ServerMedia& media, std::uint32_t hints, std::uint32_t mask) {
        // Bits in the mask take their value from `hints` and the others stay. With hints 0101, a
        // request of 0110 under mask 0011 keeps 0100, takes 0010 and leaves 0110.
        media.playHints = (media.playHints & ~mask) | (hints & mask);
    });
    on.on(routine::attributeForKey,
        [](ServerMedia& media, const std::string& key) { return archivableAttribute(media.attributes()[key], key); });
    on.on(routine::hasCharacteristic, [](ServerMedia& media, const std::string& characteristic) {
        return hasCharacteristic(**media.track, characteristic);
    });
    on.on(routine::dataReferences, &ServerMedia::dataReferences);
    on.on(routine::dataRefCount, [](ServerMedia& media) { return media.dataReferences().size(); });
    on.on(routine::dataReferenceAtIndex, [](ServerMedia& media, std::uint32_t index) {
        auto references = media.dataReferences();
        return index < references.size() ? references[index] : nullptr;
    });
    on.on(routine::setDataReferenceAtIndex,
        [](ServerMedia& media, const std::shared_ptr<ServerDataReference>& reference,
            std::uint32_t index) -> wire::Error {
            // The same filtered list that dataReferences is made from, so an index means the same
            // source in both. The vector also keeps the old source alive while moveSamples
            // compares addresses with it.
            auto sources = media.sources();
            if (index >= sources.size())
                return LVErrorFromErrstat(errInvalidArgument);
            // Set beforehand, so that a missing reference, or an open that fails without giving
            // its own error, still has something to report.
            wire::Error error = LVErrorFromErrstat(errInvalidDataReference);
            auto source = reference ? reference->open(&error) : nullptr;
            if (!source)
                return error;
            // This request answers with an error value, so an Errstat thrown while the samples are
            // moved, or because the track is gone, is turned into one here.
            try {
                media.track->change([&](Track& track) { moveSamples(track, *sources[index], source); });
            } catch (const Errstat& refusal) {
                return LVErrorFromErrstat(refusal);
            }
            return nullptr;
        });
}

} // namespace

// Text, subtitles and closed captions count as visual because they are drawn. A characteristic
// other than the two named here is false for any track.
bool hasCharacteristic(const Track& track, std::string_view characteristic)
{
    Tetrakind type = track.type();
    if (characteristic == LVMediaCharacteristicAudio)
        return type == kTLMediaType_Audio;
    return characteristic == LVMediaCharacteristicVisual
        && (type == kTLMediaType_Video || type == kTLMediaType_Text || type == kTLMediaType_Subtitle
            || type == kTLMediaType_ClosedCaption);
}

// Copies the bits as they are. The compiler checks that the two types have the same size, but not
// that their fields come in the same order, so the layouts of MatrixRecord and MovieMatrix have to
// change together.
MatrixRecord matrixRecordOf(const MovieMatrix& matrix) { return std::bit_cast<MatrixRecord>(matrix); }
MovieMatrix movieMatrixOf(const MatrixRecord& record) { return std::bit_cast<MovieMatrix>(record); }

// Makes a new reference for each source that has an address, in order. Sources without one are
// dropped, so the result can be shorter than the input and its places needn't match those of an
// unfiltered list.
std::vector<std::shared_ptr<ServerDataReference>> referencesTo(
    const std::vector<std::shared_ptr<const ByteSource>>& sources)
{
    std::vector<std::shared_ptr<ServerDataReference>> references;
    for (const auto& source : referableSources(sources)) {
        // Dereferenced without a test because referableSources has removed the sources with no
        // URL.
        auto url = *source->url();
        references.push_back(
            url.isFileURL() ? ServerDataReference::toFile(url.path()) : ServerDataReference::toURL(url));
    }
    return references;
}

// Registers every track and media handler of the server with `on`. The plain fields of Track go
// through bindField, while the rest need a conversion or the movie's help.
void bindTracks(Dispatcher& on)
{
    bindDescription(on);
    bindTimeAndPlace(on);
    bindMedia(on);

    on.on(routine::trackMovie, [](ServerTrack& track) { return track.movie; });
    on.get(selector::trackID, [](ServerTrack& track) { return track.id; });
    on.get(selector::trackIndex, [](ServerTrack& track) {
        const auto& tracks = track.movie->composition().tracks;
        // Counts from 1 in the movie's track order. Reading the id through the lookup throws for a
        // removed track, so the search can't run off the end and answer one past the last.
        return std::int32_t(std::ranges::find(tracks, track->id, &Track::id) - tracks.begin() + 1);
    });
    bindField(on, selector::enabled, &Track::isEnabled);
    bindField(on, selector::usageInMovie, &Track::isInMovie);
    bindField(on, selector::usageInPoster, &Track::isInPoster);
    bindField(on, selector::usageInPreview, &Track::isInPreview);
    bindField(on, selector::layer, &Track::layer);
    bindField(on, selector::volume, &Track::volume);
    bindField(on, selector::balance, &Track::balance);
    // Muting is kept by the movie under the track's id, so it doesn't go through `change` as the
    // volume does.
    on.property(
        selector::muted, [](ServerTrack& track) { return track.movie->isTrackMuted(track.id); },
        [](ServerTrack& track, bool flag) { track.movie->setTrackMuted(track.id, flag); });
    on.on(routine::alternate, alternate);
    on.on(routine::referenceByType, referenced);
    // The chapter list is the first reference of the chapters type. Setting it replaces or adds
    // that one, and passing none takes it away, after which a second one, if present, becomes the
    // first.
    on.on(routine::chapterlist, [](ServerTrack& track) { return referenced(track, TrackReference::chapters, 1); });
    on.on(routine::setReferenceByType, setReference);
    on.on(routine::setChapterlist, [](ServerTrack& track, const std::shared_ptr<ServerTrack>& other) {
        setReference(track, other, TrackReference::chapters, 1);
    });
}

} // namespace lumavex
