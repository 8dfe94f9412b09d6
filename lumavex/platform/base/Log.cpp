#include <lumavex/platform/base/Log.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace lumavex {
namespace {

struct LogDestination {
    std::recursive_mutex mutex;
    /// Both guarded by `mutex`.
    std::function<void(std::string_view)> receiver;
    std::string name = program_invocation_short_name;
};

LogDestination& destination()
{
    static auto& destination = *new LogDestination;
    return destination;
}

} // namespace

void logLine(std::string_view line)
{
    std::scoped_lock lock(destination().mutex);
    if (destination().receiver)
        destination().receiver(line);
    else
        std::fprintf(stderr, "%s: %.*s\n", destination().name.c_str(), int(line.size()), line.data());
}

void setLogName(std::string name)
{
    std::scoped_lock lock(destination().mutex);
    destination().name = std::move(name);
}

Subscription captureLog(std::function<void(std::string_view)> receiver)
{
    std::scoped_lock lock(destination().mutex);
    return Subscription([outer = std::exchange(destination().receiver, std::move(receiver))] {
        std::scoped_lock lock(destination().mutex);
        destination().receiver = outer;
    });
}

} // namespace lumavex
