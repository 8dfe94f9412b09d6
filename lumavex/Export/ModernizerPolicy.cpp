#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerPolicy.h>

#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/media/TLFormatDescription.h>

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
    for (const Track& track : movie.composition.tracks)
        for (const MediaRef& media : track.allMedia())
            for (const Media::Storage& storage : media->storage())
                if (storage.source && storage.source != movie.source)
                    return false;
    return true;
}

bool requiresModernization(const OpenedMovie& movie)
{
    if (movie.container != OpenedMovie::movieFile || movie.composition.tracks.empty() || !isSelfContained(movie))
        return true;
    return std::ranges::any_of(movie.composition.tracks, [&](const Track& track) {
        return processForTrack(movie.composition, track, true) != ModernizerProcess::Passthrough;
    });
}

ModernizerProcess processForTrack(const Composition& movie, const Track& track, bool isMovieFile)
{
    const Tetrakind type = track.type();
    const bool isPictureOrSound = type == kTLMediaType_Video || type == kTLMediaType_Audio;
    if (!isMovieFile)
        return isPictureOrSound ? ModernizerProcess::Reencode : ModernizerProcess::Skip;
    // Chapter pictures that the modern engine can't show are left out.
    if (type == kTLMediaType_Video && movie.isChapterTrack(track.id))
        return isListed("jpeg png  tiff", codecOf(track)) ? ModernizerProcess::Passthrough : ModernizerProcess::Skip;
    for (const MediaRef& media : track.allMedia())
        for (const Media::Storage& storage : media->storage())
            if (!isDecodable(type, storage.format->mediaSubType))
                return isPictureOrSound ? ModernizerProcess::Reencode : ModernizerProcess::Skip;
    return ModernizerProcess::Passthrough;
}

std::optional<std::string> mappedOutputFormat(Tetrakind codec)
{
    static const Dictionary map = ZKBundle::libraryBundle().propertyListNamed("modernizerCodecMap");
    const Value& target = map[fourCCString(codec)];
    if (target.isNil())
        return std::nullopt;
    if (target.stringValue() == "OrvaneMastrel422")
        return std::string(LVMovieModernizerOutputFormat_OrvaneMastrel422);
    if (target.stringValue() == "OrvaneMastrel4444")
        return std::string(LVMovieModernizerOutputFormat_OrvaneMastrel4444);
    return std::string(LVMovieModernizerOutputFormat_H264);
}

} // namespace lumavex
