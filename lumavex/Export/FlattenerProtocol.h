#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKURL.h>

#include <functional>

/// What the modernizer and its flattening service say to each other over Konvey.
namespace lumavex::ModernizerKonveyProtocol {

/// The service's name, which is also its program's.
inline constexpr std::string_view serviceName = "org.lumavex.ModernizerKonvey";

/// {request: flattenRequest, source: URL, destination: right} → {status, description}, status 0 for
/// a self-contained movie file written into the destination, an empty file that the client has open
/// and that need have no name: what the service writes is then never seen by name, and goes with
/// the last of the two processes that hold it, whichever of them is killed.
inline constexpr std::string_view requestKey = "request";
inline constexpr std::string_view flattenRequest = "flattenMovieAtURL:destinationURL:withReply:";
inline constexpr std::string_view sourceKey = "source";
inline constexpr std::string_view destinationKey = "destination";
inline constexpr std::string_view statusKey = "status";
inline constexpr std::string_view descriptionKey = "description";

/// The status of a movie that refers to something other than an allowed file.
inline constexpr Errstat referenceRefused = errPermissionDenied;

/// How a request ended.
struct Outcome {
    /// The service answered; `error` is its failure, or null.
    bool hasReplied = false;
    std::shared_ptr<ZKError> error;
    /// The service went away before answering.
    bool wasInterrupted = false;
};

/// Starts the service `service` and asks it to flatten `source` into the open file `destination`,
/// then waits until it answers, until it can't be started or goes away, or until `isCancelled`
/// answers true, when the service is told to stop. Then the service is let go.
[[nodiscard]] Outcome flattenMovieAtURL(
    std::string_view service, const ZKURL& source, int destination, const std::function<bool()>& isCancelled);

} // namespace lumavex::ModernizerKonveyProtocol
