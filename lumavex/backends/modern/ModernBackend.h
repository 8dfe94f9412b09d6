#pragma once

#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SecurityPolicy.h>

namespace lumavex {

// What validation adds to a movie's open attributes.
inline constexpr std::string_view LVMovie_OxilMediaContainsStreamingSourceAttribute
    = "LVMovie_OxilMediaContainsStreamingSourceAttribute";
inline constexpr std::string_view LVMovie_OxilMediaContainsProtectedMediaAttribute
    = "LVMovie_OxilMediaContainsProtectedMediaAttribute";
/// A URL that goes before the movie's other sources.
inline constexpr std::string_view LVMovie_OxilMediaResolvedURLAttribute = "LVMovie_OxilMediaResolvedURLAttribute";
/// A `ValidatedMovie`, so that a movie that validation has read is not read a second time.
inline constexpr std::string_view LVMovie_OxilMediaValidatedMovieAttribute = "LVMovie_OxilMediaValidatedMovieAttribute";

/// A movie as validation opened it.
struct ValidatedMovie final : ZKObject {
    ValidatedMovie(ZKURL url, std::shared_ptr<const OpenedMovie> movie)
        : url(std::move(url))
        , movie(std::move(movie))
    {
    }

    const ZKURL url;
    const std::shared_ptr<const OpenedMovie> movie;
};

/// The Oxil engine's entry among the backends. It takes the movies whose types "Vantrel.plist" lists
/// and whose codecs are modern.
class ModernBackend final : public ModernMovieBackend {
public:
    /// In a mask of file types.
    static constexpr std::uint32_t allowsProtectedMedia = 0x200;

    [[nodiscard]] std::string_view name() const override { return "LVMovie_OxilMedia"; }
    [[nodiscard]] Helper initWithAttributes(
        const Dictionary& attributes, Parent parent, std::shared_ptr<ZKError>* error) override;
    [[nodiscard]] std::shared_ptr<LVTrackHelper> trackHelper(
        std::int32_t trackID, Parent movie, std::shared_ptr<ZKError>* error) override;

    /// Sets the error only for a location that can't be asked about, not for a movie that is refused.
    [[nodiscard]] std::optional<Dictionary> validationAttributes(const MovieLocation& location, std::uint32_t fileTypes,
        const Dictionary& attributes, std::shared_ptr<ZKError>* error) override;
    [[nodiscard]] std::vector<std::string> movieFileTypes(std::uint32_t options) override;
    [[nodiscard]] std::vector<std::string> movieMIMETypesWithOptions(std::uint32_t options) override;
    [[nodiscard]] std::optional<std::vector<std::string>> sitesInDownloadCache() override;
    void clearDownloadCacheForSite(std::string_view site) override;
    void clearDownloadCache() override;

    /// Nothing for a reference that is neither to a URL nor to a file.
    [[nodiscard]] static std::optional<ZKURL> URLOfDataReference(const LVDataReference& reference);
};

} // namespace lumavex
