#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerPolicy.h>
#include <lumavex/Export/ModernizerTrace.h>

#include <lumavex/platform/authoring/SROutputSettings.h>
#include <lumavex/platform/authoring/SRURLAsset.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/media/Codecs.h>
#include <lumavex/platform/media/TLFormatDescription.h>
#include <lumavex/platform/oxil/OxilMediaValidator.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace lumavex {
namespace {

/// Kinds of track that the engine carries without decoding anything.
constexpr std::string_view carriedAsTheyAre = "text sbtl clcp tmcd meta";

/// Whether `code` is one of the four-character codes of `codes`, which are separated by blanks.
bool isListed(std::string_view codes, Tetrakind code)
{
    for (std::size_t at = 0; at + 4 <= codes.size(); at += 5)
        if (fourCC(codes.substr(at, 4)) == code)
            return true;
    return false;
}

std::string fourLetters(Tetrakind code) { return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)}; }

constexpr Tetrakind oldMP3 = 0x6D730055;

/// The playability of a modern codec in a form that the engine has no decoder for.
constexpr int noDecoderForProfile = -12906;

/// The type and codec of the track's first format, or its media type and 0 without one.
std::pair<Tetrakind, Tetrakind> typeAndCodec(const SRAssetTrack& track)
{
    if (track.formatDescriptions().empty())
        return {mediaTypeFromSRMediaType(track.mediaType()), 0};
    const TLFormatDescription& format = *track.formatDescriptions().front();
    return {format.mediaType, format.mediaSubType};
}

std::string described(const SRAssetTrack& track) { return formatString("%d", track.trackID()); }

/// Writes the decision for a track, with its media type and identifier, and answers it.
std::string_view decided(const SRAssetTrack& track, std::string_view format, std::string_view process)
{
    modernizerTracef(kModernizerTraceTracks, "copyTrackProcessList", format, track.mediaType(), described(track));
    return process;
}

/// Old MP3 is copied through a file of its own, unless it lies in other files.
std::string_view decideForOldMP3(const SRAssetTrack& track)
{
    return track.isSelfContained()
        ? decided(track, "\tgot track to LVMovieModernizerProcessValueMP0x55 of type:%@, (track:%@).",
              LVMovieModernizerProcessValueMP0x55)
        : decided(track, "\tgot track to LVMovieModernizerProcessValueKestrane of type:%@, (track:%@).",
              LVMovieModernizerProcessValueKestrane);
}

/// The decision for one track that the modern engine plays, or whose sound passes through anyway.
/// Empty for a dropped track.
std::string_view decideForPlayable(const SRAssetTrack& track, Tetrakind type, Tetrakind codec)
{
    if (isVideoChapterTrack(track)) {
        if (isNonModernVideoChapterTrack(track)) {
            modernizerTracef(kModernizerTraceTracks, "copyTrackProcessList",
                "\tgot track to Skip because its a non JPEG, PNG or TIFF Video Chapter Track, (track:%@).",
                described(track));
            return {};
        }
        return decided(
            track, "\tgot track to Passthrough of type:%@, (track:%@).", LVMovieModernizerProcessValuePassthrough);
    }
    if (LVMovieModernizer::checkIfOldMP3Track(type, codec))
        return decideForOldMP3(track);
    if (type == kTLMediaType_Audio && LVMovieModernizer::checkIfTrackSubtypeTypeForSorvel(codec))
        return decided(track, "\tgot track to LVMovieModernizerProcessValueReencode of type:%@, (track:%@).",
            LVMovieModernizerProcessValueReencode);
    return decided(
        track, "\tgot track to Passthrough of type:%@, (track:%@).", LVMovieModernizerProcessValuePassthrough);
}

/// The decision for a track that the modern engine doesn't play. Empty for a dropped track.
std::string_view decideForUnplayable(const SRAssetTrack& track, Tetrakind type, Tetrakind codec)
{
    const auto& name = track.mediaType();
    auto says = [&](std::string_view format, std::string_view process) { return decided(track, format, process); };
    if (LVMovieModernizer::checkIfOldMP3Track(type, codec))
        return decideForOldMP3(track);
    if (name == SRMediaTypeTimecode)
        return says("\tgot track to Passthrough of type:%@, (track:%@).", LVMovieModernizerProcessValuePassthrough);
    if (name == SRMediaTypeText || name == SRMediaTypeClosedCaption) {
        modernizerTracef(kModernizerTraceTracks, "copyTrackProcessList",
            name == SRMediaTypeText ? "   Adding Passthrough track for TEXT (track:%@)."
                                    : "   Adding Passthrough track for clcp (track:%@).",
            described(track));
        return LVMovieModernizerProcessValuePassthrough;
    }
    if (isNonModernVideoChapterTrack(track))
        return says("\tgot track to skip of type:%@, (track:%@).", {});
    if (LVMovieModernizer::areWeRunningInASandbox() && !LVMovieModernizer::isSubtypeSupportedInSandbox(type, codec)) {
        modernizerTracef(kModernizerTraceTracks, "copyTrackProcessList", "   got track to skip of type:%x, (track:%@).",
            codec, described(track));
        return {};
    }
    if (LVMovieModernizer::checkIfTrackSubtypeTypeForKestrane(codec) || track.isSelfContained())
        return says(
            "\tgot track to ModernizeWithKestrane of type:%@, (track:%@).", LVMovieModernizerProcessValueKestrane);
    if (LVMovieModernizer::checkIfTrackTypeToSkipWhenNotSelfContained(type))
        return says("\tgot track to Skip because its in a reference movie of type:%@, (track:%@).", {});
    return says("\tgot reference track to ModernizeWithKestrane of type:%@, (track:%@).",
        LVMovieModernizerProcessValueKestrane);
}

ModernizerProcessRecord recordFor(const SRAssetTrack& track, Tetrakind codec, std::string_view process)
{
    const bool isTranscoded
        = process == LVMovieModernizerProcessValueKestrane || process == LVMovieModernizerProcessValueMP0x55;
    const bool countsNothing
        = process == LVMovieModernizerProcessValuePassthrough && track.mediaType() == SRMediaTypeClosedCaption;
    return {.mediaType = track.mediaType(),
        .mediaSubType = fourLetters(codec),
        .persistentTrackID = track.trackID(),
        .process = std::string(process),
        .numberOfTranscodeUnits = isTranscoded ? 1 : 0,
        .numberOfPassthroughUnits = countsNothing ? 0 : 1};
}

/// An auxiliary track whose partner in a reference was left out goes too; picture and sound stay.
void pruneAlongReferences(const SRURLAsset& asset, ModernizerProcessList& list)
{
    for (const auto& [type, pairs] : asset.trackReferences()) {
        for (std::size_t at = 0; at + 1 < pairs.size(); at += 2) {
            int from = LVMovieModernizer::trackIndexForTrackID(TrackID(pairs[at]), list);
            int to = LVMovieModernizer::trackIndexForTrackID(TrackID(pairs[at + 1]), list);
            if ((from < 0) == (to < 0))
                continue;
            int kept = std::max(from, to);
            if (list[kept].mediaType != SRMediaTypeVideo && list[kept].mediaType != SRMediaTypeAudio)
                list.erase(list.begin() + kept);
        }
    }
}

} // namespace

Dictionary ModernizerProcessRecord::dictionary() const
{
    return {{LVMovieModernizerProcessKeyMediaType, mediaType}, {LVMovieModernizerProcessKeyMediaSubType, mediaSubType},
        {LVMovieModernizerProcessKeyPersistentTrackID, std::int64_t(persistentTrackID)},
        {LVMovieModernizerProcessKeyProcess, process},
        {LVMovieModernizerProcessKeyNumberOfTranscodeUnits, std::int64_t(numberOfTranscodeUnits)},
        {LVMovieModernizerProcessKeyNumberOfPassthroughUnits, std::int64_t(numberOfPassthroughUnits)}};
}

bool isDecodable(const TLFormatDescription& format)
{
    if (format.mediaType == kTLMediaType_Video || format.mediaType == kTLMediaType_Audio)
        return OxilIsFormatDescriptionModern(format);
    return isListed(carriedAsTheyAre, format.mediaType);
}

bool isDecodable(Tetrakind mediaType, Tetrakind codec) { return isDecodable({mediaType, codec}); }

bool isDecodable(const SRAssetTrack& track)
{
    if (track.formatDescriptions().empty())
        return isDecodable(mediaTypeFromSRMediaType(track.mediaType()), 0);
    return std::ranges::all_of(
        track.formatDescriptions(), [](const TLFormatDescriptionRef& format) { return isDecodable(*format); });
}

Tetrakind mediaTypeFromSRMediaType(std::string_view mediaType)
{
    constexpr std::string_view known[] = {SRMediaTypeVideo, SRMediaTypeAudio, SRMediaTypeSubtitle, SRMediaTypeTimecode,
        SRMediaTypeMetadata, SRMediaTypeMuxed, SRMediaTypeText, SRMediaTypeClosedCaption};
    return std::ranges::find(known, mediaType) != std::end(known) ? fourCC(mediaType) : 0;
}

const Dictionary& readCodecMappingList()
{
    static const Dictionary map = ZKBundle::libraryBundle().propertyListNamed("modernizerCodecMap");
    return map;
}

bool isModernButNotSupportedMediaType(Tetrakind mediaType, Tetrakind subType)
{
    return mediaType == kTLMediaType_Video && isListed("dvh1 dvhe hev1", subType);
}

bool containsReferences(const SRURLAsset& asset)
{
    return std::ranges::any_of(asset.tracks(), [](const auto& track) { return !track->isSelfContained(); });
}

std::int32_t getChapterTrackIDReference(const SRAssetTrack& track)
{
    auto asset = track.asset();
    if (!asset)
        return 0;
    auto chapters = asset->trackReferences().find(SRTrackAssociationTypeChapterList);
    if (chapters == asset->trackReferences().end())
        return 0;
    const std::vector<std::int32_t>& pairs = chapters->second;
    for (std::size_t at = 0; at + 1 < pairs.size(); at += 2)
        if (pairs[at + 1] == track.trackID())
            return pairs[at];
    return 0;
}

bool isChapterTrack(const SRAssetTrack& track) { return getChapterTrackIDReference(track) != 0; }

bool isVideoChapterTrack(const SRAssetTrack& track)
{
    return track.mediaType() == SRMediaTypeVideo && isChapterTrack(track);
}

bool isNonModernVideoChapterTrack(const SRAssetTrack& track)
{
    std::uint32_t count = 0;
    Tetrakind codec = trackMediaSubTypeWithCount(track, &count);
    return isVideoChapterTrack(track) && (count > 1 || !isListed("png  tiff jpeg", codec));
}

Tetrakind trackMediaSubTypeWithCount(const SRAssetTrack& track, std::uint32_t* count)
{
    std::vector<Tetrakind> codecs;
    for (const TLFormatDescriptionRef& format : track.formatDescriptions())
        if (std::ranges::find(codecs, format->mediaSubType) == codecs.end())
            codecs.push_back(format->mediaSubType);
    if (count)
        *count = std::uint32_t(codecs.size());
    return codecs.empty() ? 0 : track.formatDescriptions().front()->mediaSubType;
}

namespace {

/// What one track says of the whole movie.
enum class TrackVerdict { leavesAsItIs, needsModernizing, cannotBeModernized };

/// A picture chapter track stays as it is in the formats that chapter lists show; any other is left out.
TrackVerdict chapterVerdict(Tetrakind codec, std::int32_t chapterOf, std::string& decision)
{
    constexpr std::pair<std::string_view, std::string_view> stills[] {
        {"tiff", "tiff"}, {"png ", "png"}, {"jpeg", "jpeg"}};
    for (const auto& [code, name] : stills) {
        if (codec == fourCC(code)) {
            decision = formatString(", is %@ video chapter track for track:%d", std::string(name), chapterOf);
            return TrackVerdict::leavesAsItIs;
        }
    }
    decision = formatString(", is non-jpeg video chapter track for track:%d - will be skipped", chapterOf);
    return TrackVerdict::needsModernizing;
}

TrackVerdict verdictOn(const SRAssetTrack& track, bool decodable, const std::string& containment)
{
    if (track.formatDescriptions().empty())
        return TrackVerdict::needsModernizing;
    auto [type, codec] = typeAndCodec(track);
    if (!LVMovieModernizer::isTrackMediaTypeHandledByKestrane(type)) {
        modernizerTracef(kModernizerTraceProgress, "checkIfAssetNeedsModernization",
            "Track of <%@> is not handled by Kestrane so it does not need to be modernized", printableFourCC(type));
        return TrackVerdict::leavesAsItIs;
    }
    if (LVMovieModernizer::isTrackMediaTypeIgnoredByTessil(type)) {
        modernizerTracef(kModernizerTraceProgress, "checkIfAssetNeedsModernization",
            "Track of <%@> is ignored by Tessil so it does not need to be modernized", printableFourCC(type));
        return TrackVerdict::leavesAsItIs;
    }
    // What our decoders say of the pictures: converting can't help a profile that no decoder takes.
    const Errstat playability = decodable ? noErr
        : type == kTLMediaType_Video      ? videoPlayabilityOf(*track.formatDescriptions().front())
                                          : Errstat(noDecoderForProfile);
    if (playability == kTLPlayabilityProfileNotSupported) {
        modernizerTracef(kModernizerTraceAlways, "checkIfAssetNeedsModernization",
            "we have a video decoder but the profile or level isn't supported by the decoder then do not "
            "modernize <%d>",
            playability);
        return TrackVerdict::cannotBeModernized;
    }
    if (!decodable && isModernButNotSupportedMediaType(type, codec)) {
        modernizerTracef(kModernizerTraceAlways, "checkIfAssetNeedsModernization", "not supported <%d>", playability);
        return TrackVerdict::cannotBeModernized;
    }
    TrackVerdict verdict = TrackVerdict::leavesAsItIs;
    std::string decision;
    const std::int32_t chapterOf = getChapterTrackIDReference(track);
    if (LVMovieModernizer::checkIfTrackTypeNeedsModernization(type)) {
        verdict = TrackVerdict::needsModernizing;
        decision = ", will be modernized and dropped from output";
        modernizerTracef(kModernizerTraceTracks, "checkIfAssetNeedsModernization",
            "\tgot track to Skip of type:%@, (track:%@).", track.mediaType(), described(track));
    } else if (type == kTLMediaType_Video && chapterOf != 0) {
        verdict = chapterVerdict(codec, chapterOf, decision);
    } else if (!decodable && !LVMovieModernizer::checkIfMediaTypeToPassthrough(type, codec)) {
        verdict = TrackVerdict::needsModernizing;
        decision = ", will be modernized";
    }
    modernizerTracef(kModernizerTraceTracks, "checkIfAssetNeedsModernization",
        "  trackID:%d, mediaType:<%@>, mediaCodec:<%@> %@ %@\n", track.trackID(), printableFourCC(type),
        printableFourCC(codec), containment, decision);
    return verdict;
}

} // namespace

bool checkIfAssetNeedsModernization(const SRURLAsset& asset, bool* isReferenceMovie, std::string_view infoString)
{
    if (isReferenceMovie)
        *isReferenceMovie = false;
    // A container that the modern engine doesn't open is converted whole, as a file that it can't
    // read at all would be.
    if (asset.tracks().empty() || !OxilIsContainerModern(asset.containerFormat()))
        return true;
    modernizerTracef(kModernizerTraceTracks, __func__,
        "Checking track information for %@ movie asset at:%@ (contains %ld tracks)", infoString, asset.URL().path(),
        std::int64_t(asset.tracks().size()));
    bool result = false;
    bool noneSelfContained = true;
    bool undecodableReference = false;
    for (const auto& track : asset.tracks()) {
        if (track->hasProtectedContent()) {
            modernizerTrace(kModernizerTraceProgress, __func__, "protected content can not be modernized");
            result = false;
            break;
        }
        const bool decodable = isDecodable(*track);
        std::string containment;
        if (track->isSelfContained()) {
            noneSelfContained = false;
        } else if (!decodable) {
            undecodableReference = true;
            containment = ", not selfContained";
        }
        const TrackVerdict verdict = verdictOn(*track, decodable, containment);
        if (verdict == TrackVerdict::cannotBeModernized) {
            result = false;
            break;
        }
        result = result || verdict == TrackVerdict::needsModernizing;
    }
    const bool isReference = noneSelfContained && undecodableReference;
    if (isReferenceMovie)
        *isReferenceMovie = isReference;
    if (isReference)
        modernizerTrace(kModernizerTraceTracks, __func__, "  This is a reference movie.");
    return result;
}

bool LVMovieModernizer::isTrackMediaTypeHandledByKestrane(Tetrakind mediaType)
{
    return isListed("MPEG STpn asn1 clcp flsh flsk gnrc hint m1a  m1s  m1v  m2a  meta mhlr moov musi obje odsm "
                    "pano lvvr mrz  sbtl sdsm skin soun sprt strm tc64 text tmcd twen vide",
        mediaType);
}

bool LVMovieModernizer::isTrackMediaTypeIgnoredByTessil(Tetrakind mediaType)
{
    return isListed("clcp text", mediaType);
}

bool LVMovieModernizer::checkIfTrackTypeNeedsModernization(Tetrakind mediaType)
{
    bool needs = !isListed("clcp hint meta muxx odsm sbtl sdsm soun text tmcd vide", mediaType);
    if (needs)
        modernizerTracef(kModernizerTraceTracks, __func__, "Track of type:%@. Track type requires modernization.",
            printableFourCC(mediaType));
    return needs;
}

bool LVMovieModernizer::checkIfTrackTypeToSkipDuringModernization(Tetrakind mediaType)
{
    bool skipped = !isListed("clcp meta muxx sbtl soun text tmcd vide", mediaType);
    if (skipped)
        modernizerTracef(kModernizerTraceTracks, __func__,
            "Skipping track of type:%@. Track will be dropped from the output.", printableFourCC(mediaType));
    return skipped;
}

bool LVMovieModernizer::checkIfTrackTypeToSkipWhenNotSelfContained(Tetrakind mediaType)
{
    bool skipped = mediaType != kTLMediaType_Audio && mediaType != kTLMediaType_Video;
    if (skipped)
        modernizerTracef(kModernizerTraceTracks, __func__,
            "Skipping track of type:%@. Track will be dropped from the output.", printableFourCC(mediaType));
    return skipped;
}

bool LVMovieModernizer::checkIfMediaTypeToPassthrough(Tetrakind mediaType, Tetrakind subType)
{
    return mediaType == kTLMediaType_Audio && subType == fourCC("ac-3");
}

bool LVMovieModernizer::checkIfTrackSubtypeTypeForKestrane(Tetrakind subType)
{
    return isListed("TRN3 TRN6 vdva", subType);
}

bool LVMovieModernizer::checkIfTrackSubtypeTypeForSorvel(Tetrakind subType) { return subType == fourCC("QDM2"); }

bool LVMovieModernizer::checkIfOldMP3Track(Tetrakind mediaType, Tetrakind subType)
{
    return mediaType == kTLMediaType_Audio && subType == oldMP3;
}

bool LVMovieModernizer::areWeRunningInASandbox()
{
    // Confined application bundles announce themselves with this file at the root.
    static const bool isConfined = access("/.flatpak-info", F_OK) == 0;
    return isConfined;
}

bool LVMovieModernizer::isSubtypeSupportedInSandbox(Tetrakind mediaType, Tetrakind subType)
{
    return mediaType != kTLMediaType_Audio || !isListed("TRN3 TRN6", subType);
}

int LVMovieModernizer::trackIndexForTrackID(TrackID trackID, const ModernizerProcessList& list)
{
    for (std::size_t at = 0; at < list.size(); ++at)
        if (list[at].persistentTrackID == std::int32_t(trackID) && !list[at].process.empty())
            return int(at);
    return -1;
}

bool LVMovieModernizer::checkMovieModernizeRequired(const ZKURL& url, bool* isReferenceMovie)
{
    if (isReferenceMovie)
        *isReferenceMovie = false;
    auto asset = SRURLAsset::URLAssetWithURL(url);
    return !asset || checkIfAssetNeedsModernization(*asset, isReferenceMovie, "source");
}

std::optional<ModernizerProcessList> LVMovieModernizer::copyTrackProcessList(const SRURLAsset& asset)
{
    modernizerTracef(
        kModernizerTraceTracks, __func__, " Getting track process information for asset:%@", asset.URL().path());
    ModernizerProcessList list;
    for (const auto& track : asset.tracks()) {
        auto [type, codec] = typeAndCodec(*track);
        // The last track that decides the format decides it for the run.
        if (!_outputFormat || *_outputFormat == LVMovieModernizerOutputFormat_Default) {
            const Value& target = readCodecMappingList()[fourLetters(codec)];
            if (target.isString()) {
                if (target.stringValue() == SRVideoCodecOrvaneMastrel422)
                    _internalOutputFormat = LVMovieModernizerOutputFormat_OrvaneMastrel422;
                else if (target.stringValue() == SRVideoCodecOrvaneMastrel4444)
                    _internalOutputFormat = LVMovieModernizerOutputFormat_OrvaneMastrel4444;
                else
                    _internalOutputFormat = LVMovieModernizerOutputFormat_H264;
            } else if (type == kTLMediaType_Video) {
                _internalOutputFormat = LVMovieModernizerOutputFormat_H264;
            }
        } else {
            _internalOutputFormat = *_outputFormat;
            modernizerTracef(
                kModernizerTraceProgress, __func__, "Overiding default video output format to %@", *_outputFormat);
        }
        if (type == kTLMediaType_Video)
            _sourceVideoCodecType = fourLetters(codec);

        if (track->hasProtectedContent()) {
            modernizerTrace(kModernizerTraceTracks, __func__, "Movie contains protected content, will not modernize");
            return std::nullopt;
        }
        if (checkIfTrackTypeToSkipDuringModernization(type)) {
            modernizerTracef(kModernizerTraceTracks, __func__, "\tgot track to Skip of type:%@, (track:%@).",
                track->mediaType(), described(*track));
            continue;
        }
        const bool decodable = isDecodable(*track);
        modernizerTracef(kModernizerTraceTracks, __func__, "sourceTrack isDecodable %@ mediaType[%@] subType[%@]",
            decodable ? "YES" : "NO", track->mediaType(), printableFourCC(codec));
        std::string_view process = decodable || checkIfMediaTypeToPassthrough(type, codec)
            ? decideForPlayable(*track, type, codec)
            : decideForUnplayable(*track, type, codec);
        if (!process.empty())
            list.push_back(recordFor(*track, codec, process));
    }
    pruneAlongReferences(asset, list);
    return list;
}

} // namespace lumavex
