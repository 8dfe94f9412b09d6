/*
 * Keeps the process's list of movie backends behind one mutex, and decides from a movie's open
 * attributes which of them opens it. Lookups copy a shared pointer out under the lock, so the
 * backend found is then used without it. The decision tries background loading, a backend given by
 * name, the modern engine and last the legacy one.
 */
#include <lumavex/movie/MovieBackends.h>

#include <lumavex/core/LVError.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/TypeIdentifiers.h>
#include <lumavex/platform/base/ZKThread.h>

#include <set>

namespace lumavex {
namespace {

struct Registry {
    // Not recursive: `latest` calls a backend's `name()` while holding it, so `name()` must not
    // come back to the registry.
    std::mutex mutex;
    std::vector<std::shared_ptr<MovieBackend>> backends = MovieBackends::builtIn();
};

Registry& registry()
{
    // Never destroyed, so a subscription that ends during process exit still finds the mutex and
    // the list.
    static auto& registry = *new Registry;
    return registry;
}

template <class Backend>
std::shared_ptr<Backend> latest(std::optional<std::string_view> name = std::nullopt)
{
    std::scoped_lock lock(registry().mutex);
    for (const auto& backend : registry().backends) {
        if (auto found = std::dynamic_pointer_cast<Backend>(backend); found && (!name || *name == found->name()))
            return found;
    }
    return nullptr;
}

// The first kind present wins: URL, then path, then data reference. A path leaves here as a file
// URL.
std::optional<MovieLocation> locationIn(const Dictionary& attributes)
{
    if (auto url = attributes[LVMovieURLAttribute].as<ZKURL>())
        return *url;
    if (auto path = attributes[LVMovieFileNameAttribute].as<std::string>())
        return ZKURL::fileURLWithPath(*path);
    if (auto reference = attributes[LVMovieDataReferenceAttribute].object<LVDataReference>())
        return reference;
    return std::nullopt;
}

// A required background load wins over the rest. Otherwise, for playback on the main run loop, a
// missing `LVMovieOpenAsyncOKAttribute` counts as consent, and only a false one prevents it.
bool loadsInBackground(const Dictionary& attributes)
{
    auto given = attributes[LVMovieInitializingThreadRunLoopAttribute].object<ZKRunLoop>();
    bool isOnMainLoop = (given ? given : ZKRunLoop::currentRunLoop()) == ZKRunLoop::mainRunLoop();
    const Value& isAllowed = attributes[LVMovieOpenAsyncOKAttribute];
    return attributes[LVMovieOpenAsyncRequiredAttribute].boolValue()
        || (attributes[LVMovieOpenForPlaybackAttribute].boolValue() && isOnMainLoop
            && (isAllowed.isNil() || isAllowed.boolValue()));
}

bool isAboutTheFile(Errstat status) { return status == errDamagedMovie || status == errOutOfMemory; }

} // namespace

std::vector<std::string> MovieBackend::movieTypesWithOptions(std::uint32_t options)
{
    // The set sorts the identifiers and drops repeats, as when two file types share one.
    std::set<std::string> identifiers;
    for (const auto& fileType : movieFileTypes(options)) {
        auto identifier = typeIdentifierForFileType(fileType);
        if ((options & LVIncludeDynamicTypes) || !identifier.starts_with(dynamicTypePrefix))
            identifiers.insert(identifier);
    }
    return {identifiers.begin(), identifiers.end()};
}

std::shared_ptr<ModernMovieBackend> MovieBackends::modern() { return latest<ModernMovieBackend>(); }
std::shared_ptr<LegacyMovieBackend> MovieBackends::legacy() { return latest<LegacyMovieBackend>(); }
std::shared_ptr<MovieBackend> MovieBackends::named(std::string_view name) { return latest<MovieBackend>(name); }

Subscription MovieBackends::install(const std::shared_ptr<MovieBackend>& backend)
{
    std::scoped_lock lock(registry().mutex);
    // In front, because `latest` takes the first match.
    registry().backends.insert(registry().backends.begin(), backend);
    return Subscription([backend] {
        std::scoped_lock lock(registry().mutex);
        // Compares pointers, so every entry for this backend goes, even if it was installed twice.
        std::erase(registry().backends, backend);
    });
}

MovieBackendChoice mediaHelperClassForAttributes(const Dictionary& attributes)
{
    // Comes first, so a background load returns with no backend chosen, even when the attributes
    // name one.
    if (loadsInBackground(attributes))
        return {.loadsInBackground = true};
    if (auto named = MovieBackends::named(attributes[LVMovieMediaHelperClassNameAttribute].stringValue()))
        return {named};

    std::shared_ptr<ZKError> refusal;
    auto modern = MovieBackends::modern();
    auto location = locationIn(attributes);
    if (modern && location && attributes[LVMovieOpenForPlaybackAttribute].boolValue()) {
        std::uint32_t fileTypes = LVIncludeOnlyModernEngine;
        if (attributes[LVMovieAllowDRMContentAttribute].boolValue())
            fileTypes |= LVIncludeProtectedMedia;
        if (auto validated = modern->validationAttributes(*location, fileTypes, attributes, &refusal);
            validated && !refusal)
            return {.backend = modern, .additionalAttributes = *validated};
        // The other engine reads files with the same reader, so a file that is damaged or too large
        // for the one is so for the other: trying again would only cost as much once more.
        if (refusal && isAboutTheFile(refusal->status()))
            return {.error = refusal};
    }
    // Also reached when the modern engine refused for a reason that isn't about the file; that
    // refusal is reported only if there is no legacy engine.
    if (auto legacy = MovieBackends::legacy())
        return {.backend = legacy, .additionalAttributes = {{LVMovieMediaHelperClassNameAttribute, legacy->name()}}};
    return {.error = refusal ? refusal : LVErrorFromErrstat(errUnsupported)};
}

} // namespace lumavex
