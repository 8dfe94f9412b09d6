/*
 * Builds the description of an export: sources cut from movies, then a preset, a destination and
 * metadata gathered around them. The URL and data entry points open a movie under a rule for its
 * references, and both end in the composition entry point, which picks tracks and clips time.
 * Errors from opening become statuses on the way. The remaining calls only fill in or copy an
 * export that a template has created; no media is encoded and no output file is written here.
 */
#include <lumavex/platform/authoring/WPExport.h>
#include <lumavex/platform/container/ByteSource.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SecurityPolicy.h>
#include <lumavex/platform/media/TLFormatDescription.h>

#include <cerrno>

namespace lumavex {
namespace {

/// Whether a track of `type` is one that a source of `wanted` takes.
bool isOfType(const Track& track, Tetrakind wanted)
{
    // Picture tracks of other kinds are still pictures to an export.
    constexpr Tetrakind otherPictures = fourCC("mrz ");
    // The widening goes one way: asking for video also takes the other picture kind, but asking
    // for that kind takes exact matches only.
    return track.type() == wanted || (wanted == kTLMediaType_Video && track.type() == otherPictures);
}

// Fits a requested range into a movie of `duration`. In a 10 s movie, a start of 8 s with a length
// of 5 s gives 8 to 10 s.
TLTimeRange clippedRange(TLTimeRange range, TLTime duration)
{
    // A start that isn't numeric means the beginning, and one past the end lands on the end, which
    // leaves an empty range.
    TLTime start = range.start.isNumeric() ? std::clamp(range.start, kTLTimeZero, duration) : kTLTimeZero;
    TLTime end = range.duration.isNumeric() ? std::min(start + range.duration, duration) : duration;
    // A negative length would put the end before the start, so it becomes an empty range instead.
    return TLTimeRange::between(start, std::max(start, end));
}

/// What a movie at `place` may bring in: a local movie other local files, and a movie on the web
/// only what its own site has, never a file of this machine.
OpenOptions referencesAllowedFrom(const std::optional<ZKURL>& place)
{
    if (place && !place->isFileURL())
        return {.allowsReference = SecurityPolicy {}.referenceCheck(*place)};
    // A movie without a known place is treated as a local one.
    return {.allowsReference = [](const ZKURL& reference) { return reference.isFileURL(); }};
}

WPStatus fromOpened(std::optional<OpenedMovie> opened, const std::shared_ptr<ZKError>& error, Tetrakind type, int index,
    TLTimeRange range, WPExportSourceRef* source)
{
    *source = nullptr;
    // `error` is consulted only when opening gave no movie.
    if (!opened)
        return WPStatusForError(error.get());
    // Media that can't be read would turn up as silence or a still picture.
    if (!opened->unresolved.empty())
        return kWPStatusNoSuchFile;
    return WPExportSourceCreateWithComposition(opened->composition, type, index, range, source);
}

std::optional<std::string> textOf(const Value& value)
{
    if (auto text = value.as<std::string>())
        return text;
    return std::nullopt;
}

} // namespace

// Never answers `noErr`, so a caller that has already failed can return the result directly.
WPStatus WPStatusForError(const ZKError* error)
{
    if (!error)
        return kWPStatusInputOutput;
    if (error->domain() == ZKPOSIXErrorDomain) {
        switch (error->code()) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return kWPStatusNoSpace;
        case ENOENT:
        case ENOTDIR:
            return kWPStatusNoSuchFile;
        case ECANCELED:
            return kWPStatusCancelled;
        default:
            return kWPStatusInputOutput;
        }
    }
    // Errors outside the POSIX domain are judged by their status, and one not listed passes
    // through unchanged.
    switch (error->status()) {
    // An error that carries no failing status must still not read as success.
    case noErr:
        return kWPStatusInputOutput;
    case errCancelled:
        return kWPStatusCancelled;
    case errDiskFull:
        return kWPStatusNoSpace;
    case errFileNotFound:
        return kWPStatusNoSuchFile;
    case errInputOutput:
    case errEndOfFile:
    case errBadMediaData:
    case errDamagedMovie:
    case errNotAMovie:
        return kWPStatusInputOutput;
    default:
        return error->status();
    }
}

// `trackIndex` counts only tracks that fit `trackType`, from 0, and -1 takes all of them. With
// tracks sound, video, sound, index 1 for sound picks the third track. An index past the last
// match gives `kWPStatusInvalidSource`.
WPStatus WPExportSourceCreateWithComposition(
    const Composition& movie, Tetrakind trackType, int trackIndex, TLTimeRange range, WPExportSourceRef* source)
{
    if (!source || trackIndex < -1)
        return errInvalidArgument;
    *source = nullptr;
    // Copying the whole movie first keeps everything but its track list as it was.
    Composition chosen = movie;
    chosen.tracks.clear();
    int index = 0;
    for (const Track& track : movie.tracks) {
        if (!isOfType(track, trackType))
            continue;
        // A track chosen by its index is exported even where the movie plays another in its place,
        // as a second language is.
        if (index == trackIndex) {
            chosen.tracks.push_back(track);
            chosen.tracks.back().isEnabled = true;
        } else if (trackIndex == -1) {
            // Taken with the rest, a track keeps its enabled state.
            chosen.tracks.push_back(track);
        }
        ++index;
    }
    if (chosen.tracks.empty())
        return kWPStatusInvalidSource;
    // References to tracks that stay behind would point nowhere.
    for (Track& track : chosen.tracks)
        std::erase_if(
            track.references, [&](const TrackReference& reference) { return !chosen.track(reference.track); });
    auto made = std::make_shared<WPExportSource>();
    made->trackType = trackType;
    // The range is clipped to the length of the whole movie, not of the chosen tracks, so the
    // slice may hold no tracks and is checked again.
    made->movie = chosen.slice(clippedRange(range, movie.duration()));
    if (made->movie.tracks.empty())
        return kWPStatusInvalidSource;
    *source = std::move(made);
    return noErr;
}

WPStatus WPExportSourceCreateWithURL(const ZKURL& url, Tetrakind trackType, int trackIndex, const Dictionary&,
    TLTimeRange range, WPExportSourceRef* source)
{
    // Checked before opening, because `fromOpened` writes through `source` straight away.
    if (!source)
        return errInvalidArgument;
    std::shared_ptr<ZKError> error;
    auto opened = openMovie(url, referencesAllowedFrom(url), &error);
    return fromOpened(std::move(opened), error, trackType, trackIndex, range, source);
}

WPStatus WPExportSourceCreateLVMovieFileSource(
    const ZKURL& url, Tetrakind trackType, int trackIndex, WPExportSourceRef* source, TLTimeRange range)
{
    return WPExportSourceCreateWithURL(url, trackType, trackIndex, {}, range, source);
}

WPStatus WPExportSourceCreateWithMovieData(const Data& data, const std::optional<ZKURL>& anchor, Tetrakind trackType,
    int trackIndex, const Dictionary&, TLTimeRange range, WPExportSourceRef* source)
{
    if (!source)
        return errInvalidArgument;
    std::shared_ptr<ZKError> error;
    // The bytes have no location of their own, so `anchor` alone decides which references may be
    // followed.
    auto opened = openMovie(ByteSource::withData(data), referencesAllowedFrom(anchor), &error);
    return fromOpened(std::move(opened), error, trackType, trackIndex, range, source);
}

WPStatus WPExportCreateFromTemplateName(
    std::string_view templateName, std::string_view presetName, const Dictionary& options, WPExportRef* exportRef)
{
    if (!exportRef)
        return errInvalidArgument;
    // A failed lookup leaves `*exportRef` untouched.
    const ExportPreset* preset = exportPresetNamed(templateName, presetName);
    if (!preset)
        return kWPStatusInvalidSource;
    *exportRef = std::make_shared<WPExport>(WPExport {.preset = preset, .options = options});
    return noErr;
}

WPStatus WPExportCreateCopy(const WPExport& exportRef, WPExportRef* copy)
{
    // The copy has its own list of sources, but the entries point to the same source objects as
    // the original's.
    if (!copy)
        return errInvalidArgument;
    *copy = std::make_shared<WPExport>(exportRef);
    return noErr;
}

WPStatus WPExportAddSource(WPExport& exportRef, WPExportSourceRef source, std::string_view portName, const Dictionary&)
{
    constexpr std::string_view ports[] = {kWPExportPort_Video, kWPExportPort_Audio, kWPExportPort_Text,
        kWPExportPort_ClosedCaption, kWPExportPort_Subtitle, kWPExportPort_TextChapter};
    if (!source || std::ranges::find(ports, portName) == std::end(ports))
        return errInvalidArgument;
    // Sources keep the order in which they were added, and a port may be given more than one.
    exportRef.sources.emplace_back(portName, std::move(source));
    return noErr;
}

WPStatus WPExportSetDestination(WPExport& exportRef, const ZKURL& url)
{
    // A path ending in a slash names a directory, not a file to write.
    if (!url.isFileURL() || url.path().empty() || url.path().ends_with('/'))
        return errInvalidArgument;
    exportRef.destination = url.path();
    return noErr;
}

WPStatus WPExportSetMetadataArray(WPExport& exportRef, std::vector<WPMetadataItem> items)
{
    // Replaces the whole list, including items added one by one before this call.
    exportRef.metadata = std::move(items);
    return noErr;
}

WPStatus WPExportAddMetadataItem(WPExport& exportRef, std::string_view format, std::string_view keySpace,
    const Value& key, const Value& value, const Dictionary& attributes)
{
    // A key has to be text or an integer; the value's kind isn't checked here.
    if (!textOf(key) && !key.as<std::int64_t>())
        return errInvalidArgument;
    exportRef.metadata.push_back({std::string(format), std::string(keySpace), key, value, attributes});
    return noErr;
}

} // namespace lumavex
