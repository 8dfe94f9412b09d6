// Making a reference movie whole before it is modernized: the flattening service copies it, with
// the media that it refers to, into a private folder of the run's.

#include <lumavex/Export/FlattenerProtocol.h>
#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerReferences.h>
#include <lumavex/Export/ModernizerTrace.h>

#include <lumavex/movie/LVDataReference.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKRunLoop.h>

#include <filesystem>

#include <sys/stat.h>

namespace lumavex {
namespace {

/// Lets a movie that opens in the background finish opening; false when it failed or the run was cancelled.
bool waitUntilLoaded(LVMovie& movie, const std::function<bool()>& isCancelled)
{
    auto hasSettled = [&] { return movie.loadState() != LVMovieLoadStateLoading || isCancelled(); };
    while (!hasSettled())
        ZKRunLoop::currentRunLoop()->runUntil(hasSettled, 0.1);
    return movie.loadState() >= LVMovieLoadStateLoaded && !isCancelled();
}

} // namespace

bool LVMovieModernizer::sourceReferencesAreAllowed(std::shared_ptr<ZKError>* error) const
{
    if (auto refused = vetMediaDataReferences(_sourceURL)) {
        modernizerTracef(kModernizerTraceAlways, "runModernizer", "%s refers to media that may not be read",
            _sourceURL.absoluteString().c_str());
        return failWith(error, refused);
    }
    return true;
}

std::optional<ZKURL> LVMovieModernizer::newTemporaryURLFromNameInURL(const ZKURL& url)
{
    auto temporary = ZKTemporaryDirectory();
    if (!temporary)
        return std::nullopt;
    // Only the user may look in: it will hold a copy of the user's movie.
    std::string folder = (std::filesystem::path(*temporary) / ("Modernizer-" + newUUIDString())).string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || chmod(folder.c_str(), S_IRWXU) != 0) {
        std::filesystem::remove_all(folder, error);
        return std::nullopt;
    }
    _flattenFolder = folder;
    std::string name = std::filesystem::path(url.path()).stem().string();
    return ZKURL::fileURLWithPath(newUniqueLegacyFilePath(name, "mov", folder));
}

void LVMovieModernizer::removeFlattenFolder()
{
    if (_flattenFolder.empty())
        return;
    std::error_code error;
    std::filesystem::remove_all(_flattenFolder, error);
    if (error)
        modernizerTracef(kModernizerTraceAlways, "removeFlattenFolder", "Error %s while trying to remove %s",
            error.message().c_str(), _flattenFolder.c_str());
    _flattenFolder.clear();
}

std::optional<ZKURL> LVMovieModernizer::newFlattenMovie(std::shared_ptr<ZKError>* error)
{
    *error = nullptr;
    auto isCancelled = [progress = _modernizerProgress] { return progress && progress->isCancelled(); };
    // The legacy engine follows references as it opens the movie, so they are judged first.
    if (!sourceReferencesAreAllowed(error))
        return std::nullopt;
    auto movie = LVMovie::movieWithAttributes(
        {{LVMovieDataReferenceAttribute, LVDataReference::dataReferenceWithReferenceToURL(_sourceURL)},
            {LVSecurityPolicyBlockAllWiredActionsAttribute, true}},
        error);
    modernizerTracef(
        kModernizerTraceProgress, "newFlattenMovie", "trying to flatten movie %s", _sourceURL.absoluteString().c_str());
    if (movie && !waitUntilLoaded(*movie, isCancelled)) {
        *error = isCancelled() ? nullptr : movie->loadStateError();
        movie = nullptr;
    }
    if (!movie) {
        modernizerTrace(kModernizerTraceAlways, "newFlattenMovie", "Could not open movie");
        return std::nullopt;
    }

    std::optional<ZKURL> destination = newTemporaryURLFromNameInURL(_sourceURL);
    if (!destination)
        *error = ZKError::errorWithErrno(errno, "The folder for the flattened movie can't be made.");
    else if (!movie->allMediaDataReferencesReferenceAllowedFileSystemEntities())
        *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource);
    else {
        modernizerTracef(kModernizerTraceProgress, "newFlattenMovie", "Calling the remote Konvey proxy %s",
            std::string(ModernizerKonveyProtocol::serviceName).c_str());
        auto outcome = ModernizerKonveyProtocol::flattenMovieAtURL(
            ModernizerKonveyProtocol::serviceName, _sourceURL, *destination, isCancelled);
        if (outcome.hasReplied) {
            modernizerTracef(kModernizerTraceProgress, "newFlattenMovie", "Result error was: %s",
                outcome.error ? outcome.error->description().c_str() : "(null)");
            *error = outcome.error && outcome.error->status() == ModernizerKonveyProtocol::referenceRefused
                ? LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource)
                : outcome.error;
        }
        if (outcome.wasInterrupted) {
            modernizerTrace(kModernizerTraceAlways, "newFlattenMovie", "Received interrupt from ModernizerKonvey");
            modernizerTrace(
                kModernizerTraceAlways, "newFlattenMovie", "Interruption Handler was called for some reason");
            destination.reset();
        } else if (!outcome.hasReplied)
            destination.reset();
    }
    movie = nullptr;

    std::error_code ignored;
    if (!*error && destination && std::filesystem::is_regular_file(destination->path(), ignored))
        return destination;
    // Nothing of the user's movie stays behind once the flattening has failed.
    removeFlattenFolder();
    return std::nullopt;
}

} // namespace lumavex
