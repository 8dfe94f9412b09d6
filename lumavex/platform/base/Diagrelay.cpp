/*
 * Builds a report from the keys that have values and hands it to the installed receiver or,
 * without one, writes it to syslog as a single line. The receiver is shared by the whole process,
 * and a mutex guards it.
 */
#include <lumavex/platform/base/Diagrelay.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include <syslog.h>

namespace lumavex {
namespace {

struct ReportDestination {
    std::mutex mutex;
    std::function<void(const DiagrelayReport&)> receiver;
};

ReportDestination& destination()
{
    // Never destroyed, so that reports can still be made while the process exits.
    static auto& destination = *new ReportDestination;
    return destination;
}

/// A value as one word of the log line: quoted when it holds blanks, quotes or backslashes.
std::string quoted(const std::string& value)
{
    // An equals sign calls for quotes too, and so does an empty value, which would otherwise leave
    // nothing after the key's own.
    if (!value.empty() && value.find_first_of(" \t\n\"\\=") == std::string::npos)
        return value;
    std::string made = "\"";
    for (char each : value) {
        if (each == '"' || each == '\\')
            made += '\\';
        made += each == '\n' ? ' ' : each;
    }
    return made + '"';
}

} // namespace

void diagrelayLogKeysSkippingNulls(
    std::string_view domain, int level, const std::vector<std::pair<std::string, std::optional<std::string>>>& values)
{
    DiagrelayReport report {.domain = std::string(domain), .level = std::clamp(level, LOG_EMERG, LOG_DEBUG)};
    for (const auto& [key, value] : values)
        if (value)
            report.values.emplace_back(std::string(DiagrelayKeyPrefix) + key, *value);

    // Held during the receiver's call, so a receiver must not report or capture in turn.
    std::unique_lock lock(destination().mutex);
    if (destination().receiver)
        return destination().receiver(report);
    lock.unlock();
    std::string line = report.domain;
    for (const auto& [key, value] : report.values)
        line += " " + key + "=" + quoted(value);
    // Passed as an argument, so that percent signs in a value aren't read as a format.
    syslog(LOG_USER | report.level, "%s", line.c_str());
}

Subscription captureDiagrelay(std::function<void(const DiagrelayReport&)> receiver)
{
    std::scoped_lock lock(destination().mutex);
    // The former receiver comes back at the end, so captures nest and must end in reverse order.
    return Subscription([outer = std::exchange(destination().receiver, std::move(receiver))] {
        std::scoped_lock lock(destination().mutex);
        destination().receiver = outer;
    });
}

} // namespace lumavex
