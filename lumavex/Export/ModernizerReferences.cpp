#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerReferences.h>

#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SecurityPolicy.h>

#include <filesystem>

namespace lumavex {

bool isAllowedFileSystemEntity(const ZKURL& movie, const ZKURL& reference)
{
    if (!movie.isFileURL() || !reference.isFileURL() || !SecurityPolicy {}.allows(movie, reference))
        return false;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::canonical(movie.path(), error).parent_path();
    if (error)
        return false;
    std::filesystem::path target = std::filesystem::canonical(reference.path(), error);
    if (error || !std::filesystem::is_regular_file(target, error))
        return false;
    // Below the folder: the relative path never climbs out of it.
    std::filesystem::path inside = target.lexically_relative(folder);
    if (!inside.empty() && *inside.begin() != "..")
        return true;
    // Elsewhere, such as a folder beside the movie's, only media: a file that a reader takes as a
    // movie, without following anything that it refers to in turn. A text or key file isn't one.
    auto opened = openMovie(ZKURL::fileURLWithPath(target.string()), {});
    return opened && !opened->composition.tracks.empty();
}

std::function<bool(const ZKURL&)> allowedEntitiesCheck(const ZKURL& movie, std::shared_ptr<std::atomic<bool>> refused)
{
    return [movie, refused = std::move(refused)](const ZKURL& reference) {
        bool isAllowed = isAllowedFileSystemEntity(movie, reference);
        if (!isAllowed && refused)
            *refused = true;
        return isAllowed;
    };
}

std::shared_ptr<ZKError> vetMediaDataReferences(const ZKURL& movie)
{
    if (!movie.isFileURL())
        return LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource);
    // Nothing is followed here: each reference is judged and declined, so only the movie is read.
    auto refused = std::make_shared<std::atomic<bool>>(false);
    auto judge = allowedEntitiesCheck(movie, refused);
    // A local file that isn't there can't be read; declining the first place that a reference names
    // makes the reader look for the file beside the movie too, which needn't exist.
    std::ignore = openMovie(movie, {.allowsReference = [judge](const ZKURL& reference) {
        std::error_code error;
        if (!reference.isFileURL() || std::filesystem::exists(std::filesystem::symlink_status(reference.path(), error)))
            std::ignore = judge(reference);
        return false;
    }});
    return *refused ? LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource) : nullptr;
}

} // namespace lumavex
