/*
 * Accepts connections on one thread and gives each a thread of its own, which reads a single
 * request, notes its target and answers with a redirect, a 404 or the file's bytes. The sending
 * loop reads the public settings afresh for each block, so a test can stall, release, slow or cut
 * a response midway. A stop shuts the sockets down to wake the calls that block on them. The
 * accepting thread is the last member, so it is joined before the listener and the mutex go.
 */
#include <tests/support/WebServer.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Text.h>

#include <netinet/in.h>
#include <sys/socket.h>

namespace lumavex::test {
namespace {

bool sendAll(int socket, std::string_view bytes)
{
    // Without MSG_NOSIGNAL, a client that hangs up early would end the test program with SIGPIPE.
    // Here it only makes the result false.
    return send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == std::ssize(bytes);
}

} // namespace

WebServer::WebServer()
    : _listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // The port is left at 0, so the system picks a free one, which getsockname then reads back.
    sockaddr_in address {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (bind(_listener.get(), generic, size) || listen(_listener.get(), SOMAXCONN)
        || getsockname(_listener.get(), generic, &size))
        throw std::system_error(errno, std::generic_category(), "The web server can't listen");
    _port = ntohs(address.sin_port);
    _thread = std::jthread([this](const std::stop_token& stop) { accept(stop); });
}

ZKURL WebServer::url(const std::filesystem::path& file) const
{
    return *ZKURL::URLWithString(formatString("http://127.0.0.1:%d%@", _port, file.string()));
}

void WebServer::accept(const std::stop_token& stop)
{
    // Shutting the listener down makes the blocked accept4 fail, which ends the loop. The
    // responders are then joined as their vector goes.
    std::stop_callback wake(stop, [this] { shutdown(_listener.get(), SHUT_RDWR); });
    std::vector<std::jthread> responders;
    while (FileDescriptor client {accept4(_listener.get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
        responders.emplace_back([this, stop, client = std::move(client)] {
            std::stop_callback hangUp(stop, [&] { shutdown(client.get(), SHUT_RDWR); });
            respond(client.get(), stop);
        });
    }
}

int WebServer::requestsFor(std::string_view target) const
{
    std::scoped_lock lock(_mutex);
    return int(std::ranges::count(_targets, target));
}

void WebServer::respond(int socket, const std::stop_token& stop) const
{
    std::string request;
    for (char byte = 0; !request.ends_with("\r\n\r\n"); request += byte) {
        if (recv(socket, &byte, 1, 0) != 1)
            return;
    }
    // The second word of the request line: "GET /tmp/a.mov HTTP/1.1" gives "/tmp/a.mov".
    std::string target(split(request, ' ').at(1));
    {
        std::scoped_lock lock(_mutex);
        _targets.push_back(target);
    }
    // A path below this folder is redirected to the rest of it, under another name of this host.
    if (constexpr std::string_view moved = "/moved/"; target.starts_with(moved)) {
        sendAll(socket,
            formatString("HTTP/1.1 302 Found\r\nLocation: http://localhost:%d/%@\r\nContent-Length: 0\r\n\r\n", _port,
                target.substr(moved.size())));
        return;
    }
    auto file = contentsOfFile(ZKURL::URLWithString("file://" + target)->path());
    if (!file) {
        sendAll(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        return;
    }

    constexpr std::string_view rangeHeader = "Range: bytes=";
    std::size_t range = takesRanges ? request.find(rangeHeader) : std::string::npos;
    // The number ends at the dash, so "500-" and "500-999" both give 500, and the answer runs to
    // the end of the file.
    std::size_t offset = range == std::string::npos ? 0 : std::stoull(request.substr(range + rangeHeader.size()));
    std::string status = range == std::string::npos
        ? "200 OK"
        : formatString(
              "206 Partial Content\r\nContent-Range: bytes %llu-%llu/%llu", offset, file->size() - 1, file->size());
    sendAll(socket,
        formatString(
            "HTTP/1.1 %@\r\nContent-Length: %llu\r\nConnection: close\r\n\r\n", status, file->size() - offset));

    // Taken before the loop moves the offset, as it is about where the response began.
    const bool resumes = offset >= stallsFrom && offset < stallsUntil;
    while (offset < file->size() && !stop.stop_requested()) {
        // With bytes 1000 to 2000 withheld, a response at 900 gets at most 100 more bytes and then
        // empty blocks. One that begins at 1500 gets empty blocks at once, since the inner min
        // keeps the subtraction from wrapping. One at 2000 or beyond has no limit.
        std::uint64_t limit = offset < stallsUntil ? stallsFrom.load() : UINT64_MAX;
        const std::uint64_t rate = bytesPerSecond;
        Data block = file->slice(offset, std::min<std::uint64_t>(rate ? 1024 : 16384, limit - std::min(limit, offset)));
        if (block.empty() && drops) {
            ++dropCount;
            resumedDropCount += resumes;
            return;
        }
        if (!block.empty() && !sendAll(socket, block.text()))
            return;
        // An empty block means a stall, which is looked at again every 2 ms. Otherwise the pause
        // makes up the rate: 1024 bytes at 2048 a second take half a second.
        if (block.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        else if (rate)
            std::this_thread::sleep_for(std::chrono::duration<double>(double(block.size()) / double(rate)));
        offset += block.size();
    }
}

} // namespace lumavex::test
