#include <lumavex/platform/oxil/OxilMediaValidator.h>

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Text.h>

#include <lumavex/platform/media/Codecs.h>

#include <algorithm>

namespace lumavex {
namespace {

/// The lists are separated by blanks.
struct Container {
    std::string_view name;
    std::string_view extensions;
    std::string_view mimeTypes;
    bool isStream = false;
};

constexpr Container modernContainers[] = {
    {OpenedMovie::movieFile, "mov mp4 m4v m4a m4b 3gp 3g2",
        "video/mp4 video/x-m4v video/3gpp video/3gpp2 audio/mp4 audio/x-m4a"},
    {"matroska", "mkv mka webm", "video/x-matroska audio/x-matroska video/webm audio/webm"},
    {"mp3", "mp3", "audio/mpeg"},
    {"aac", "aac", "audio/aac"},
    {"flac", "flac", "audio/flac"},
    {"wav", "wav", "audio/wav audio/x-wav"},
    {"aiff", "aif aiff aifc", "audio/aiff audio/x-aiff"},
    {"hls", "m3u8", "application/x-mpegurl audio/mpegurl", true},
};

/// All uncompressed sound is modern too, but not the companded forms of telephones.
constexpr std::string_view modernCodecs[] = {"h264", "hevc", "vp8", "vp9", "av1", "mpeg4", "mpeg2video", "mjpeg", "png",
    "dvvideo", "aac", "mp3", "mp2", "opus", "vorbis", "flac", "alac", "ac3", "eac3", "amr_nb", "amr_wb"};
constexpr std::string_view oldSoundCodecs[] = {"pcm_mulaw", "pcm_alaw"};

/// MP3 as old movie files store it: "ms" and the format tag of MP3 in the old sound header.
constexpr Tetrakind oldMP3Tag = 0x6D730055;

bool listsAny(const std::vector<std::string>& list, std::string_view words)
{
    return std::ranges::any_of(
        split(words, ' '), [&](std::string_view word) { return std::ranges::count(list, word) > 0; });
}

std::vector<std::string> allWords(std::string_view Container::* list)
{
    std::vector<std::string> words;
    for (const Container& container : modernContainers) {
        for (std::string_view word : split(container.*list, ' '))
            words.emplace_back(word);
    }
    return words;
}

/// The editing codec, which the list can't name: it is known by its container tag, as codecs are.
const std::string& editingCodec()
{
    static const std::string codec = [] {
        TLFormatDescription editing;
        editing.mediaType = kTLMediaType_Video;
        editing.mediaSubType = fourCC("apcn");
        return codecOf(editing);
    }();
    return codec;
}

/// Only pictures and sound count: a track of another kind that the engine can't present does no harm.
OxilMediaValidator::Verdict verdictOnTracks(const Composition& movie)
{
    OxilMediaValidator::Verdict verdict {errNotAMovie};
    for (const Track& track : movie.tracks) {
        if ((track.type() != kTLMediaType_Video && track.type() != kTLMediaType_Audio)
            || movie.isChapterTrack(track.id))
            continue;
        for (const MediaRef& media : track.allMedia()) {
            for (const Media::Storage& storage : media->storage()) {
                if (OxilIsFormatDescriptionProtected(*storage.format))
                    verdict.containsProtectedMedia = true;
                else if (track.isEnabled && !OxilIsFormatDescriptionModern(*storage.format))
                    return {errNoCodec};
            }
        }
        verdict.status = noErr;
    }
    return verdict;
}

} // namespace

OxilMediaValidator::Verdict OxilMediaValidator::validate(const ZKURL& url) const
{
    std::shared_ptr<ZKError> error;
    auto bytes = ByteSource::withURL(url, {}, &error);
    if (!bytes)
        return {error->status(), error};
    // After a redirection, the movie belongs to the site that really sent it.
    auto movie
        = openMovie(bytes, {.allowsReference = securityPolicy.referenceCheck(bytes->url().value_or(url))}, &error);
    if (!movie)
        return {error->status(), error};
    if (!movie->unresolved.empty())
        return {errUnresolvedReference};

    auto container = std::ranges::find(modernContainers, movie->container, &Container::name);
    if (container == std::end(modernContainers))
        return {errUnsupported};
    bool allowsAll = allowedFileTypes.empty() && allowedMIMETypes.empty();
    if (!allowsAll && !listsAny(allowedFileTypes, container->extensions)
        && !listsAny(allowedMIMETypes, container->mimeTypes))
        return {errUnsupported};

    Verdict verdict = verdictOnTracks(movie->composition);
    verdict.containsStreamingSource = container->isStream;
    // Remote sources report their progress to whoever opened them, which must be the player itself.
    const auto sources = movie->composition.sources();
    if (!bytes->isRemote() && std::ranges::none_of(sources, &ByteSource::isRemote))
        verdict.movie = std::make_shared<const OpenedMovie>(std::move(*movie));
    return verdict;
}

std::vector<std::string> OxilCopySetOfFormatReaderSupportedFileExtensions() { return allWords(&Container::extensions); }
std::vector<std::string> OxilCopySetOfFormatReaderSupportedMIMETypes() { return allWords(&Container::mimeTypes); }

bool OxilIsFormatDescriptionProtected(const TLFormatDescription& format) { return format.isProtected(); }

bool OxilIsContainerModern(std::string_view container)
{
    return std::ranges::find(modernContainers, container, &Container::name) != std::end(modernContainers);
}

bool OxilIsFormatDescriptionModern(const TLFormatDescription& format)
{
    if (format.mediaType == kTLMediaType_Audio && format.mediaSubType == oldMP3Tag)
        return false;
    std::string codec = codecOf(format);
    bool isListed = (codec.starts_with("pcm_") && std::ranges::count(oldSoundCodecs, codec) == 0)
        || std::ranges::count(modernCodecs, codec) > 0 || (!codec.empty() && codec == editingCodec());
    return isListed && canDecode(format);
}

} // namespace lumavex
