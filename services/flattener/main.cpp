// The modernizer's flattening service: copies a reference movie, with the media that it refers to,
// into one self-contained movie file. It runs as a child of its client, so that reading other
// files happens apart from the application, and it judges every reference itself rather than trust
// the client to have done so. It writes into a file that the client hands it open, so it names no
// file of its own.

#include <lumavex/Export/FlattenerProtocol.h>
#include <lumavex/Export/ModernizerReferences.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/ipc/KonveyService.h>

#include <sys/stat.h>

using namespace lumavex;
namespace protocol = lumavex::ModernizerKonveyProtocol;

namespace {

Dictionary failure(Errstat status, std::string_view description)
{
    return {{protocol::statusKey, status}, {protocol::descriptionKey, description}};
}

/// Only files beside the movie, or below its folder, are read; anything else refuses the whole movie.
Dictionary flatten(const ZKURL& source, const MachRight& destination)
{
    struct stat status {};
    if (!source.isFileURL())
        return failure(errInvalidArgument, "The movie to flatten is a file.");
    if (fstat(destination.descriptor(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0)
        return failure(errInvalidArgument, "The flattened movie goes into an empty file.");
    auto refused = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<ZKError> error;
    auto opened = openMovie(source, {.allowsReference = allowedEntitiesCheck(source, refused)}, &error);
    if (*refused)
        return failure(protocol::referenceRefused, "The movie refers to media that may not be read.");
    if (!opened)
        return failure(error ? error->status() : errNotAMovie, error ? error->localizedDescription() : "");
    if (!saveMovieInto(
            opened->composition, destination.descriptor(), "flattened.mov", {.type = MovieFileType::MOV}, &error))
        return failure(error ? error->status() : errInputOutput, error ? error->localizedDescription() : "");
    return {{protocol::statusKey, noErr}};
}

} // namespace

int main()
{
    return runKonveyService([](const Dictionary& message) {
        if (message[protocol::requestKey].stringValue() != protocol::flattenRequest)
            return failure(errInvalidArgument, "Unknown request.");
        auto source = message[protocol::sourceKey].as<std::string>();
        auto sourceURL = source ? ZKURL::URLWithString(*source) : std::nullopt;
        MachRight destination = konveyRightInValue(message[protocol::destinationKey]);
        if (!sourceURL || !destination)
            return failure(errInvalidArgument, "A request names a source and a destination.");
        return flatten(*sourceURL, destination);
    });
}
