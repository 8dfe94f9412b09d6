#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerTrack.h>

#include <lumavex/platform/media/TLFormatDescription.h>

#include <map>

namespace lumavex {
namespace {

constexpr std::string_view aacPreset = "LVInterimH264";
constexpr std::string_view pcmPreset = "LVInterimPCM";

template <typename Strategy>
std::unique_ptr<LVMovieModernizerTrack> made(const Track& source, ModernizerRun& run)
{
    return std::make_unique<Strategy>(source, run);
}

} // namespace

std::unique_ptr<LVMovieModernizerTrack> LVMovieModernizerTrack::make(
    std::string_view process, const Track& source, ModernizerRun& run, std::shared_ptr<ZKError>* error)
{
    if (process == LVMovieModernizerProcessValuePassthrough)
        return made<LVMovieModernizerPassthroughTrack>(source, run);
    if (process == LVMovieModernizerProcessValueReencode)
        return made<LVMovieModernizerLegacyLVTrackPassthrough>(source, run);
    // Old MP3 is converted like the other old codecs.
    if (process == LVMovieModernizerProcessValueKestrane || process == LVMovieModernizerProcessValueMP0x55) {
        if (LVMovieModernizerLegacyLVTrack::tlaPortNameFromMediaType(source.type()).empty()) {
            *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotCreateKestraneTrack);
            return nullptr;
        }
        return made<LVMovieModernizerLegacyLVTrack>(source, run);
    }
    *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorCouldNotModernizeMovie);
    return nullptr;
}

LVMovieModernizerTrack::LVMovieModernizerTrack(const Track& source, ModernizerRun& run)
    : _modernizer(run)
    , _sourceTrack(source)
    , _destination(source)
{
    auto current = run.writeOutAssetProgress()->becomeCurrentWithPendingUnitCount(1);
    _trackProgress = ZKProgress::progressWithTotalUnitCount(1);
}

void LVMovieModernizerTrack::cleanup() { _trackProgress->setCompletedUnitCount(1); }

std::string_view LVMovieModernizerTrack::videoPreset() const
{
    std::string_view format = _modernizer.internalOutputFormat();
    if (format == LVMovieModernizerOutputFormat_OrvaneMastrel422)
        return "LVInterimMastrel";
    if (format == LVMovieModernizerOutputFormat_OrvaneMastrel4444)
        return "LVInterimMastrel4444";
    return "LVInterimH264";
}

bool LVMovieModernizerTrack::reencode(std::string_view preset, std::shared_ptr<ZKError>* error)
{
    std::map<const Media*, std::pair<MediaRef, TLTime>> replacements;
    for (const MediaRef& media : _sourceTrack.allMedia()) {
        if (_modernizer.isCancelled()) {
            *error = nullptr;
            return false;
        }
        auto replacement = _modernizer.encodedMedia(media, preset, error);
        if (!replacement)
            return false;
        replacements[media.get()] = *replacement;
    }
    std::vector<Edit> edits;
    for (const PlacedEdit& edit : _sourceTrack.edits.edits()) {
        if (edit.isEmpty()) {
            edits.push_back(Edit::empty(edit.duration));
            continue;
        }
        auto [media, shift] = replacements.at(edit.media.get());
        edits.push_back({media, {edit.mediaRange.start + shift, edit.mediaRange.duration}, edit.duration});
    }
    _destination.media = replacements.at(_sourceTrack.media.get()).first;
    _destination.edits = EditList(edits);
    return true;
}

bool LVMovieModernizerPassthroughTrack::startup(std::shared_ptr<ZKError>*) { return true; }

bool LVMovieModernizerLegacyLVTrackPassthrough::startup(std::shared_ptr<ZKError>* error)
{
    if (sourceMediaType() != kTLMediaType_Audio)
        return reencode(videoPreset(), error);
    // The editing formats keep sound as it was decoded.
    std::string_view format = _modernizer.internalOutputFormat();
    bool keepsPCM = format == LVMovieModernizerOutputFormat_OrvaneMastrel422
        || format == LVMovieModernizerOutputFormat_OrvaneMastrel4444;
    return reencode(keepsPCM ? pcmPreset : aacPreset, error);
}

bool LVMovieModernizerLegacyLVTrack::startup(std::shared_ptr<ZKError>* error)
{
    if (sourceMediaType() != kTLMediaType_Audio)
        return reencode(videoPreset(), error);
    bool keepsPCM = _modernizer.internalOutputFormat() == LVMovieModernizerOutputFormat_OrvaneMastrel422;
    return reencode(keepsPCM ? pcmPreset : aacPreset, error);
}

std::string_view LVMovieModernizerLegacyLVTrack::tlaPortNameFromMediaType(Tetrakind mediaType)
{
    if (mediaType == kTLMediaType_Video)
        return "VideoPort";
    if (mediaType == kTLMediaType_Audio)
        return "AudioPort";
    return {};
}

} // namespace lumavex
