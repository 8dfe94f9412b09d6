// Making a reference movie whole before it is modernized: the flattening service copies it, with
// the media that it refers to, into a private file of the run's that has no name.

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

std::unique_ptr<ReplacingFile> LVMovieModernizer::newFileForFlattenedCopy(std::shared_ptr<ZKError>* error) const
{
    auto temporary = ZKTemporaryDirectory();
    if (!temporary)
        return failWith(error, ZKError::errorWithErrno(ENOENT, "The folder for temporary files"));
    std::string name = std::filesystem::path(_sourceURL.path()).stem().string();
    // It will hold a copy of the user's movie, so only the user may read it. It is never given a
    // name: the run reads it through its descriptor, so a killed run, or a killed service, leaves
    // nothing of it.
    return ReplacingFile::create(newUniqueLegacyFilePath(name, "mov", *temporary), error, true);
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

    std::shared_ptr<ZKError> unmade;
    std::unique_ptr<ReplacingFile> destination = newFileForFlattenedCopy(&unmade);
    if (!destination)
        *error = ZKError::errorWithStatus(
            unmade ? unmade->status() : errInputOutput, "The file for the flattened movie can't be made.");
    else if (!movie->allMediaDataReferencesReferenceAllowedFileSystemEntities())
        *error = LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource);
    else {
        modernizerTracef(kModernizerTraceProgress, "newFlattenMovie", "Calling the remote Konvey proxy %s",
            std::string(ModernizerKonveyProtocol::serviceName).c_str());
        auto outcome = ModernizerKonveyProtocol::flattenMovieAtURL(
            ModernizerKonveyProtocol::serviceName, _sourceURL, destination->descriptor(), isCancelled);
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

    struct stat written {};
    if (*error || !destination || fstat(destination->descriptor(), &written) != 0 || written.st_size == 0)
        return std::nullopt;
    // The copy lives as long as the modernizer, which reads it by this path; nothing of it stays
    // once the flattening has failed.
    ZKURL copy = ZKURL::fileURLWithPath(destination->reopenablePath());
    _flattenedCopy = std::move(destination);
    return copy;
}

} // namespace lumavex
