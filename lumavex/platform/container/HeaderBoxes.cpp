/*
 * Translates the header boxes of a movie and its tracks to and from the fields of Composition and
 * Track. The flag and aperture tables serve both directions and the rest is read and written field
 * by field in the same order, so a change to a reader needs its match in the writer. Durations in
 * the headers are skipped on reading, and the caller gives the writers theirs. Track boxes of no
 * listed type, and media kind headers other than sound's, are kept as bytes and written back
 * unchanged.
 */
#include <lumavex/platform/container/HeaderBoxes.h>

#include <lumavex/platform/container/DamagedMovie.h>
#include <lumavex/platform/container/Language.h>
#include <lumavex/platform/container/MetadataBoxes.h>
#include <lumavex/platform/container/MovieFileFields.h>
#include <lumavex/platform/container/StoredText.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

// Read by readTrackHeader and written by writeTrackHeaders, so an entry added here works both
// ways. Bits without an entry are dropped when a track is written.
constexpr std::pair<std::uint32_t, bool Track::*> trackFlags[]
    = {{TrackFlags::Enabled, &Track::isEnabled}, {TrackFlags::InMovie, &Track::isInMovie},
        {TrackFlags::InPreview, &Track::isInPreview}, {TrackFlags::InPoster, &Track::isInPoster}};
constexpr std::pair<std::string_view, DWSize ApertureSizes::*> apertureBoxes[]
    = {{"clef", &ApertureSizes::clean}, {"prof", &ApertureSizes::production}, {"enof", &ApertureSizes::encoded}};
// Types listed here stay out of otherBoxes. The tkhd, tapt and tref boxes are written afresh from
// the track's fields, so a kept copy would put a second one in the output.
constexpr std::string_view knownTrackBoxes[]
    = {"tkhd", "tapt", "tref", "edts", "mdia", "udta", "meta", "free", "skip", demuxedEditsBox};
/// Boxes whose place is inside the media box. Found beside it, as a media box that claims too little leaves
/// them, they describe the source's samples and not a copy's, and readers of the copy would take them as its own.
constexpr std::string_view mediaBoxes[] = {"mdhd", "hdlr", "minf", "stbl", "stsd", "stts", "ctts", "cslg", "stss",
    "stps", "sdtp", "stsc", "stsz", "stz2", "stco", "co64", "sgpd", "sbgp", "subs", "saiz", "saio", "senc", "padb"};

/// Boxes that hold a movie's structure. One that is found inside a track, as when a track's box runs to
/// the end of the index, is read for what it is and never kept as the track's own.
constexpr std::string_view structureBoxes[] = {"moov", "trak", "mvhd", "mvex", "moof", "mdat"};

// Zero means that no date is set, which is also how writeDatedBox stores a missing one.
std::optional<ZKDate> readDate(VersionedFields& fields)
{
    std::uint64_t seconds = fields.wide();
    return seconds ? std::optional(ZKDate {double(seconds) - secondsFrom1904To1970}) : std::nullopt;
}

// Times are counted in this unit, so zero or less is refused before a time is made with it.
std::int32_t readTimescale(ByteReader& fields, const std::string& owner)
{
    std::int32_t timescale = fields.i32();
    if (timescale <= 0)
        throw DamagedMovie(owner + " has no time scale");
    return timescale;
}

// The values stay the raw integers of the file, so writeMatrix gives back the same bits.
MovieMatrix readMatrix(ByteReader& fields)
{
    MovieMatrix matrix;
    for (std::int32_t& value : matrix.values)
        value = fields.i32();
    return matrix;
}

void writeMatrix(ByteWriter& writer, const MovieMatrix& matrix)
{
    for (std::int32_t value : matrix.values)
        writer.u32(value);
}

// The braces guarantee that the width is read before the height, which the arguments of an
// ordinary call would not.
DWSize readSize(ByteReader& fields) { return {fromFixed(fields.u32()), fromFixed(fields.u32())}; }

// Each side has 16 bits of fraction: 1920 is written as 0x07800000 and 0.5 as 0x8000.
void writeSize(ByteWriter& writer, DWSize size)
{
    for (double side : {size.width, size.height})
        writer.u32(saturatingCast<std::uint32_t>(std::round(side * 0x10000)));
}

/// The three headers all begin with two dates, some fields and a duration, which are wide only if they must be.
void writeDatedBox(BoxWriter& writer, std::string_view type, std::uint32_t flags, const auto& owner,
    std::initializer_list<std::uint32_t> middle, std::int64_t duration, auto&& rest)
{
    auto seconds = [](std::optional<ZKDate> date) {
        return date ? saturatingCast<std::uint64_t>(date->secondsSince1970 + secondsFrom1904To1970) : 0;
    };
    std::uint64_t created = seconds(owner.creationTime);
    std::uint64_t modified = seconds(owner.modificationTime);
    // One version covers the whole box, so a single large value widens both dates and the
    // duration. A duration widens as soon as it passes the signed limit: 3,000,000,000 takes eight
    // bytes although four unsigned ones could hold it.
    bool isWide = std::max(created, modified) > UINT32_MAX || duration > INT32_MAX;
    writer.versionedBox(type, isWide, flags, [&] {
        std::size_t width = isWide ? 8 : 4;
        writer.number(created, width);
        writer.number(modified, width);
        // These fields keep four bytes in either version.
        for (std::uint32_t field : middle)
            writer.u32(field);
        writer.number(duration, width);
        rest();
    });
}

void readTrackHeader(const Box& tkhd, Track& track)
{
    auto fields = tkhd.fields();
    for (auto [flag, member] : trackFlags)
        track.*member = fields.flags & flag;
    track.creationTime = readDate(fields);
    track.modificationTime = readDate(fields);
    track.id = fields.u32();
    fields.skip(4);
    // The stored duration is passed over, but it must still be read by its version's width, or the
    // fields after it would be misplaced.
    fields.wide();
    fields.skip(8);
    track.layer = fields.i16();
    track.alternateGroup = fields.i16();
    track.volume = fromShortFixed(fields.i16());
    fields.skip(2);
    track.matrix = readMatrix(fields);
    track.size = readSize(fields);
    // One check after the last read covers all of them. The track is already partly filled when
    // this throws.
    if (fields.failed())
        throw DamagedMovie("a track's header is missing or short");
}

/// It is counted in older files, and terminated in ISO ones.
std::string handlerName(const Box& hdlr)
{
    // The name follows the version and flags, a reserved field, the handler type and twelve more
    // reserved bytes.
    std::string_view name = asText(hdlr.contentsAfter(24));
    // The first byte must equal the length of the text after it: 5 and then "Sound" is counted. A
    // printable first byte could match by chance, as "!" (33) before 33 letters does, so it is a
    // count only if the name doesn't end in a zero.
    bool isCounted = !name.empty() && std::uint8_t(name[0]) == terminated(name.substr(1)).size()
        && (std::uint8_t(name[0]) < ' ' || name.back() != 0);
    return textFromStoredBytes(isCounted ? name.substr(1) : name);
}

void readMediaKindHeader(const Box& minf, Track& track)
{
    track.balance = fromShortFixed(minf["smhd"].fields().i16());
    // If several of these are present, the last in this order is kept. The sound header isn't
    // among them, since only its balance is held.
    for (std::string_view type : {"vmhd", "gmhd", "nmhd", "sthd", "hmhd"}) {
        if (Box header = minf[type])
            track.mediaHeader = header.copy();
    }
}

void writeReferences(BoxWriter& writer, const Track& track)
{
    std::vector<Tetrakind> written;
    for (const TrackReference& reference : track.references) {
        // A type's first reference writes the box for all its tracks, so later ones are passed
        // over. The types chap, tmcd, chap give one chap box and one tmcd box, in that order.
        if (std::ranges::count(written, reference.type))
            continue;
        writer.box(written.emplace_back(reference.type), [&] {
            for (TrackID id : track.referencedTracks(reference.type))
                writer.u32(id);
        });
    }
}

/// Negative when muted. A muted movie keeps the smallest volume that has a sign, so that it stays muted.
float signedPreferredVolume(const Composition& movie)
{
    constexpr float smallestStep = 1.0f / 0x100;
    // Zero has no sign in fixed point, so a muted volume of 0 is written as -1/256 and read back
    // as muted, with a volume of 1/256.
    float volume = std::abs(movie.preferredVolume);
    return movie.preferredMuted ? -std::max(volume, smallestStep) : volume;
}

} // namespace

void readMovieHeader(const Box& mvhd, Composition& movie)
{
    auto fields = mvhd.fields();
    movie.creationTime = readDate(fields);
    movie.modificationTime = readDate(fields);
    movie.timescale = readTimescale(fields, "the movie");
    fields.wide();
    movie.preferredRate = fromFixed(fields.i32());
    float volume = fromShortFixed(fields.i16());
    movie.preferredVolume = std::abs(volume);
    movie.preferredMuted = volume < 0;
    fields.skip(10);
    movie.matrix = readMatrix(fields);
    // Uses the time scale read above, and each call takes the next four bytes. The calls below
    // must therefore stay in the file's order, which the braces keep within a range.
    auto time = [&] { return TLTimeMake(fields.u32(), movie.timescale); };
    movie.preview = {time(), time()};
    movie.posterTime = time();
    movie.selection = {time(), time()};
    movie.currentTime = time();
    if (fields.failed())
        throw DamagedMovie("the movie's header is short");
}

void writeMovieHeader(BoxWriter& writer, const Composition& movie, std::int32_t timescale, std::int64_t duration)
{
    writeDatedBox(writer, "mvhd", 0, movie, {std::uint32_t(timescale)}, duration, [&] {
        writer.u32(toFixed(movie.preferredRate));
        writer.u16(toShortFixed(signedPreferredVolume(movie)));
        writer.zeros(10);
        writeMatrix(writer, movie.matrix);
        // The times are converted to the time scale being written, which the caller may choose
        // apart from the movie's own.
        for (TLTime time : {movie.preview.start, movie.preview.duration, movie.posterTime, movie.selection.start,
                 movie.selection.duration, movie.currentTime})
            writer.u32(saturatingCast<std::uint32_t>(time.ticks(timescale)));
        // The id for the next track to be added: tracks 1, 2 and 5 give 6, and a movie with no
        // tracks gives 1.
        writer.u32(movie.tracks.empty() ? 1 : std::ranges::max_element(movie.tracks, {}, &Track::id)->id + 1);
    });
}

std::int32_t readTrackProperties(const Box& trak, Track& track)
{
    // Comes first because the error for a bad media time scale names the track by its id.
    readTrackHeader(trak["tkhd"], track);
    track.metadata = readMetadata(trak);
    for (const Box& list : trak["tref"].children()) {
        // A box may list several tracks, and each becomes a reference of its own. A remainder
        // shorter than four bytes is ignored: ten bytes give two ids.
        for (ByteReader ids(list.contents()); ids.remaining() >= 4;)
            track.references.push_back({list.type(), ids.u32()});
    }
    if (Box tapt = trak["tapt"]) {
        track.apertures.emplace();
        for (auto [type, member] : apertureBoxes) {
            auto fields = tapt[type].fields();
            (*track.apertures).*member = readSize(fields);
        }
    }
    // Only boxes that none of the three lists names are kept, in the order they were found.
    for (const Box& child : trak.children()) {
        if (!std::ranges::count(knownTrackBoxes, child.type(), fourCC)
            && !std::ranges::count(mediaBoxes, child.type(), fourCC)
            && !std::ranges::count(structureBoxes, child.type(), fourCC))
            track.otherBoxes.push_back(child.copy());
    }

    Box mdia = trak["mdia"];
    track.handlerName = handlerName(mdia["hdlr"]);
    track.extendedLanguage = textFromStoredBytes(asText(mdia["elng"].contentsAfter(4)));
    readMediaKindHeader(mdia["minf"], track);
    auto fields = mdia["mdhd"].fields();
    // The media's own dates are passed over; writeMediaHeaders writes the track's dates in their
    // place.
    fields.wide();
    fields.wide();
    std::int32_t timescale = readTimescale(fields, "track " + std::to_string(track.id));
    fields.wide();
    track.language = languageFromCode(fields.u16());
    return timescale;
}

void writeTrackHeaders(BoxWriter& writer, const Track& track, std::int64_t duration)
{
    std::uint32_t flags = 0;
    for (auto [flag, member] : trackFlags)
        flags |= track.*member ? flag : 0;
    // The zero is the reserved field between the id and the duration, which readTrackHeader skips.
    writeDatedBox(writer, "tkhd", flags, track, {track.id, 0}, duration, [&] {
        writer.zeros(8);
        writer.u16(track.layer);
        writer.u16(track.alternateGroup);
        writer.u16(toShortFixed(track.volume));
        writer.zeros(2);
        writeMatrix(writer, track.matrix);
        writeSize(writer, track.size);
    });
    if (track.apertures) {
        writer.box("tapt", [&] {
            for (const auto& aperture : apertureBoxes)
                writer.versionedBox(aperture.first, [&] { writeSize(writer, (*track.apertures).*aperture.second); });
        });
    }
    if (!track.references.empty())
        writer.box("tref", [&] { writeReferences(writer, track); });
    for (const Data& box : track.otherBoxes)
        writer.bytes(box.bytes());
}

void writeMediaHeaders(BoxWriter& writer, const Track& track, std::int32_t timescale, std::int64_t duration)
{
    writeDatedBox(writer, "mdhd", 0, track, {std::uint32_t(timescale)}, duration, [&] {
        // Always the packed form, even if the file had a classic code: English read from 0 is
        // written as 0x15C7.
        writer.u16(packedLanguageCode(track.language));
        writer.u16(0);
    });
    writer.handler(track.type(), track.handlerName);
    if (!track.extendedLanguage.empty())
        writer.versionedBox("elng", [&] { writer.terminatedText(track.extendedLanguage); });
}

void writeMediaKindHeader(BoxWriter& writer, const Track& track)
{
    // Built from the balance, so a changed balance reaches the file. Other kinds prefer the header
    // they were read with.
    if (track.type() == kTLMediaType_Audio) {
        writer.versionedBox("smhd", [&] {
            writer.u16(toShortFixed(track.balance));
            writer.zeros(2);
        });
    } else if (!track.mediaHeader.empty()) {
        writer.bytes(track.mediaHeader.bytes());
    } else if (track.type() == kTLMediaType_Video) {
        // The format requires the flag 1 here. The zeros are the plain copy mode and its unused
        // colour.
        writer.versionedBox("vmhd", 0, 1, [&] { writer.zeros(8); });
    } else {
        writer.versionedBox("nmhd", [] { });
    }
}

} // namespace lumavex
