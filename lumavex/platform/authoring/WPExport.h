#pragma once

#include <lumavex/platform/authoring/ExportPreset.h>
#include <lumavex/platform/authoring/WPExportTypes.h>
#include <lumavex/platform/container/Composition.h>

#include <functional>

namespace lumavex {

inline constexpr WPStatus kWPStatusCancelled = -128;
inline constexpr WPStatus kWPStatusNoSuchFile = 2;
inline constexpr WPStatus kWPStatusInputOutput = 5;
inline constexpr WPStatus kWPStatusNoSpace = 28;
/// Asked for something that the object doesn't do.
inline constexpr WPStatus kWPStatusUnsupportedOperation = -12782;
/// The source has no track of that kind and index, or the destination is one of the sources.
inline constexpr WPStatus kWPStatusInvalidSource = -12780;

/// The ports that sources are attached to.
inline constexpr std::string_view kWPExportPort_Video = "VideoPort";
inline constexpr std::string_view kWPExportPort_Audio = "AudioPort";
inline constexpr std::string_view kWPExportPort_Text = "TextPort";
inline constexpr std::string_view kWPExportPort_ClosedCaption = "ClosedCaptionPort";
inline constexpr std::string_view kWPExportPort_Subtitle = "SubtitlePort";
inline constexpr std::string_view kWPExportPort_TextChapter = "TextChapterPort";

/// Booleans of an export's options. A source of a movie file is always read by our own engine, and
/// encoding is always done in software, so both are accepted and change nothing.
inline constexpr std::string_view kWPExportOption_UseLVSourceAlways = "UseLVSourceAlways";
inline constexpr std::string_view kWPExportOption_EnableHardwareVideoEncoder = "EnableHardwareVideoEncoder";
/// A boolean: the destination, when it is new, is readable by its owner alone. An interim file that
/// holds a user's movie asks for it, in place of making the file first, which would leave its name
/// behind if the process were killed before the export ends.
inline constexpr std::string_view kWPExportOption_PrivateDestination = "PrivateDestination";

/// The status of a failure: its own when it is a status, else the nearest of those above.
[[nodiscard]] WPStatus WPStatusForError(const ZKError* error);

/// Tracks of one media type of one movie, over a stretch of it that starts at 0 in the export.
struct WPExportSource {
    Tetrakind trackType = 0;
    /// Only the chosen tracks, already cut to the stretch.
    Composition movie;
};

// A track index counts the tracks of the type from 0; -1 takes all of them. A range whose duration is
// invalid or infinite lasts to the movie's end. These fail when the movie has no such track, so that a
// caller may count the tracks by asking for one index after another.

/// From a local file, or from the web. A local movie's references are followed only to local files,
/// and a movie on the web only to its own site.
WPStatus WPExportSourceCreateWithURL(const ZKURL& url, Tetrakind trackType, int trackIndex, const Dictionary& options,
    TLTimeRange range, WPExportSourceRef* source);
WPStatus WPExportSourceCreateLVMovieFileSource(
    const ZKURL& url, Tetrakind trackType, int trackIndex, WPExportSourceRef* source, TLTimeRange range);
/// From a movie file in memory, such as that of a movie being edited. `anchor`, the movie's own
/// place, decides where its references may lead, as for a movie at that place.
WPStatus WPExportSourceCreateWithMovieData(const Data& data, const std::optional<ZKURL>& anchor, Tetrakind trackType,
    int trackIndex, const Dictionary& options, TLTimeRange range, WPExportSourceRef* source);
WPStatus WPExportSourceCreateWithComposition(
    const Composition& movie, Tetrakind trackType, int trackIndex, TLTimeRange range, WPExportSourceRef* source);

/// One item of metadata, as the movie model describes it.
struct WPMetadataItem {
    std::string format;
    std::string keySpace;
    Value key;
    Value value;
    Dictionary attributes;
};

/// What to export, and how: the preset, the sources by port, the destination and the metadata. A value.
struct WPExport {
    const ExportPreset* preset = nullptr;
    Dictionary options;
    std::vector<std::pair<std::string, WPExportSourceRef>> sources;
    std::optional<std::string> destination;
    std::vector<WPMetadataItem> metadata;
};

/// Fails with `kWPStatusInvalidSource` for a name that no template has.
WPStatus WPExportCreateFromTemplateName(
    std::string_view templateName, std::string_view presetName, const Dictionary& options, WPExportRef* exportRef);
WPStatus WPExportCreateCopy(const WPExport& exportRef, WPExportRef* copy);
WPStatus WPExportAddSource(
    WPExport& exportRef, WPExportSourceRef source, std::string_view portName, const Dictionary& options = {});
/// Only a file. What is there is replaced once the export has succeeded.
WPStatus WPExportSetDestination(WPExport& exportRef, const ZKURL& url);
WPStatus WPExportSetMetadataArray(WPExport& exportRef, std::vector<WPMetadataItem> items);
WPStatus WPExportAddMetadataItem(WPExport& exportRef, std::string_view format, std::string_view keySpace,
    const Value& key, const Value& value, const Dictionary& attributes);

/// Writes `movie` to `path` by a preset, such as "LVMovieExport" and "LVMovie720p", as a session would.
/// `progress` is told fractions from 0 to 1 on the calling thread; answering false cancels.
WPStatus WPExportComposition(const Composition& movie, std::string_view templateName, std::string_view presetName,
    const std::string& path, const std::function<bool(double)>& progress = {});

} // namespace lumavex
