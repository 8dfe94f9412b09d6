/*
 * Decides whether the Oxil engine may open a movie, and hands movies and tracks to their helpers.
 * Validation reduces a location to a URL, has it checked against the security policy and the
 * permitted types, and returns attributes that carry the findings, with the opened movie if there
 * is one, for the movie to be made from them. The permitted types come from one property list,
 * shared by validation and the type queries. Calls about the download cache are passed straight
 * on.
 */
#include <lumavex/backends/modern/ModernBackend.h>

#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/backends/modern/LVTrack_OxilMedia.h>
#include <lumavex/core/LVError.h>
#include <lumavex/movie/DownloadCache.h>
#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/SecurityAttributes.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/oxil/OxilMediaValidator.h>

namespace lumavex {
namespace {

constexpr std::string_view allowedFileTypesKey = "AllowedMovieFileTypes";
constexpr std::string_view allowedMIMETypesKey = "AllowedMovieMIMETypes";

std::optional<std::vector<std::string>> permissibleTypes(std::string_view key)
{
    // Read once, on the first call, and never freed, so that it can still be used while static
    // objects are destroyed at exit. An empty result is kept as well: the message is logged once,
    // and the list isn't read again.
    static const auto& lists = *new Dictionary([] {
        Dictionary read = ZKBundle::libraryBundle().propertyListNamed("Vantrel");
        if (read.empty()) {
            logLine(
                "Cannot find Vantrel.plist file in framework bundle; your installation may be corrupt. Some file types may not be recognized as openable by Lumavex.");
        }
        return read;
    }());
    return lists[key].as<std::vector<std::string>>();
}

std::optional<ZKURL> URLOfLocation(const MovieLocation& location, std::shared_ptr<ZKError>* error)
{
    if (const auto* path = std::get_if<std::string>(&location); path && !path->empty())
        return ZKURL::fileURLWithPath(*path);
    if (const auto* url = std::get_if<ZKURL>(&location); url && *url != ZKURL())
        return *url;
    const auto* reference = std::get_if<std::shared_ptr<LVDataReference>>(&location);
    if (auto url = reference && *reference ? ModernBackend::URLOfDataReference(**reference) : std::nullopt)
        return url;
    // A data reference that gives no URL, even a null one, is unsupported; anything else that ends
    // here, such as an empty path, is an invalid argument.
    return failWith(error, LVErrorFromErrstat(reference ? errUnsupported : errInvalidArgument));
}

} // namespace

std::optional<ZKURL> ModernBackend::URLOfDataReference(const LVDataReference& reference)
{
    auto type = reference.dataRefType();
    if (type == LVDataReferenceTypeURL)
        return reference.referenceURL();
    auto path = type == LVDataReferenceTypeFile ? reference.referenceFile() : std::nullopt;
    return path ? std::optional(ZKURL::fileURLWithPath(*path)) : std::nullopt;
}

MovieBackend::Helper ModernBackend::initWithAttributes(
    const Dictionary& attributes, Parent parent, std::shared_ptr<ZKError>* error)
{
    return LVMovie_OxilMedia::initWithAttributes(attributes, parent, error);
}

std::shared_ptr<LVTrackHelper> ModernBackend::trackHelper(
    std::int32_t trackID, Parent movie, std::shared_ptr<ZKError>* error)
{
    return LVTrack_OxilMedia::initWithTrackID(trackID, movie, error);
}

std::optional<Dictionary> ModernBackend::validationAttributes(const MovieLocation& location, std::uint32_t fileTypes,
    const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    auto url = URLOfLocation(location, error);
    if (!url)
        return std::nullopt;
    // Without a list of permitted types the validator gets an empty one, whereas movieFileTypes()
    // falls back on the engine's own types.
    OxilMediaValidator validator {securityPolicyFromAttributes(attributes),
        permissibleTypes(allowedFileTypesKey).value_or(std::vector<std::string>()),
        permissibleTypes(allowedMIMETypesKey).value_or(std::vector<std::string>())};
    auto verdict = validator.validate(*url);
    // This only records the error; whether the movie is refused depends on the tests that follow.
    if (verdict.openingError)
        failWith(error, verdict.openingError);
    // Protected media needs its bit in the mask: 0x200 lets it through, 0x1FF doesn't. This
    // refusal sets no error of its own.
    if (verdict.status != noErr || (verdict.containsProtectedMedia && !(fileTypes & allowsProtectedMedia)))
        return std::nullopt;
    Dictionary validated {{LVMovie_OxilMediaContainsStreamingSourceAttribute, verdict.containsStreamingSource},
        {LVMovie_OxilMediaContainsProtectedMediaAttribute, verdict.containsProtectedMedia}};
    if (verdict.movie)
        validated.set(LVMovie_OxilMediaValidatedMovieAttribute, std::make_shared<ValidatedMovie>(*url, verdict.movie));
    return validated;
}

std::vector<std::string> ModernBackend::movieFileTypes(std::uint32_t)
{
    return permissibleTypes(allowedFileTypesKey).value_or(OxilCopySetOfFormatReaderSupportedFileExtensions());
}

std::vector<std::string> ModernBackend::movieMIMETypesWithOptions(std::uint32_t)
{
    return permissibleTypes(allowedMIMETypesKey).value_or(OxilCopySetOfFormatReaderSupportedMIMETypes());
}

std::optional<std::vector<std::string>> ModernBackend::sitesInDownloadCache()
{
    // The namespace is needed here and in the two methods below: the bare name would find the
    // method itself, which would then call itself without end.
    return lumavex::sitesInDownloadCache();
}

void ModernBackend::clearDownloadCacheForSite(std::string_view site) { lumavex::clearDownloadCacheForSite(site); }
void ModernBackend::clearDownloadCache() { lumavex::clearDownloadCache(); }

} // namespace lumavex
