#pragma once

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/ipc/KonveyMessage.h>

#include <functional>

namespace lumavex {

/// A connection to a service, which is a child process that lives as long as the connection does.
/// Any thread may use it.
class KonveyConnection {
public:
    /// Starts the program of that name from the folder `lumavex` beside the library; null if that fails.
    /// `serviceEnded` is called once, on another thread, when the process has gone, whatever ended it.
    /// Until then, each line that the program writes to its standard error goes to our log.
    [[nodiscard]] static std::unique_ptr<KonveyConnection> create(std::string_view serviceName,
        std::function<void()> serviceEnded = nullptr, std::shared_ptr<ZKError>* error = nullptr);

    KonveyConnection(const KonveyConnection&) = delete;
    KonveyConnection& operator=(const KonveyConnection&) = delete;
    ~KonveyConnection();

    [[nodiscard]] int processIdentifier() const { return _processIdentifier; }
    [[nodiscard]] bool isAlive() const { return !_service.isDead(); }

    void sendMessage(const Dictionary& message) const;
    /// Nothing when the service ends, or the connection is cancelled, before it answers.
    [[nodiscard]] std::optional<Dictionary> sendMessageWithReplySync(
        const Dictionary& message, std::shared_ptr<ZKError>* error = nullptr) const;
    /// Tells the service to end, without waiting for it.
    void cancel() const;
    /// Ends the service's process where it stands, whatever it is doing, so that a request waiting
    /// for its answer returns. For a service that may hang.
    void terminate() const;

private:
    KonveyConnection(MachRight service, int processIdentifier, FileDescriptor process);

    const MachRight _service;
    const int _processIdentifier;
    /// Names the process for as long as the connection lives, even after it has been reaped.
    const FileDescriptor _process;
};

} // namespace lumavex
