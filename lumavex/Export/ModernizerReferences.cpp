#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerReferences.h>

#include <lumavex/platform/container/OpenMovie.h>

#include <filesystem>

namespace lumavex {

bool isAllowedFileSystemEntity(const ZKURL& movie, const ZKURL& reference)
{
    if (!movie.isFileURL() || !reference.isFileURL())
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
    return !inside.empty() && *inside.begin() != "..";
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
    std::ignore = openMovie(movie, {.allowsReference = [judge](const ZKURL& reference) {
        std::ignore = judge(reference);
        return false;
    }});
    return *refused ? LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource) : nullptr;
}

} // namespace lumavex
