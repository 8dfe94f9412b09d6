/*
 * Opens, creates, copies and archives movies by asking the engine backends for a media helper and
 * placing it in a movie object. Opens by file, URL, data or pasteboard are narrowed to a data
 * reference made by the legacy backend, then to an attribute dictionary, and end in
 * initWithAttributes, which picks a backend or a background loader. New, writable and extracted
 * movies skip the attributes and take their helper straight from the legacy backend. Nearly all of
 * these paths end in adopt, which may hand back a different movie from the one it was called on,
 * so callers must use the returned pointer.
 */
#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovie_AsyncLoadHelper.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/ui/ZKPasteboard.h>

#include <filesystem>

namespace lumavex {
namespace {

// Written into each archive by encodeWithCoder and compared in initWithCoder, which returns null
// for any other number. Raising it therefore shuts out archives written before.
constexpr int classVersion = 1;
constexpr std::string_view archiveKey = "kCoderMovie";

// The Failure result serves both kinds of caller here: it becomes a null movie in the openers and
// false in the canInitWith functions.
Failure failWithStatus(std::shared_ptr<ZKError>* error, Errstat status)
{
    return failWith(error, LVErrorFromErrstat(status));
}

/// Goes on with the data reference that `make` makes from a valid argument. Without one, the open fails with why the
/// server couldn't be asked for it, such as its death, or else as a reference that isn't valid.
template <class Open, class Make>
std::shared_ptr<LVMovie> openReference(Open open, Make make, std::shared_ptr<ZKError>* error)
{
    // Kept apart from the caller's error, which may be null, so that a reason given by the backend
    // can still be noticed.
    std::shared_ptr<ZKError> failure;
    auto legacy = MovieBackends::legacy();
    // With no legacy backend the reference is null and no failure is set, so the open ends with
    // errInvalidDataReference.
    if (auto reference = legacy ? make(*legacy, &failure) : nullptr)
        return open(reference, error);
    return failure ? failWith(error, failure) : failWithStatus(error, errInvalidDataReference);
}

/// The caller's attributes with what the backends need to know of the open itself.
Dictionary workingAttributes(Dictionary attributes)
{
    bool requiresAsync = attributes[LVMovieOpenAsyncRequiredAttribute].boolValue();
    // Only an explicit false contradicts the requirement; a missing LVMovieOpenAsyncOKAttribute is
    // accepted. The contradiction is thrown, not returned through an error pointer.
    if (requiresAsync && attributes.contains(LVMovieOpenAsyncOKAttribute)
        && !attributes[LVMovieOpenAsyncOKAttribute].boolValue())
        throw ZKException(ZKInvalidArgumentException, "Cannot require asynchronous open if it is not allowed.");
    // The new values are worked out before the merge, so they read what the caller passed. A
    // required asynchronous open counts only on the main thread: asked for on a worker thread it
    // gives (true && false), so false unless the debug setting forces it.
    attributes.merge({
        {LVMovieInitializingThreadRunLoopAttribute, ZKRunLoop::currentRunLoop()},
        {LVMovieInitializingThreadAttribute, ZKThread::currentThread()},
        {LVMovieOpenForPlaybackAttribute,
            attributes[LVMovieOpenForPlaybackAttribute].boolValue()
                || LVDebugSettingIsOn("LVMovieForceOpenForPlayback")},
        {LVMovieOpenAsyncRequiredAttribute,
            (requiresAsync && ZKThread::isMainThread()) || LVDebugSettingIsOn("LVMovieForceOpenAsyncRequired")},
    });
    return attributes;
}

// Chooses engines from the option bits, modern before legacy. The legacy engine is left out only
// for a modern-only request, and the modern one joins it only when an LVIncludeBothEngines bit is
// set. A value equal to LVIncludeAllTypes is never read as modern-only, whatever bits it holds.
std::vector<std::shared_ptr<MovieBackend>> backendsFor(std::uint32_t options)
{
    bool isOnlyModern = options != LVIncludeAllTypes && (options & LVIncludeOnlyModernEngine);
    std::vector<std::shared_ptr<MovieBackend>> backends;
    if (isOnlyModern || (options & LVIncludeBothEngines))
        backends.push_back(MovieBackends::modern());
    if (!isOnlyModern)
        backends.push_back(MovieBackends::legacy());
    // An engine that isn't available arrives as null. Callers dereference each entry without a
    // test, so nulls must go here.
    std::erase(backends, nullptr);
    return backends;
}

// Stops at the first engine that accepts the location. With no engine available the answer is
// false.
bool canInitWith(const MovieLocation& location, std::uint32_t fileTypes)
{
    return std::ranges::any_of(
        backendsFor(fileTypes), [&](const auto& backend) { return backend->canInitWith(location, fileTypes); });
}

std::vector<std::string> typesOfBackends(
    std::vector<std::string> (MovieBackend::*list)(std::uint32_t), std::uint32_t options)
{
    // The set drops types that both engines list and sorts the result: {"mov", "mp4"} and {"mov",
    // "avi"} give {"avi", "mov", "mp4"}.
    std::set<std::string> types;
    for (const auto& backend : backendsFor(options))
        std::ranges::copy((*backend.*list)(options), std::inserter(types, types.end()));
    return {types.begin(), types.end()};
}

// Further files are ignored. An empty list gives an empty path, which movieWithFile and
// canInitWithFile both turn down as an invalid argument.
std::string firstFileOn(const ZKPasteboard& pasteboard)
{
    Value paths = pasteboard.propertyListForType(ZKFilenamesPboardType);
    return paths.arrayValue().empty() ? "" : paths.arrayValue().front().stringValue();
}

} // namespace

// The movie is owned by a shared_ptr from the start because the initializers hand shared(this) to
// backends and callers.
std::shared_ptr<LVMovie> LVMovie::blank() { return std::shared_ptr<LVMovie>(new LVMovie); }

std::shared_ptr<LVMovie> LVMovie::initWithAttributes(const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    failWith(error, nullptr);
    // A movie that already has a helper is returned as it stands, without looking at the new
    // attributes.
    if (_mediaHelper)
        return shared(this);
    // Must come before the loop, which checks each attribute against this restriction. The loop
    // sees the caller's own dictionary, before the internal attributes are added.
    setRestrictedToPlaybackAPI(attributes[LVMovieOpenForPlaybackAttribute].boolValue());
    for (const auto& entry : attributes)
        AttributeTable::ofMovies().check(AttributeTable::Access::Initialize, entry.first, restrictedToPlaybackAPI());

    Dictionary working = workingAttributes(attributes);
    MovieBackendChoice choice = mediaHelperClassForAttributes(working);
    working.merge(choice.additionalAttributes);
    if (choice.loadsInBackground) {
        auto loader = std::make_shared<LVMovie_AsyncLoadHelper>(working, shared(this));
        // The loader itself stands in as the media helper, and is installed before loading starts.
        // The movie is then returned without waiting for a result to report in error.
        setMediaHelper(loader);
        loader->startLoading();
        return shared(this);
    }

    // The error slot in choice may already hold a reason from the selection, and the backend can
    // write its own there. If both leave it empty, errUnresolvedReference is reported.
    auto helper = choice.backend ? choice.backend->initWithAttributes(working, shared(this), &choice.error) : nullptr;
    if (!helper)
        return failWith(error, choice.error ? choice.error : LVErrorFromErrstat(errUnresolvedReference));

    auto movie = adopt(helper, error);
    // Set on the movie that adopt returned, since that may not be this one.
    movie->setDelegate(attributes[LVMovieDelegateAttribute].object<LVMovieDelegate>());
    return movie;
}

std::shared_ptr<LVMovie> LVMovie::adopt(
    const std::shared_ptr<LVMovieMediaHelper>& helper, std::shared_ptr<ZKError>* error)
{
    failWith(error, nullptr);
    if (!helper)
        return failWithStatus(error, errInvalidArgument);
    // A helper that already serves another movie keeps it: that movie is returned and this one
    // stays without a helper.
    if (auto served = helper->lvMovie(); served && served.get() != this)
        return served;
    setMediaHelper(helper);
    // Selects the track of the first subtitle group. Without subtitles the selection is left
    // alone.
    if (auto subtitles = alternatesForMediaType(LVMediaTypeSubtitle); !subtitles.empty())
        selectAlternateGroupTrack(subtitles.front()[LVAlternates_LVTrack].object<LVTrack>());
    return shared(this);
}

std::shared_ptr<LVMovie> LVMovie::initWithMediaHelper(
    const std::shared_ptr<LVMovieMediaHelper>& helper, std::shared_ptr<ZKError>* error)
{
    return blank()->adopt(helper, error);
}

std::shared_ptr<LVMovie> LVMovie::movieWithAttributes(const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    return blank()->initWithAttributes(attributes, error);
}

std::shared_ptr<LVMovie> LVMovie::movieWithDataReference(
    const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error)
{
    // Rejected here so that a null reference never gets into the attributes.
    if (!reference)
        return failWithStatus(error, errInvalidArgument);
    return movieWithAttributes({{LVMovieDataReferenceAttribute, reference}}, error);
}

// Even a plain file open needs the legacy backend, since that is what turns the path into a data
// reference.
std::shared_ptr<LVMovie> LVMovie::movieWithFile(const std::string& path, std::shared_ptr<ZKError>* error)
{
    if (path.empty())
        return failWithStatus(error, errInvalidArgument);
    return openReference(
        movieWithDataReference,
        [&](LegacyMovieBackend& legacy, auto* failure) { return legacy.dataReferenceToFile(path, failure); }, error);
}

std::shared_ptr<LVMovie> LVMovie::movieWithURL(const ZKURL& url, std::shared_ptr<ZKError>* error)
{
    if (url == ZKURL())
        return failWithStatus(error, errInvalidArgument);
    return openReference(
        movieWithDataReference,
        [&](LegacyMovieBackend& legacy, auto* failure) { return legacy.dataReferenceToURL(url, failure); }, error);
}

std::shared_ptr<LVMovie> LVMovie::movieWithData(const Data& data, std::shared_ptr<ZKError>* error)
{
    if (data.empty())
        return failWithStatus(error, errInvalidArgument);
    return openReference(
        movieWithDataReference,
        [&](LegacyMovieBackend& legacy, auto* failure) { return legacy.dataReferenceToData(data, {}, {}, failure); },
        error);
}

// The first kind of content found decides: movie data, then file names, then a URL. If the chosen
// one fails to open, the others aren't tried. A pasteboard with none of them ends in movieWithURL
// with an empty URL, hence errInvalidArgument.
std::shared_ptr<LVMovie> LVMovie::movieWithPasteboard(const ZKPasteboard& pasteboard, std::shared_ptr<ZKError>* error)
{
    if (auto type = pasteboard.availableTypeFromArray(movieUnfilteredPasteboardTypes()))
        return movieWithData(pasteboard.dataForType(*type), error);
    if (pasteboard.offers(ZKFilenamesPboardType))
        return movieWithFile(firstFileOn(pasteboard), error);
    return movieWithURL(pasteboard.URL().value_or(ZKURL()), error);
}

std::shared_ptr<LVMovie> LVMovie::movieNamed(std::string_view name, std::shared_ptr<ZKError>* error)
{
    // An empty name gives null with no error, unlike a resource that isn't found, which becomes an
    // empty path and so errInvalidArgument.
    if (name.empty())
        return failWith(error, nullptr);
    // "intro" is looked up with type "mov", while "intro.mp4" is looked up as written. Any dot
    // suffix counts, so "intro.v2" gets no "mov" either.
    bool hasExtension = std::filesystem::path(name).has_extension();
    return movieWithFile(ZKBundle::mainBundle().pathForResource(name, hasExtension ? "" : "mov").value_or(""), error);
}

// Tries file name, URL and data reference in that order. A URL settles the matter: one that isn't
// a file URL gives no path even if a data reference is present too.
std::optional<std::string> LVMovie::pathForAttributes(const Dictionary& attributes)
{
    if (auto path = attributes[LVMovieFileNameAttribute].as<std::string>())
        return path;
    if (auto url = attributes[LVMovieURLAttribute].as<ZKURL>())
        return url->isFileURL() ? std::optional(url->path()) : std::nullopt;
    auto reference = attributes[LVMovieDataReferenceAttribute].object<LVDataReference>();
    return reference ? reference->referenceFile() : std::nullopt;
}

// New movies

std::shared_ptr<LVMovie> LVMovie::movie(std::shared_ptr<ZKError>* error)
{
    // Made before the helper because the backend needs the movie that the helper will belong to.
    auto movie = blank();
    auto legacy = MovieBackends::legacy();
    // The server's reason, such as its death, is kept; only a failure without one is taken for a lack of memory.
    std::shared_ptr<ZKError> failure;
    auto helper = legacy ? legacy->initEmpty(movie, &failure) : nullptr;
    if (!helper)
        return failure ? failWith(error, failure) : failWithStatus(error, errOutOfMemory);
    return movie->adopt(helper, error);
}

// A null proxy or a missing legacy backend gives null, with no error to tell them apart.
std::shared_ptr<LVMovie> LVMovie::movieWithProxy(LVProxy proxy)
{
    auto legacy = MovieBackends::legacy();
    return proxy && legacy ? legacy->movieWithProxy(proxy) : nullptr;
}

std::shared_ptr<LVMovie> LVMovie::initToWritableDataReference(
    const std::shared_ptr<LVDataReference>& reference, std::shared_ptr<ZKError>* error)
{
    auto legacy = MovieBackends::legacy();
    if (!reference || !legacy)
        return failWithStatus(error, errInvalidArgument);
    // Cleared first, so that after a null helper the error holds only what the backend put there.
    failWith(error, nullptr);
    auto movie = blank();
    auto helper = legacy->initToDataReference(*reference, movie, error);
    return helper ? movie->adopt(helper, error) : nullptr;
}

std::shared_ptr<LVMovie> LVMovie::initToWritableFile(const std::string& path, std::shared_ptr<ZKError>* error)
{
    if (path.empty())
        return failWithStatus(error, errInvalidArgument);
    // Only absolute paths are checked, and only for their folder: "/a/b/new.mov" needs "/a/b" to
    // be a directory, while the file itself may be missing. The error_code overload keeps a failed
    // lookup from throwing; it counts as not a directory.
    if (std::error_code ignored;
        path.starts_with('/') && !is_directory(std::filesystem::path(path).parent_path(), ignored))
        return failWithStatus(error, errFileNotFound);
    return openReference(
        initToWritableDataReference,
        [&](LegacyMovieBackend& legacy, auto* failure) { return legacy.dataReferenceToFile(path, failure); }, error);
}

// Empty data is let through here, whereas movieWithData refuses it.
std::shared_ptr<LVMovie> LVMovie::initToWritableData(const Data& data, std::shared_ptr<ZKError>* error)
{
    return openReference(
        initToWritableDataReference,
        [&](LegacyMovieBackend& legacy, auto* failure) { return legacy.dataReferenceToData(data, {}, {}, failure); },
        error);
}

std::shared_ptr<LVMovie> LVMovie::initWithMovie(
    const std::shared_ptr<LVMovie>& source, LVTimeRange range, std::shared_ptr<ZKError>* error)
{
    if (!source)
        return failWithStatus(error, errInvalidArgument);
    // A source opened for playback only is treated as misuse and throws, while a null source is an
    // ordinary error.
    if (source->restrictedToPlaybackAPI()) {
        throw ZKException(LVDisallowedForInitializationPurposeException,
            formatString("Tried to use LVMovie method %@, which is not allowed when the movie specified by the movie "
                         "parameter has LVMovieOpenForPlaybackAttribute set to YES.",
                "initWithMovie:timeRange:error:"));
    }
    return blank()->adoptRangeOf(*source, range, error);
}

std::shared_ptr<LVMovie> LVMovie::movieWithTimeRange(LVTimeRange range, std::shared_ptr<ZKError>* error)
{
    // Called for its effect alone; the result is dropped. The name passed matches the form the
    // caller used, with or without an error pointer.
    unrestrictedHelper(error ? "movieWithTimeRange:error:" : "movieWithTimeRange:");
    return blankOfSameClass()->adoptRangeOf(*this, range, error);
}

// Call it on a fresh movie: this becomes the parent of the new helper, and source is only where
// the range comes from. Extraction needs the legacy backend, and without one fails with
// errUnsupported.
std::shared_ptr<LVMovie> LVMovie::adoptRangeOf(LVMovie& source, LVTimeRange range, std::shared_ptr<ZKError>* error)
{
    auto legacy = MovieBackends::legacy();
    if (!legacy)
        return failWithStatus(error, errUnsupported);
    failWith(error, nullptr);
    auto helper = legacy->initWithMovie(source, range, shared(this), error);
    return helper ? adopt(helper, error) : nullptr;
}

// Copies and archives

std::shared_ptr<LVMovie> LVMovie::copy() const
{
    return blankOfSameClass()->adopt(helper().copyForParent(nullptr), nullptr);
}
// Goes through blank(), so the result is a plain LVMovie, while copy() starts from
// blankOfSameClass().
std::shared_ptr<LVMovie> LVMovie::copyDeep() const { return initWithMediaHelper(helper().deepCopyForParent(nullptr)); }

void LVMovie::encodeWithCoder(ZKCoder& coder) const
{
    coder.setVersionForClassName("LVMovie", classVersion);
    coder.encode(movieFormatRepresentation(), archiveKey);
}

std::shared_ptr<LVMovie> LVMovie::initWithCoder(ZKDecoder& coder)
{
    if (coder.versionForClassName("LVMovie") != classVersion)
        return nullptr;
    // Empty or unusable data gives null here and falls through to the placeholder below.
    if (auto opened = movieWithData(coder.decode(archiveKey).dataValue()))
        return opened;
    // Apart from a version mismatch, decoding never returns null: the caller gets an empty movie
    // marked as failed, or a blank one if the backend can't make an empty movie.
    auto empty = movie();
    if (!empty)
        empty = blank();
    empty->_setLoadState(LVMovieLoadStateError, errUnresolvedReference);
    return empty;
}

// What can be opened

bool LVMovie::canInitWithFile(const std::string& path, std::uint32_t fileTypes, std::shared_ptr<ZKError>* error)
{
    // The error is set only for an empty path. When no engine accepts the file, the result is
    // false and the error is left untouched.
    return path.empty() ? failWithStatus(error, errInvalidArgument) : canInitWith(path, fileTypes);
}

bool LVMovie::canInitWithURL(const ZKURL& url, std::uint32_t fileTypes, std::shared_ptr<ZKError>* error)
{
    return url == ZKURL() ? failWithStatus(error, errInvalidArgument) : canInitWith(url, fileTypes);
}

bool LVMovie::canInitWithDataReference(
    const std::shared_ptr<LVDataReference>& reference, std::uint32_t fileTypes, std::shared_ptr<ZKError>* error)
{
    return reference ? canInitWith(reference, fileTypes) : failWithStatus(error, errInvalidArgument);
}

bool LVMovie::canInitWithPasteboard(const ZKPasteboard& pasteboard)
{
    return pasteboard.availableTypeFromArray(movieUnfilteredPasteboardTypes())
        || canInitWithFile(firstFileOn(pasteboard));
}

std::vector<std::string> LVMovie::movieFileTypes(std::uint32_t options)
{
    return typesOfBackends(&MovieBackend::movieFileTypes, options);
}
std::vector<std::string> LVMovie::movieTypesWithOptions(std::uint32_t options)
{
    return typesOfBackends(&MovieBackend::movieTypesWithOptions, options);
}

// Asks the modern engine alone; without it the list is empty.
std::vector<std::string> LVMovie::movieMIMETypesWithOptions(std::uint32_t options)
{
    auto modern = MovieBackends::modern();
    return modern ? modern->movieMIMETypesWithOptions(options) : std::vector<std::string> {};
}

const std::vector<std::string>& LVMovie::movieUnfilteredFileTypes()
{
    // The single quotes around MooV are part of the string.
    static const std::vector<std::string> types {"mov", "MOV", "'MooV'"};
    return types;
}

// Shared by canInitWithPasteboard and movieWithPasteboard, so both look for the same movie data
// types.
const std::vector<std::string>& LVMovie::movieUnfilteredPasteboardTypes()
{
    static const std::vector<std::string> types {
        std::string(LVMoviePasteboardType), std::string(LVTervinMoviePasteboardType)};
    return types;
}

void LVMovie::addTypesToArray(std::vector<std::string>& types, Tetrakind componentType, bool usesExtension,
    bool usesNewFileImporters, bool usesAggressiveImporters)
{
    // Without a legacy backend the caller's array is left as it was.
    if (auto legacy = MovieBackends::legacy())
        legacy->addTypesToArray(types, componentType, usesExtension, usesNewFileImporters, usesAggressiveImporters);
}

} // namespace lumavex
