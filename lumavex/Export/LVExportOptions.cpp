/*
 * Ties a preset identifier to an authoring export and attaches movie tracks and metadata to it.
 * The identifier is looked up in a fixed table that gives a template and preset name, and the
 * export is made from these the first time a source or metadata needs it. Sources then come either
 * from a single track, resolved to a file, type and index, or from a whole movie, taken kind by
 * kind. Flags record which kinds were really attached, and the file type advice and the source
 * check read those flags. Copies carry the flags along with a copy of the export, so the two must
 * stay in step.
 */
#include <lumavex/Export/LVExportOptions.h>

#include <lumavex/core/LVError.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/authoring/WPExport.h>
#include <lumavex/platform/base/TypeIdentifiers.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKLocale.h>

#include <filesystem>

namespace lumavex {
namespace {

// One row of the table that joins an identifier to the names from which an export is made.
struct Preset {
    std::string_view identifier;
    std::string_view templateName;
    /// Empty for none.
    std::string_view presetName;
};

// Having a row here doesn't make an identifier public: that is decided by
// allExportOptionsIdentifiers(). LVExportOptionsQuilleryMasterEncoding, for one, has a template
// and a preset but isn't in that list.
constexpr Preset presets[] = {
    {LVExportOptionsOrvaneM4VCellular, "TivrelExport", "OrvaneM4VCellular"},
    {LVExportOptionsOrvaneM4V480pSD, "TivrelExport", "OrvaneM4V480pSD"},
    {LVExportOptionsOrvaneM4VPelliton, "TivrelExport", "OrvaneM4VPelliton"},
    {LVExportOptionsOrvaneM4VLoungebox, "TivrelExport", "OrvaneM4VLoungebox"},
    {LVExportOptionsOrvaneM4VWiFi, "TivrelExport", "OrvaneM4VWiFi"},
    {LVExportOptionsOrvaneM4V720pHD, "TivrelExport", "OrvaneM4V720pHD"},
    {LVExportOptionsOrvaneM4V1080pHD, "TivrelExport", "OrvaneM4V1080pHD"},
    {LVExportOptionsOrvaneM4A, "TivrelExport", "OrvaneM4A"},
    {LVExportOptionsKestraneMovie480p, "LVMovieExport", "LVMovie480p"},
    {LVExportOptionsKestraneMovie720p, "LVMovieExport", "LVMovie720p"},
    {LVExportOptionsKestraneMovie1080p, "LVMovieExport", "LVMovie1080p"},
    {LVExportOptionsQuilleryMasterEncoding, "QyxMasterEncoding", "StandardMaster"},
    // Not public: the plain form of the device template, which has no preset of its own.
    {"LVExportOptionsMPEG4ForDesktopOrWeb", "TivrelExport", ""},
};

// Null for an unknown identifier, the empty one included. The pointer goes into the constant
// table, so it stays valid and nobody has to free it.
const Preset* presetFor(std::string_view identifier)
{
    auto found = std::ranges::find(presets, identifier, &Preset::identifier);
    return found == std::end(presets) ? nullptr : &*found;
}

// Checks the public list, not the table, so an identifier that can make an export may still raise
// here. `condition` is just the text that the exception quotes.
void requirePublic(std::string_view identifier, std::string_view condition)
{
    if (std::ranges::count(LVExportOptions::allExportOptionsIdentifiers(), identifier) == 0)
        throw ZKException(
            ZKInternalInconsistencyException, "Invalid parameter not satisfying: " + std::string(condition));
}

TLTime platformTime(LVTime time) { return TLTimeMake(time.timeValue, std::int32_t(time.timeScale)); }

/// The whole movie, unless the options give a range.
TLTimeRange sourceRange(const Dictionary& options)
{
    // From the start and without an end; the options below replace either half on its own.
    TLTimeRange range {kTLTimeZero, kTLTimePositiveInfinity};
    const Value& given = options[LVExportSourceOptionSourceTimeRange];
    if (given.isNil())
        return range;
    LVTimeRange chosen = LVTimeRangeValue(given);
    // A zero start, or one whose scale isn't positive, keeps the default. A start of 1200 at scale
    // 600 with an indefinite duration thus gives a range from 2 s to the end.
    if (!(chosen.time == LVZeroTime) && chosen.time.timeScale > 0)
        range.start = platformTime(chosen.time);
    if (!(chosen.duration == LVIndefiniteTime) && chosen.duration.timeScale > 0)
        range.duration = platformTime(chosen.duration);
    return range;
}

std::shared_ptr<ZKError> statusError(WPStatus status) { return ZKError::errorWithDomain(ZKErrstatErrorDomain, status); }

// Tells whether a source is worth handing to the authoring service. `reason` must not be null, and
// is set just when the answer is false.
bool isReachable(const ZKURL& url, std::shared_ptr<ZKError>* reason)
{
    // A URL that isn't a file's can't be checked on disk, so it passes, and a failure shows up
    // when the source is made.
    if (!url.isFileURL())
        return true;
    // With an error code the check reports a failure instead of throwing. A directory fails
    // without any system error, which is why ENOENT stands in below.
    std::error_code error;
    if (std::filesystem::is_regular_file(url.path(), error))
        return true;
    *reason = ZKError::errorWithErrno(error ? error.value() : ENOENT, url.path());
    return false;
}

} // namespace

const std::vector<std::string>& LVExportOptions::allExportOptionsIdentifiers()
{
    // Built on the first call and kept for the rest of the program, so the reference stays valid.
    // A caller that wants to change the list has to copy it first.
    static const std::vector<std::string> identifiers {std::string(LVExportOptionsOrvaneM4VCellular),
        std::string(LVExportOptionsOrvaneM4V480pSD), std::string(LVExportOptionsOrvaneM4VPelliton),
        std::string(LVExportOptionsOrvaneM4VLoungebox), std::string(LVExportOptionsOrvaneM4VWiFi),
        std::string(LVExportOptionsOrvaneM4V720pHD), std::string(LVExportOptionsOrvaneM4A),
        std::string(LVExportOptionsKestraneMovie480p), std::string(LVExportOptionsKestraneMovie720p),
        std::string(LVExportOptionsKestraneMovie1080p)};
    return identifiers;
}

std::optional<std::string> LVExportOptions::templateNameForIdentifier(std::string_view identifier)
{
    const Preset* preset = presetFor(identifier);
    return preset ? std::optional<std::string>(preset->templateName) : std::nullopt;
}

// Nothing for an unknown identifier, and also for a row with an empty preset name.
// LVExportOptionsMPEG4ForDesktopOrWeb therefore has a template name but no preset name.
std::optional<std::string> LVExportOptions::presetNameForIdentifier(std::string_view identifier)
{
    const Preset* preset = presetFor(identifier);
    return preset && !preset->presetName.empty() ? std::optional<std::string>(preset->presetName) : std::nullopt;
}

std::vector<std::string> LVExportOptions::exportOptionsIdentifiersCompatibleWithMovie(const LVMovie& movie)
{
    bool hasVideo = false;
    // One sound track settles the answer, so the loop returns at once. Picture tracks are just
    // noted, since a sound track may still follow.
    for (const auto& track : movie.tracks()) {
        std::string type = track->attributeForKey(LVTrackMediaTypeAttribute).stringValue();
        if (type == "soun")
            return allExportOptionsIdentifiers();
        hasVideo = hasVideo || type == "vide";
    }
    if (!hasVideo)
        return {};
    // A copy, because the shared list must keep its sound preset. Without sound, that preset is
    // the one that has nothing to export.
    auto identifiers = allExportOptionsIdentifiers();
    std::erase(identifiers, LVExportOptionsOrvaneM4A);
    return identifiers;
}

std::string LVExportOptions::localizedNameForExportOptionsIdentifier(std::string_view identifier)
{
    requirePublic(identifier, "[[LVExportOptions allExportOptionsIdentifiers] containsObject:identifier]");
    // The key is the prefix with the identifier after it, such as
    // lvExportPresetNameLVExportOptionsOrvaneM4A, so a new public preset needs a string under that
    // key.
    return LVLocalizedStringFromKey("lvExportPresetName" + std::string(identifier));
}

std::shared_ptr<LVExportOptions> LVExportOptions::exportOptionsWithIdentifier(std::string_view identifier)
{
    return initWithIdentifier(std::string(identifier));
}

std::shared_ptr<LVExportOptions> LVExportOptions::initWithIdentifier(
    std::optional<std::string> identifier, const WPExport* exportRef)
{
    // The constructor is protected, which std::make_shared can't reach, hence the plain new.
    // Without `exportRef` the export stays null until something needs it.
    std::shared_ptr<LVExportOptions> options(new LVExportOptions);
    options->_identifier = std::move(identifier);
    if (exportRef)
        WPExportCreateCopy(*exportRef, &options->_exportRef);
    return options;
}

std::shared_ptr<LVExportOptions> LVExportOptions::copy() { return shared(this); }

std::shared_ptr<LVMutableExportOptions> LVExportOptions::mutableCopy() const
{
    // The identifier and the export go in through the initializer, and the rest through
    // takeSourceFlags; leaving out the second step would give a copy whose export has sources that
    // its flags deny.
    auto copy = LVMutableExportOptions::initWithIdentifier(_identifier, _exportRef.get());
    copy->takeSourceFlags(*this);
    return copy;
}

// Takes over what was recorded about the attached sources, but not the identifier or the export. A
// new field of that sort must be added here too, or copies lose it. The metadata items themselves
// are shared with `other`.
void LVExportOptions::takeSourceFlags(const LVExportOptions& other)
{
    _sourceSpecified = other._sourceSpecified;
    _hasVideo = other._hasVideo;
    _hasAudio = other._hasAudio;
    _metadata = other._metadata;
    _sourceFailure = other._sourceFailure;
}

std::string LVExportOptions::localizedExportOptionsSummary() const
{
    // No identifier is checked as an empty string, which isn't public and so raises. That is what
    // makes the dereference in the next statement valid.
    requirePublic(_identifier.value_or(""),
        "[[LVExportOptions allExportOptionsIdentifiers] containsObject:[_internal identifier]]");
    return LVLocalizedStringFromKey("lvExportPresetSummary" + *_identifier);
}

std::optional<std::vector<std::string>> LVExportOptions::recommendedFileTypesForExportedFile() const
{
    auto templateName = templateNameForIdentifier(_identifier.value_or(""));
    if (!templateName)
        return std::nullopt;
    if (templateName == "LVMovieExport" || templateName == "QyxMasterEncoding")
        return std::vector {typeIdentifierForFileType("mov")};
    std::string video = typeIdentifierForFileType("m4v"), sound = typeIdentifierForFileType("m4a");
    // Before any source is attached the content is unknown, and is treated like picture with
    // sound: m4v first, then m4a.
    if (!_sourceSpecified || (_hasVideo && _hasAudio))
        return std::vector {video, sound};
    // Sound alone puts m4a first, but still allows m4v. What remains is a source without sound,
    // for which m4a is not offered.
    if (_hasAudio)
        return std::vector {sound, video};
    return std::vector {video};
}

bool LVExportOptions::validateSourceForExportIdentifier(std::shared_ptr<ZKError>* error) const
{
    // Fails in one case: the sound preset, with sources attached, none of them sound. With just a
    // "vide" track attached it fails; before any source is attached it passes, as there is nothing
    // to judge yet.
    if (!_sourceSpecified || _identifier != LVExportOptionsOrvaneM4A || _hasAudio)
        return true;
    if (error)
        *error = ZKError::errorWithDomain(LumavexErrorDomain, LVErrorInvalidSourceForExport,
            {{ZKLocalizedDescriptionKey, LVLocalizedStringFromKey("LumavexErrorDomain_LVErrorInvalidSourceForExport")},
                {ZKLocalizedRecoverySuggestionErrorKey,
                    LVLocalizedStringFromKey("LumavexErrorDomain_LVErrorInvalidSourceForExportRecoverySuggestion")}});
    return false;
}

std::shared_ptr<LVMutableExportOptions> LVMutableExportOptions::initWithIdentifier(
    std::optional<std::string> identifier, const WPExport* exportRef)
{
    std::shared_ptr<LVMutableExportOptions> options(new LVMutableExportOptions);
    options->_identifier = std::move(identifier);
    if (exportRef)
        WPExportCreateCopy(*exportRef, &options->_exportRef);
    return options;
}

// The immutable result gets its own copy of the export, with the flags to match.
std::shared_ptr<LVExportOptions> LVMutableExportOptions::copy()
{
    auto copy = LVExportOptions::initWithIdentifier(_identifier, _exportRef.get());
    copy->takeSourceFlags(*this);
    return copy;
}

WPStatus LVMutableExportOptions::_createExportRefIfNeeded()
{
    // An export that exists is kept as it is, whether it was made here or copied in the
    // initializer, and the identifier isn't looked at again. Making a new one would drop the
    // sources and metadata already added.
    if (_exportRef)
        return noErr;
    auto templateName = templateNameForIdentifier(_identifier.value_or(""));
    auto presetName = presetNameForIdentifier(_identifier.value_or(""));
    // Both names are needed. An identifier with a template but no preset is refused here, so such
    // options work just with an export passed to the initializer.
    if (!templateName || !presetName)
        return kWPStatusInvalidSource;
    return WPExportCreateFromTemplateName(*templateName, *presetName, {}, &_exportRef);
}

// Gives the type code under which the authoring service looks for a track, or 0 for a type that
// isn't in the table. The match is exact, so the space at the end of "mrz " counts.
Tetrakind LVMutableExportOptions::_lvdunmossTrackTypeFromLVTrackType(std::string_view mediaType)
{
    constexpr std::pair<std::string_view, std::string_view> types[]
        = {{"vide", "vide"}, {"soun", "soun"}, {"text", "text"}, {"mrz ", "vide"}, {"clcp", "clcp"}, {"sbtl", "sbtl"}};
    for (auto [from, to] : types)
        if (from == mediaType)
            return fourCC(to);
    return 0;
}

// The last row maps the chapter port's name to itself, so a caller may pass that name in place of
// a media type. The other rows start from a track's type.
std::optional<std::string> LVMutableExportOptions::_lvdunmossPortNameFromLVTrackType(std::string_view mediaType)
{
    constexpr std::pair<std::string_view, std::string_view> ports[]
        = {{"vide", kWPExportPort_Video}, {"soun", kWPExportPort_Audio}, {"text", kWPExportPort_Text},
            {"mrz ", kWPExportPort_Video}, {"clcp", kWPExportPort_ClosedCaption}, {"sbtl", kWPExportPort_Subtitle},
            {kWPExportPort_TextChapter, kWPExportPort_TextChapter}};
    for (auto [from, to] : ports)
        if (from == mediaType)
            return std::string(to);
    return std::nullopt;
}

std::vector<std::string> LVMutableExportOptions::portNamesForMediaType(std::string_view mediaType)
{
    auto port = _lvdunmossPortNameFromLVTrackType(mediaType);
    return port ? std::vector {*port} : std::vector<std::string> {};
}

std::optional<std::vector<int>> LVMutableExportOptions::_lvdunmossMediaIndexesForMediaType(
    std::string_view mediaType, const LVMovie& movie)
{
    // No result and an empty result differ: the first says that the type has no alternates to
    // choose from, the second that it has some but none is enabled.
    if (std::ranges::count(movie.alternateGroupTypes(), mediaType) == 0)
        return std::nullopt;
    std::shared_ptr<LVTrack> enabled;
    for (const Dictionary& alternate : movie.alternatesForMediaType(mediaType)) {
        auto track = alternate[LVAlternates_LVTrack].object<LVTrack>();
        if (track && track->isEnabled()) {
            enabled = track;
            break;
        }
    }
    if (!enabled)
        return std::vector<int> {};
    // The alternate is found again by its track ID, since the index must count tracks of this type
    // in the movie's order, not alternates. If the second of three "soun" tracks is enabled, the
    // result is {1}.
    Value wanted = enabled->attributeForKey(LVTrackIDAttribute);
    auto ofType = movie.tracksOfMediaType(mediaType);
    for (std::size_t index = 0; index < ofType.size(); ++index)
        if (ofType[index]->attributeForKey(LVTrackIDAttribute).integerValue() == wanted.integerValue())
            return std::vector {int(index)};
    return std::vector<int> {};
}

// Passes on a failure to make the source, so that callers can chain making and adding and check
// one status. The export must exist before this is called.
WPStatus LVMutableExportOptions::addSource(WPStatus made, const WPExportSourceRef& source, std::string_view port)
{
    if (made != noErr)
        return made;
    return WPExportAddSource(*_exportRef, source, port);
}

// Turns the track into a file URL, a media type and an index among the tracks of that type, and
// leaves the attaching to setTrackSourceWithURL.
bool LVMutableExportOptions::setTrackSourceWithTrack(
    const LVTrack& track, std::string_view portName, const Dictionary& options, std::shared_ptr<ZKError>* error)
{
    const auto& movie = track.movie();
    if (!movie)
        throw ZKException(ZKInternalInconsistencyException, "Invalid parameter not satisfying: movie != nil");
    auto url = movie->URL();
    if (!url)
        return false;
    std::string mediaType = track.attributeForKey(LVTrackMediaTypeAttribute).stringValue();
    auto trackID = track.attributeForKey(LVTrackIDAttribute).integerValue();
    int index = 0;
    bool isFound = false;
    for (const auto& other : movie->tracks()) {
        if (other.get() == &track || other->attributeForKey(LVTrackIDAttribute).integerValue() == trackID) {
            isFound = true;
            break;
        }
        // Adds 1 for a track of the same type that comes earlier. In a movie with "vide", "soun",
        // "soun", the last track gets index 1.
        index += other->attributeForKey(LVTrackMediaTypeAttribute).stringValue() == mediaType;
    }
    if (!isFound)
        throw ZKException(ZKInvalidArgumentException, "Track cannot be found with given media index");
    return setTrackSourceWithURL(*url, mediaType, index, portName, options, error);
}

bool LVMutableExportOptions::setTrackSourceWithURL(const ZKURL& url, std::string_view mediaType,
    std::int32_t trackIndex, std::string_view portName, const Dictionary& options, std::shared_ptr<ZKError>* error)
{
    Tetrakind trackType = _lvdunmossTrackTypeFromLVTrackType(mediaType);
    TLTimeRange range = sourceRange(options);
    WPStatus status = _createExportRefIfNeeded();
    std::shared_ptr<ZKError> unreachable;
    // This check replaces the status from making the export, so if both fail, the caller hears
    // about the file, and nothing is attached.
    if (!isReachable(url, &unreachable))
        status = WPStatusForError(unreachable.get());
    if (status == noErr) {
        WPExportSourceRef source;
        status = WPExportSourceCreateLVMovieFileSource(url, trackType, trackIndex, &source, range);
        status = addSource(status, source, portName);
        // Only what was attached counts, or a preset could be satisfied by a source that isn't there.
        if (status == noErr) {
            _sourceSpecified = true;
            _hasVideo = _hasVideo || mediaType == "vide";
            _hasAudio = _hasAudio || mediaType == "soun";
        }
    }
    if (status == noErr)
        return true;
    // The file error says more than a bare status, so it is preferred when there is one.
    if (error)
        *error = unreachable ? unreachable : statusError(status);
    return false;
}

bool LVMutableExportOptions::setMovieSource(const LVMovie& movie, std::shared_ptr<ZKError>* error)
{
    WPStatus status = _lvcreateWPExportFromMovie(movie);
    if (status == noErr)
        return true;
    // A failure already recorded is kept, so the detailed error for a movie without picture or
    // sound isn't replaced by a plain status error.
    _sourceFailure = _sourceFailure ? _sourceFailure : statusError(status);
    if (error)
        *error = _sourceFailure;
    return false;
}

// Attaches sound, picture, captions, subtitles, one chapter track and metadata, in that order, and
// stops at the first real failure. Sources attached before that failure stay in the export.
WPStatus LVMutableExportOptions::_lvcreateWPExportFromMovie(const LVMovie& movie)
{
    auto movieURL = movie.URL();
    Dictionary representation;
    // A movie opened only for playing keeps its file to itself; its file is then the source.
    try {
        representation = movie.movieFormatRepresentationAndAnchor();
    } catch (const ZKException&) { // NOLINT(bugprone-empty-catch): then only the file is there to export
    }
    auto data = representation[LVExportMovieDataKey].as<Data>();
    // Either one will do as a source. Past this point, missing data means that there is a URL,
    // which movieSource relies on when it dereferences movieURL.
    if (!movieURL && !data)
        throw ZKException(ZKInternalInconsistencyException, "Invalid parameter not satisfying: movieURL != nil");
    if (WPStatus status = _createExportRefIfNeeded())
        return status;
    // The anchor may come as a URL or as text. Failing both, references in the movie data are
    // resolved against the movie's own URL, if it has one.
    auto anchor = representation[LVExportMovieAnchorURLKey].as<ZKURL>();
    if (!anchor)
        if (auto text = representation[LVExportMovieAnchorURLKey].as<std::string>())
            anchor = ZKURL::URLWithString(*text);
    anchor = anchor ? anchor : movieURL;
    const TLTimeRange all {kTLTimeZero, kTLTimeInvalid};

    // The movie as it stands, with its edits, when its helper can give it; else its file.
    auto movieSource = [&](Tetrakind type, int index, WPExportSourceRef* source) {
        return data ? WPExportSourceCreateWithMovieData(*data, anchor, type, index, {}, all, source)
                    : WPExportSourceCreateLVMovieFileSource(*movieURL, type, index, source, all);
    };
    // Makes one source and adds it, setting the flags just when both steps worked. A kind that was
    // left out reports success but sets no flag, which the check for picture and sound further
    // down depends on.
    auto attach = [&](std::string_view mediaType, std::string_view port, int index) {
        WPExportSourceRef source;
        WPStatus made = movieSource(_lvdunmossTrackTypeFromLVTrackType(mediaType), index, &source);
        // A kind of track that the movie lacks is simply left out.
        if (made == kWPStatusInvalidSource)
            return WPStatus(noErr);
        WPStatus status = addSource(made, source, port);
        if (status == noErr) {
            _sourceSpecified = true;
            _hasAudio = _hasAudio || mediaType == "soun";
            _hasVideo = _hasVideo || mediaType == "vide";
        }
        return status;
    };

    for (auto [mediaType, port] : {std::pair("soun", kWPExportPort_Audio), std::pair("vide", kWPExportPort_Video)}) {
        auto indexes = _lvdunmossMediaIndexesForMediaType(mediaType, movie);
        // Without alternates, or with none enabled, the index is -1, which takes the tracks of the
        // type together. Otherwise just the enabled alternate is exported.
        int index = indexes && !indexes->empty() ? indexes->front() : -1;
        if (WPStatus status = attach(mediaType, port, index))
            return status;
    }
    for (auto [mediaType, port] :
        {std::pair("clcp", kWPExportPort_ClosedCaption), std::pair("sbtl", kWPExportPort_Subtitle)}) {
        // Unlike sound and picture, captions and subtitles have no fallback to -1: without an
        // enabled alternate, nothing of the kind is attached.
        for (int index : _lvdunmossMediaIndexesForMediaType(mediaType, movie).value_or(std::vector<int> {}))
            if (WPStatus status = attach(mediaType, port, index))
                return status;
    }
    auto texts = movie.tracksOfMediaType("text");
    // The index counts text tracks of every sort, so with a plain text track before the chapter
    // track it is 1. The first chapter track ends the search.
    for (std::size_t index = 0; index < texts.size(); ++index)
        if (texts[index]->attributeForKey(LVTrackIsChapterTrackAttribute).boolValue()) {
            WPExportSourceRef source;
            WPStatus made = movieSource(fourCC("text"), int(index), &source);
            // addSource returns a failed `made` unchanged. A chapter source that can't be made as
            // kWPStatusInvalidSource is thus passed over, while the same status from adding a
            // source that was made is still returned.
            if (WPStatus status = addSource(made, source, kWPExportPort_TextChapter);
                status && made != kWPStatusInvalidSource)
                return status;
            break;
        }
    // Nothing is replaced here, so the formats add up, and metadata set before the movie was
    // attached stays.
    for (const std::string& format : movie.availableMetadataFormats())
        setExportMetadata(movie.metadataForFormat(format), format, false);
    // The movie is at fault, not the destination, and the failure names it and says why.
    if (!_hasAudio && !_hasVideo) {
        const bool isEmpty = movie.duration().timeValue == 0;
        auto fault = ZKError::errorWithStatus(kWPStatusInvalidSource,
            isEmpty ? "The movie is 0 s long: it holds no picture or sound to export."
                    : "The movie has no picture or sound to export.");
        if (movieURL && movieURL->isFileURL()) {
            // The error is rebuilt with the same domain and code, and its details gain the file's
            // path.
            Dictionary details = fault->userInfo();
            details.set(ZKFilePathErrorKey, movieURL->path());
            fault = ZKError::errorWithDomain(fault->domain(), fault->code(), std::move(details));
        }
        // Recorded here because the returned status alone can't carry the text and the path;
        // setMovieSource then hands out this error.
        _sourceFailure = fault;
        return kWPStatusInvalidSource;
    }
    return noErr;
}

void LVMutableExportOptions::setExportMetadata(
    const std::vector<std::shared_ptr<LVMetadataItem>>& items, std::string_view metadataFormat, bool replaceExisting)
{
    // Metadata may come before any source, so it too can make the export. If that fails, the call
    // ends without a report and existing metadata is untouched.
    if (_createExportRefIfNeeded() != noErr)
        return;
    if (replaceExisting) {
        // The export's array and _metadata are emptied together, since exportMetadata() answers
        // from the second.
        WPExportSetMetadataArray(*_exportRef, {});
        _metadata.clear();
    }
    for (const auto& item : items)
        _addMetadataItem(item, metadataFormat);
}

void LVMutableExportOptions::_addMetadataItem(const std::shared_ptr<LVMetadataItem>& item, std::string_view format)
{
    if (!item)
        return;
    Dictionary attributes = item->extraAttributes();
    if (item->locale())
        attributes.set("locale", item->locale()->localeIdentifier());
    // An item is remembered once the export has accepted it, so a refused one doesn't appear in
    // exportMetadata().
    if (WPExportAddMetadataItem(
            *_exportRef, format, item->keySpace().value_or(""), item->key(), item->value(), attributes)
        == noErr)
        _metadata.push_back(item);
}

} // namespace lumavex
