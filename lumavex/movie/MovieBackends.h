#pragma once

#include <lumavex/movie/MovieTypes.h>

#include <variant>

namespace lumavex {

class LVMovieMediaHelper;
class LVTrackHelper;

/// Posted without a sender, on the thread that caused it, each time LumavexServer has been started.
inline constexpr std::string_view LumavexServerDidStartNotification = "LumavexServerDidStartNotification";

/// A path, a URL or a data reference.
using MovieLocation = std::variant<std::string, ZKURL, std::shared_ptr<LVDataReference>>;

/// An engine as the movie model sees it: what makes its helpers and knows its file types. Any thread
/// may use it.
class MovieBackend {
public:
    using Helper = std::shared_ptr<LVMovieMediaHelper>;
    using Parent = const std::shared_ptr<LVMovie>&;

    virtual ~MovieBackend() = default;

    /// The name of its helper's class, which `LVMovieMediaHelperClassNameAttribute` may give.
    [[nodiscard]] virtual std::string_view name() const = 0;
    [[nodiscard]] virtual Helper initWithAttributes(
        const Dictionary& attributes, Parent parent, std::shared_ptr<ZKError>* error)
        = 0;

    /// Whether its helper is to be made on the main thread, because it loads in the background by itself.
    [[nodiscard]] virtual bool implementsCustomAsyncLoadingForAttributes(const Dictionary&) { return false; }
    virtual void registerCurrentThreadWithMediaStack() { }
    virtual void unregisterCurrentThreadWithMediaStack() { }

    [[nodiscard]] virtual bool canInitWith(const MovieLocation&, std::uint32_t /*fileTypes*/) { return false; }
    /// File name extensions, and four-character file types in single quotes.
    [[nodiscard]] virtual std::vector<std::string> movieFileTypes(std::uint32_t /*options*/) { return {}; }
    /// The type identifiers of `movieFileTypes`.
    [[nodiscard]] std::vector<std::string> movieTypesWithOptions(std::uint32_t options);

    /// The sites whose downloads its cache keeps: a host's name, or its address in square brackets.
    /// Nothing when it can't tell.
    [[nodiscard]] virtual std::optional<std::vector<std::string>> sitesInDownloadCache() { return std::nullopt; }
    virtual void clearDownloadCacheForSite(std::string_view /*site*/) { }
    virtual void clearDownloadCache() { }
};

/// The engine that plays movies in this process, and never edits them.
class ModernMovieBackend : public MovieBackend {
public:
    /// What to add to the open attributes; nothing when this engine doesn't take the movie.
    [[nodiscard]] virtual std::optional<Dictionary> validationAttributes(const MovieLocation& location,
        std::uint32_t fileTypes, const Dictionary& attributes, std::shared_ptr<ZKError>* error)
        = 0;
    [[nodiscard]] virtual std::vector<std::string> movieMIMETypesWithOptions(std::uint32_t options) = 0;
    /// While a track's helper lives, asking again gives the same one.
    [[nodiscard]] virtual std::shared_ptr<LVTrackHelper> trackHelper(
        std::int32_t trackID, Parent movie, std::shared_ptr<ZKError>* error)
        = 0;

    [[nodiscard]] bool canInitWith(const MovieLocation& location, std::uint32_t fileTypes) override
    {
        return validationAttributes(location, fileTypes, {}, nullptr).has_value();
    }
};

/// The engine in LumavexServer, which takes every movie that the modern one doesn't.
class LegacyMovieBackend : public MovieBackend {
public:
    enum class Setting { IdleTimer, FrequentTimer, Idling, IdlingForOtherMovies };

    struct DisabledComponent {
        ComponentDescription component;
        /// Both 0 for all versions.
        std::uint32_t firstVersion = 0;
        std::uint32_t lastVersion = 0;
    };

    [[nodiscard]] virtual Helper initEmpty(Parent parent, std::shared_ptr<ZKError>* error) = 0;
    [[nodiscard]] virtual Helper initWithMovie(
        LVMovie& source, LVTimeRange range, Parent parent, std::shared_ptr<ZKError>* error)
        = 0;
    [[nodiscard]] virtual Helper initToDataReference(
        LVDataReference& reference, Parent parent, std::shared_ptr<ZKError>* error)
        = 0;
    /// These two give the object that already stands for the proxy, if one does.
    [[nodiscard]] virtual std::shared_ptr<LVMovie> movieWithProxy(LVProxy proxy) = 0;
    [[nodiscard]] virtual std::shared_ptr<LVTrack> trackWithProxy(LVProxy proxy) = 0;

    /// These three say in `error` why they made none when the server couldn't be asked, as when it has died.
    [[nodiscard]] virtual std::shared_ptr<LVDataReference> dataReferenceToFile(
        const std::string& path, std::shared_ptr<ZKError>* error)
        = 0;
    [[nodiscard]] virtual std::shared_ptr<LVDataReference> dataReferenceToURL(
        const ZKURL& url, std::shared_ptr<ZKError>* error)
        = 0;
    [[nodiscard]] virtual std::shared_ptr<LVDataReference> dataReferenceToData(
        const Data& data, std::string_view name, std::string_view MIMEType, std::shared_ptr<ZKError>* error)
        = 0;

    [[nodiscard]] virtual std::shared_ptr<LVDataReference> dataReferenceOfType(
        const Data& contents, std::string_view type)
        = 0;
    [[nodiscard]] virtual std::shared_ptr<LVDataReference> dataReferenceWithHandle(
        const Data& /*handle*/, std::string_view /*type*/)
    {
        return nullptr;
    }

    virtual void addTypesToArray(std::vector<std::string>& types, Tetrakind componentType, bool usesExtension,
        bool usesNewFileImporters, bool usesAggressiveImporters)
        = 0;
    [[nodiscard]] virtual bool setting(Setting setting) = 0;
    virtual void setSetting(Setting setting, bool isOn) = 0;
    [[nodiscard]] virtual bool isServerRunning() = 0;
    virtual void disableComponents(const std::vector<DisabledComponent>& components) = 0;
};

/// The backends that there are. Of two that fit a question, the one installed later answers.
namespace MovieBackends {

[[nodiscard]] std::shared_ptr<ModernMovieBackend> modern();
[[nodiscard]] std::shared_ptr<LegacyMovieBackend> legacy();
[[nodiscard]] std::shared_ptr<MovieBackend> named(std::string_view name);
Subscription install(const std::shared_ptr<MovieBackend>& backend);

/// Those that the registry starts with. The layer above the backends defines this.
[[nodiscard]] std::vector<std::shared_ptr<MovieBackend>> builtIn();

} // namespace MovieBackends

struct MovieBackendChoice {
    /// Null when the movie is to be loaded in the background, or when there is an error.
    std::shared_ptr<MovieBackend> backend;
    bool loadsInBackground = false;
    Dictionary additionalAttributes;
    std::shared_ptr<ZKError> error;
};

/// Which engine opens a movie with these attributes. It may read the start of the movie to tell.
[[nodiscard]] MovieBackendChoice mediaHelperClassForAttributes(const Dictionary& attributes);

} // namespace lumavex
