#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerPolicy.h>

#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/media/TLFormatDescription.h>

#include <unistd.h>

namespace lumavex {
namespace {

struct Playable {
    Tetrakind mediaType;
    /// Four-character codes between blanks; empty for any codec.
    std::string_view codecs;
};

constexpr Playable playable[] = {
    {fourCC("vide"), "avc1 avc3 hvc1 mp4v jpeg png  apch apcn apcs apco ap4h ap4x av01 vp09"},
    {fourCC("soun"), "mp4a lpcm sowt twos in24 in32 fl32 fl64 alac ac-3 ec-3 Opus fLaC"},
    {fourCC("text"), ""},
    {fourCC("sbtl"), ""},
    {fourCC("clcp"), ""},
    {fourCC("tmcd"), ""},
    {fourCC("meta"), ""},
};

std::string fourCCString(Tetrakind code) { return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)}; }

bool isListed(std::string_view codes, Tetrakind codec)
{
    std::string wanted = fourCCString(codec);
    for (std::size_t at = 0; at + 4 <= codes.size(); at += 5)
        if (codes.substr(at, 4) == wanted)
            return true;
    return false;
}

Tetrakind codecOf(const Track& track) { return track.media->format()->mediaSubType; }

/// Media in a protected form, which can't be read outside the player that holds its keys.
bool isProtected(Tetrakind codec) { return isListed("drms drmi encv enca", codec); }

/// The kinds of track that the modern file can hold.
bool isKeptMediaType(Tetrakind type) { return isListed("clcp meta muxx sbtl soun text tmcd vide", type); }

/// MP3 as the old movie files store it: "ms" and the format tag 0x0055.
bool isOldMP3(Tetrakind type, Tetrakind codec) { return type == kTLMediaType_Audio && codec == 0x6D730055; }

/// Sound whose decoder the modern engine has but whose samples it doesn't keep as they are.
bool isReencodedSound(Tetrakind type, Tetrakind codec) { return type == kTLMediaType_Audio && codec == fourCC("QDM2"); }

bool isTrackDecodable(const Track& track)
{
    for (const MediaRef& media : track.allMedia())
        for (const Media::Storage& storage : media->storage())
            if (!isDecodable(track.type(), storage.format->mediaSubType))
                return false;
    return true;
}

bool isTrackSelfContained(const OpenedMovie& movie, const Track& track)
{
    for (const MediaRef& media : track.allMedia())
        for (const Media::Storage& storage : media->storage())
            if (storage.source && storage.source != movie.source)
                return false;
    return true;
}

bool isVideoChapterTrack(const Composition& movie, const Track& track)
{
    return track.type() == kTLMediaType_Video && movie.isChapterTrack(track.id);
}

/// Chapter pictures other than JPEG, PNG and TIFF can't be shown by the modern engine.
bool isNonModernVideoChapterTrack(const Composition& movie, const Track& track)
{
    return isVideoChapterTrack(movie, track) && !isListed("jpeg png  tiff", codecOf(track));
}

/// Video of a modern codec that the engine doesn't take; encoding it again would only lose.
bool isModernButNotSupported(Tetrakind type, Tetrakind codec)
{
    return type == kTLMediaType_Video && isListed("dvh1 dvhe hev1", codec);
}

/// The outcome for one track of a movie file; empty when the track is dropped.
std::string_view decide(const OpenedMovie& movie, const Track& track)
{
    const Tetrakind type = track.type();
    const Tetrakind codec = codecOf(track);
    const bool selfContained = isTrackSelfContained(movie, track);
    if (isTrackDecodable(track) || (type == kTLMediaType_Audio && codec == fourCC("ac-3"))) {
        if (isVideoChapterTrack(movie.composition, track))
            return isNonModernVideoChapterTrack(movie.composition, track) ? std::string_view()
                                                                          : LVMovieModernizerProcessValuePassthrough;
        if (isOldMP3(type, codec))
            return selfContained ? LVMovieModernizerProcessValueMP0x55 : LVMovieModernizerProcessValueKestrane;
        if (isReencodedSound(type, codec))
            return LVMovieModernizerProcessValueReencode;
        return LVMovieModernizerProcessValuePassthrough;
    }
    if (isOldMP3(type, codec))
        return selfContained ? LVMovieModernizerProcessValueMP0x55 : LVMovieModernizerProcessValueKestrane;
    if (isListed("tmcd text clcp", type))
        return LVMovieModernizerProcessValuePassthrough;
    if (isNonModernVideoChapterTrack(movie.composition, track))
        return {};
    if (areWeRunningInASandbox() && type == kTLMediaType_Audio && isListed("TRN3 TRN6", codec))
        return {};
    if (selfContained || type == kTLMediaType_Audio || type == kTLMediaType_Video)
        return LVMovieModernizerProcessValueKestrane;
    // What lies in other files and is neither picture nor sound is left behind.
    return {};
}

ModernizerProcessRecord recordFor(const Track& track, std::string_view process)
{
    const bool isCaptions = track.type() == kTLMediaType_ClosedCaption;
    const bool isTranscoded
        = process == LVMovieModernizerProcessValueKestrane || process == LVMovieModernizerProcessValueMP0x55;
    return {.mediaType = track.type(),
        .mediaSubType = fourCCString(codecOf(track)),
        .persistentTrackID = track.id,
        .process = process,
        .numberOfTranscodeUnits = isTranscoded ? 1 : 0,
        .numberOfPassthroughUnits = process == LVMovieModernizerProcessValuePassthrough && isCaptions ? 0 : 1};
}

/// An auxiliary track whose partner in a reference was left out goes too; picture and sound stay.
void pruneAlongReferences(const Composition& movie, ModernizerProcessList& list)
{
    for (const Track& track : movie.tracks)
        for (const TrackReference& reference : track.references) {
            int from = trackIndexForTrackID(track.id, list);
            int to = trackIndexForTrackID(reference.track, list);
            if ((from < 0) == (to < 0))
                continue;
            int kept = std::max(from, to);
            Tetrakind type = list[kept].mediaType;
            if (type != kTLMediaType_Video && type != kTLMediaType_Audio)
                list.erase(list.begin() + kept);
        }
}

/// Where the application chose no format, the codec map chooses by the source's video codec; the
/// last track that the map or a video track decides for wins.
void chooseOutputFormat(
    const Track& track, const std::optional<std::string>& outputFormat, ModernizerOutputChoice& choice)
{
    static const Dictionary map = ZKBundle::libraryBundle().propertyListNamed("modernizerCodecMap");
    const std::string codec = fourCCString(codecOf(track));
    if (!outputFormat || *outputFormat == "OutputFormat_Default") {
        const Value& target = map[codec];
        if (target.stringValue() == "OrvaneMastrel422")
            choice.internalOutputFormat = LVMovieModernizerOutputFormat_OrvaneMastrel422;
        else if (target.stringValue() == "OrvaneMastrel4444")
            choice.internalOutputFormat = LVMovieModernizerOutputFormat_OrvaneMastrel4444;
        else if (!target.isNil() || track.type() == kTLMediaType_Video)
            choice.internalOutputFormat = LVMovieModernizerOutputFormat_H264;
    } else {
        choice.internalOutputFormat = *outputFormat;
    }
    if (track.type() == kTLMediaType_Video)
        choice.sourceVideoCodecType = codec;
}

} // namespace

bool isDecodable(Tetrakind mediaType, Tetrakind codec)
{
    for (const Playable& entry : playable)
        if (entry.mediaType == mediaType)
            return entry.codecs.empty() || isListed(entry.codecs, codec);
    return false;
}

bool isSelfContained(const OpenedMovie& movie)
{
    return std::ranges::all_of(
        movie.composition.tracks, [&](const Track& track) { return isTrackSelfContained(movie, track); });
}

bool areWeRunningInASandbox()
{
    // Confined application bundles announce themselves with this file at the root.
    static const bool isConfined = access("/.flatpak-info", F_OK) == 0;
    return isConfined;
}

bool requiresModernization(const OpenedMovie& movie)
{
    for (const Track& track : movie.composition.tracks)
        if (isProtected(codecOf(track)) || isModernButNotSupported(track.type(), codecOf(track)))
            return false;
    if (movie.container != OpenedMovie::movieFile || movie.composition.tracks.empty() || !isSelfContained(movie))
        return true;
    ModernizerOutputChoice choice;
    auto list = copyTrackProcessList(movie, std::nullopt, choice);
    return list
        && (list->size() != movie.composition.tracks.size()
            || std::ranges::any_of(*list, [](const ModernizerProcessRecord& record) {
                   return record.process != LVMovieModernizerProcessValuePassthrough;
               }));
}

std::optional<ModernizerProcessList> copyTrackProcessList(
    const OpenedMovie& movie, const std::optional<std::string>& outputFormat, ModernizerOutputChoice& choice)
{
    const bool isMovieFile = movie.container == OpenedMovie::movieFile;
    ModernizerProcessList list;
    for (const Track& track : movie.composition.tracks) {
        chooseOutputFormat(track, outputFormat, choice);
        if (isProtected(codecOf(track)))
            return std::nullopt;
        if (!isKeptMediaType(track.type()))
            continue;
        std::string_view process;
        if (isMovieFile)
            process = decide(movie, track);
        else if (track.type() == kTLMediaType_Video || track.type() == kTLMediaType_Audio)
            process = LVMovieModernizerProcessValueKestrane;
        if (!process.empty())
            list.push_back(recordFor(track, process));
    }
    pruneAlongReferences(movie.composition, list);
    return list;
}

int trackIndexForTrackID(TrackID id, const ModernizerProcessList& list)
{
    auto found = std::ranges::find(list, id, &ModernizerProcessRecord::persistentTrackID);
    return found == list.end() || found->process.empty() ? -1 : int(found - list.begin());
}

std::string_view processForTrack(const ModernizerProcessList& list, TrackID id)
{
    int index = trackIndexForTrackID(id, list);
    return index < 0 ? std::string_view() : list[index].process;
}

} // namespace lumavex
