#include <lumavex/Export/FlattenerProtocol.h>

#include <lumavex/platform/ipc/KonveyConnection.h>

#include <condition_variable>
#include <thread>

#include <fcntl.h>

namespace lumavex::ModernizerKonveyProtocol {

Outcome flattenMovieAtURL(
    std::string_view service, const ZKURL& source, int destination, const std::function<bool()>& isCancelled)
{
    // The service gets a descriptor of its own; one that can't be made is a missing destination,
    // which the service refuses.
    const MachRight file(FileDescriptor(fcntl(destination, F_DUPFD_CLOEXEC, 0)));
    Outcome outcome;
    struct Waiting {
        std::mutex mutex;
        std::condition_variable changed;
        bool hasEnded = false;
        bool hasGone = false;
    };
    auto waiting = std::make_shared<Waiting>();
    // The service's end is told on a thread of the connection's, which may outlive this call.
    auto connection = KonveyConnection::create(service, [waiting] {
        std::lock_guard lock(waiting->mutex);
        waiting->hasGone = true;
        waiting->changed.notify_all();
    });
    if (!connection) {
        outcome.wasInterrupted = true;
        return outcome;
    }
    // A cancel, or the service's end, unblocks the request by closing the connection.
    std::jthread watch([&](std::stop_token stop) {
        std::unique_lock lock(waiting->mutex);
        while (!waiting->hasEnded && !waiting->hasGone && !stop.stop_requested() && !isCancelled())
            waiting->changed.wait_for(lock, std::chrono::milliseconds(20));
        // A service that may hang is ended outright, which also ends the request's wait.
        if (!waiting->hasEnded)
            connection->terminate();
    });
    auto reply = connection->sendMessageWithReplySync({{requestKey, flattenRequest},
        {sourceKey, source.absoluteString()}, {destinationKey, konveyValueWithRight(file)}});
    {
        std::lock_guard lock(waiting->mutex);
        waiting->hasEnded = true;
        waiting->changed.notify_all();
    }
    watch.join();
    if (isCancelled())
        return outcome;
    if (!reply) {
        outcome.wasInterrupted = true;
        return outcome;
    }
    outcome.hasReplied = true;
    if (auto status = Errstat((*reply)[statusKey].integerValue()); status != noErr)
        outcome.error = ZKError::errorWithStatus(status, (*reply)[descriptionKey].stringValue());
    return outcome;
}

} // namespace lumavex::ModernizerKonveyProtocol
