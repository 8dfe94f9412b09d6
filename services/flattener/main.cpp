// The modernizer's flattening service: copies a reference movie, with the media that it refers to,
// into one self-contained movie file. It runs as a child of its client, so that reading other
// files happens apart from the application, and it judges every reference itself.

#include <lumavex/Export/FlattenerProtocol.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/ipc/KonveyService.h>

#include <atomic>
#include <filesystem>

using namespace lumavex;

namespace {

Dictionary failure(Errstat status, std::string_view description)
{
    return {{flattener::statusKey, status}, {flattener::descriptionKey, description}};
}

/// Only local files that are there may be read; anything else refuses the whole movie.
Dictionary flatten(const std::string& source, const std::string& destination)
{
    auto refused = std::make_shared<std::atomic<bool>>(false);
    OpenOptions options {.allowsReference = [refused](const ZKURL& reference) {
        bool isAllowed = reference.isFileURL() && std::filesystem::is_regular_file(reference.path());
        if (!isAllowed)
            *refused = true;
        return isAllowed;
    }};
    std::shared_ptr<ZKError> error;
    auto opened = openMovie(ZKURL::fileURLWithPath(source), options, &error);
    if (*refused)
        return failure(flattener::referenceRefused, "The movie refers to media that may not be read.");
    if (!opened)
        return failure(error ? error->status() : errNotAMovie, error ? error->localizedDescription() : "");
    if (!saveMovie(opened->composition, destination, {.type = MovieFileType::MOV}, &error))
        return failure(error->status(), error->localizedDescription());
    return {{flattener::statusKey, noErr}};
}

} // namespace

int main()
{
    return runKonveyService([](const Dictionary& message) {
        if (message[flattener::requestKey].stringValue() != flattener::flattenRequest)
            return failure(errInvalidArgument, "Unknown request.");
        auto source = message[flattener::sourceKey].as<std::string>();
        auto destination = message[flattener::destinationKey].as<std::string>();
        if (!source || !destination)
            return failure(errInvalidArgument, "A request names a source and a destination.");
        return flatten(*source, *destination);
    });
}
