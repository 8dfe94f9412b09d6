#include <lumavex/platform/ipc/KonveyConnection.h>

#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/ipc/MachPort.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumavex {
namespace {

std::string pathOfService(std::string_view name)
{
    std::filesystem::path folder = ZKBundle::libraryFolder();
    auto beside = folder / "lumavex" / name;
    // A program that has the library linked into it stands in a sibling of the library's folder.
    return access(beside.c_str(), X_OK) == 0 ? beside : folder.parent_path() / "lib/lumavex" / name;
}

/// The child gets the socket, our standard output and `errors` as its standard error, and none of our other
/// descriptors or signal settings. In a process group of its own, it isn't hit by an interrupt that the
/// application means to survive.
int spawnService(std::string path, int socket, int errors, pid_t& child)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, socket, konveyServiceDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, konveyServiceDescriptor + 1);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    char* arguments[] {path.data(), nullptr};
    int failure = posix_spawn(&child, path.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failure;
}

/// Passes each line that a service writes to its standard error to our log, so that whatever the
/// application has done with the library's log, it does with its services' too.
class ServiceLog {
public:
    explicit ServiceLog(FileDescriptor errors)
        : _errors(std::move(errors))
    {
    }

    [[nodiscard]] int descriptor() const { return _errors.get(); }

    /// Logs the lines that have arrived; false when nothing had, which at once after a poll means that
    /// the service can write no more.
    bool readAvailable()
    {
        char buffer[4096];
        ssize_t count = TEMP_FAILURE_RETRY(read(_errors.get(), buffer, sizeof buffer));
        if (count <= 0)
            return false;
        _pending.append(buffer, std::size_t(count));
        for (std::size_t end; (end = _pending.find('\n')) != std::string::npos; _pending.erase(0, end + 1))
            logLine(std::string_view(_pending).substr(0, end));
        return true;
    }

    /// Logs what is left once the service has ended, an unfinished last line too.
    void finish()
    {
        fcntl(_errors.get(), F_SETFL, fcntl(_errors.get(), F_GETFL) | O_NONBLOCK);
        while (readAvailable()) { }
        if (!_pending.empty())
            logLine(std::exchange(_pending, {}));
    }

private:
    FileDescriptor _errors;
    std::string _pending;
};

} // namespace

std::unique_ptr<KonveyConnection> KonveyConnection::create(
    std::string_view serviceName, std::function<void()> serviceEnded, std::shared_ptr<ZKError>* error)
{
    std::string path = pathOfService(serviceName);
    auto ends = MachPort::allocate();
    int errors[2] {-1, -1};
    if (ends.port && pipe2(errors, O_CLOEXEC) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, path));
    FileDescriptor errorsOfChild(errors[1]);
    auto log = std::make_shared<ServiceLog>(FileDescriptor(errors[0]));
    pid_t child = 0;
    if (int failure = ends.port ? spawnService(path, ends.port.descriptor(), errorsOfChild.get(), child) : errno)
        return failWith(error, ZKError::errorWithErrno(failure, path));
    errorsOfChild.reset();
    // Made before anything can reap the child, so it names that child and no other.
    FileDescriptor process(int(syscall(SYS_pidfd_open, child, 0)));

    ZKThread::start("Lumavex: watchService",
        [service = ends.right, child, log = std::move(log), serviceEnded = std::move(serviceEnded)] {
            pollfd waits[] {{service.descriptor(), 0, 0}, {log->descriptor(), POLLIN, 0}};
            bool isWriting = true;
            while (TEMP_FAILURE_RETRY(poll(waits, isWriting ? 2 : 1, -1)) > 0 && waits[0].revents == 0)
                isWriting = log->readAvailable();
            TEMP_FAILURE_RETRY(waitpid(child, nullptr, 0));
            log->finish();
            if (serviceEnded)
                serviceEnded();
        });
    return std::unique_ptr<KonveyConnection>(new KonveyConnection(ends.right, child, std::move(process)));
}

KonveyConnection::KonveyConnection(MachRight service, int processIdentifier, FileDescriptor process)
    : _service(std::move(service))
    , _processIdentifier(processIdentifier)
    , _process(std::move(process))
{
}

KonveyConnection::~KonveyConnection() { cancel(); }

void KonveyConnection::sendMessage(const Dictionary& message) const
{
    // A service that has gone is told by its reply port ending, which the receiving side hears.
    std::ignore = machSend(_service, encodeKonveyMessage(message));
}

std::optional<Dictionary> KonveyConnection::sendMessageWithReplySync(
    const Dictionary& message, std::shared_ptr<ZKError>* error) const
{
    MachMessage reply;
    auto answer
        = machCall(_service, encodeKonveyMessage(message), reply) == noErr ? decodeKonveyMessage(reply) : std::nullopt;
    if (!answer)
        return failWith(error, ZKError::errorWithErrno(ECONNRESET, "The service didn't answer"));
    return answer;
}

void KonveyConnection::cancel() const { shutdown(_service.descriptor(), SHUT_RDWR); }

void KonveyConnection::terminate() const
{
    cancel();
    if (_process)
        syscall(SYS_pidfd_send_signal, _process.get(), SIGKILL, nullptr, 0);
}

} // namespace lumavex
