/*
 * Opens one HTTP or HTTPS response and hands out its bytes in order through FFmpeg's avio layer.
 * When the caller supplies a redirect check, open() first asks for headers alone, over a plain
 * socket or FFmpeg's TLS, and puts each place named there to the check before it contacts that
 * place. Only then does the real request go out. The socket waits and FFmpeg's calls both look at
 * the stop token, so it must live as long as the stream does. Failures come back as an empty
 * result with the error filled in.
 */
#include <lumavex/platform/container/WebConnection.h>

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/media/FFmpeg.h>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/opt.h>
}

namespace lumavex {

namespace {

/// Waits, a little at a time so that a stop is heard, until the socket is ready for `events`.
bool waitFor(int socket, short events, double timeoutSeconds, const std::stop_token& stop)
{
    // Time is counted in slices, not by a clock: a timeout of 0.25 s polls at 0, 0.1 and 0.2 and
    // so gives up after about 0.3 s. A stop is noticed within about one slice.
    constexpr int sliceMilliseconds = 100;
    for (double waited = 0; waited < timeoutSeconds && !stop.stop_requested(); waited += sliceMilliseconds / 1e3) {
        pollfd ready {socket, events, 0};
        int count = TEMP_FAILURE_RETRY(poll(&ready, 1, sliceMilliseconds));
        // Zero means that the slice ran out. A positive count also covers POLLERR and POLLHUP,
        // which poll reports unasked, so true means that the socket has news, not that the news is
        // good.
        if (count != 0)
            return count > 0;
    }
    return false;
}

/// A request for the headers alone, after which the server hangs up.
std::string headRequest(std::string_view authority, const std::string& target)
{
    return "HEAD " + target + " HTTP/1.1\r\nHost: " + std::string(authority)
        + "\r\nUser-Agent: Lumavex\r\nConnection: close\r\n\r\n";
}

/// A server that says more than this before its headers end is no server to follow.
constexpr std::size_t mostHeaderBytes = 16 << 10;

/// The host and port of an authority, without brackets around an IPv6 address.
std::pair<std::string, std::string> hostAndPort(std::string_view authority, std::string_view defaultPort)
{
    std::size_t colon = authority.rfind(':');
    // A colon starts a port only if no bracket closes after it: "[::1]:8080" gives ::1 and 8080,
    // while the last colon of "[::1]" belongs to the address and the default port is used.
    bool hasPort = colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos;
    std::string_view host = authority.substr(0, hasPort ? colon : authority.size());
    std::string port(hasPort ? authority.substr(colon + 1) : defaultPort);
    if (host.starts_with('[') && host.ends_with(']'))
        host = host.substr(1, host.size() - 2);
    return {std::string(host), port};
}

/// The answer of a plain web server to a request for the headers of `target`, up to their end.
std::optional<std::string> headersOf(std::string_view authority, const std::string& target, double timeoutSeconds,
    const std::stop_token& stop, std::shared_ptr<ZKError>* error)
{
    auto [host, port] = hostAndPort(authority, "80");
    addrinfo hints {.ai_flags = 0, .ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM};
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return failWith(error, ZKError::errorWithStatus(errInputOutput, host + " can't be found."));
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    // Non-blocking, so that connect returns at once with EINPROGRESS and the waiting is left to
    // waitFor, which hears a stop.
    FileDescriptor socket(::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    bool connected = socket && (connect(socket.get(), found->ai_addr, found->ai_addrlen) == 0 || errno == EINPROGRESS)
        && waitFor(socket.get(), POLLOUT, timeoutSeconds, stop);
    int failure = 0;
    socklen_t length = sizeof failure;
    // A refused connection makes the socket ready as well; only SO_ERROR tells how a non-blocking
    // connect ended.
    if (!connected || getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0)
        return failWith(error,
            ZKError::errorWithStatus(stop.stop_requested() ? errCancelled : errInputOutput, host + " doesn't answer."));

    std::string request = headRequest(authority, target);
    // send may take just a part of the request, so the loop goes on from what was sent.
    // MSG_NOSIGNAL turns a closed connection into an error here instead of a SIGPIPE for the whole
    // process.
    for (std::size_t sent = 0; sent < request.size();) {
        ssize_t count = waitFor(socket.get(), POLLOUT, timeoutSeconds, stop)
            ? send(socket.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL)
            : -1;
        if (count <= 0)
            return failWith(error, ZKError::errorWithStatus(errInputOutput, host + " doesn't answer."));
        sent += std::size_t(count);
    }
    std::string headers;
    char block[1024];
    // The whole text is searched each time because the blank line may be split between two reads.
    // The limit is checked before a read, so the result can exceed it by less than one block.
    while (headers.find("\r\n\r\n") == std::string::npos && headers.size() < mostHeaderBytes) {
        ssize_t count
            = waitFor(socket.get(), POLLIN, timeoutSeconds, stop) ? recv(socket.get(), block, sizeof block, 0) : -1;
        if (count < 0)
            return failWith(error, ZKError::errorWithStatus(errInputOutput, host + " doesn't answer."));
        // A server that hangs up before the blank line is no error here: what came is returned,
        // even if it's empty, and redirectionOf finds no redirection status in an empty reply.
        if (count == 0)
            break;
        headers.append(block, std::size_t(count));
    }
    return headers;
}

/// What the stream options say that every connection shares: no protocol but these, and certificates checked.
void setSharedOptions(AVDictionary*& options, const NetworkOptions& network)
{
    // The list also binds whatever the server redirects to.
    av_dict_set(&options, "protocol_whitelist", "http,https,httpproxy,tcp,tls", 0);
    av_dict_set_int(&options, "tls_verify", 1, 0);
    if (!network.certificateAuthorities.empty())
        av_dict_set(&options, "ca_file", network.certificateAuthorities.c_str(), 0);
    // FFmpeg counts this in microseconds: 2.5 seconds become 2500000.
    av_dict_set_int(&options, "rw_timeout", saturatingCast<std::int64_t>(network.timeoutSeconds * 1e6), 0);
}

/// The same, of a secure web server: the request goes over FFmpeg's secure connection on its own,
/// with the server's certificate checked as for the download itself.
std::optional<std::string> secureHeadersOf(std::string_view authority, const std::string& target,
    const NetworkOptions& network, std::stop_token stop, std::shared_ptr<ZKError>* error)
{
    auto [host, port] = hostAndPort(authority, "443");
    // The brackets that hostAndPort took off go back on, or the colons of an IPv6 address would
    // run into the port.
    std::string address = "tls://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
    AVDictionary* options = nullptr;
    setSharedOptions(options, network);
    // FFmpeg calls this while it blocks and gives up when it returns nonzero. It points to this
    // function's own copy of the token, which outlives the stream's owner below.
    AVIOInterruptCB interrupt {
        [](void* token) -> int { return static_cast<std::stop_token*>(token)->stop_requested(); }, &stop};
    AVIOContext* stream = nullptr;
    int result = avio_open2(&stream, address.c_str(), AVIO_FLAG_READ_WRITE, &interrupt, &options);
    // avio_open2 leaves the options that nobody took in the dictionary, so it's freed whether the
    // opening worked or not.
    av_dict_free(&options);
    if (result < 0)
        return failWith(error,
            errorFromFFmpeg(result, stop.stop_requested() ? errCancelled : errInputOutput,
                "A secure connection to " + host + " can't be made"));
    std::unique_ptr<AVIOContext, void (*)(AVIOContext*)> owner(stream, [](AVIOContext* open) { avio_closep(&open); });

    std::string request = headRequest(authority, target);
    avio_write(stream, reinterpret_cast<const unsigned char*>(request.data()), int(request.size()));
    // avio_write may only fill FFmpeg's buffer. Without the flush the server could still be
    // waiting for the request while the loop below waits for its answer.
    avio_flush(stream);
    std::string headers;
    unsigned char block[1024];
    while (headers.find("\r\n\r\n") == std::string::npos && headers.size() < mostHeaderBytes) {
        // Returns as soon as some bytes are there, where avio_read would try to fill the whole
        // block.
        int count = avio_read_partial(stream, block, sizeof block);
        if (count == AVERROR_EOF || count == 0)
            break;
        if (count < 0)
            return failWith(error, errorFromFFmpeg(count, errInputOutput, host + " doesn't answer"));
        headers.append(reinterpret_cast<const char*>(block), std::size_t(count));
    }
    return headers;
}

/// Where a web server sends a request for `url` instead, if it does, found with a request of our own for
/// the headers alone, so that the place that it names can be judged before anything is asked of it.
std::optional<std::optional<ZKURL>> redirectionOf(
    const ZKURL& url, const NetworkOptions& network, const std::stop_token& stop, std::shared_ptr<ZKError>* error)
{
    // The text after the scheme is the authority, then what is asked of it, without any fragment.
    std::string_view text = url.absoluteString();
    // With "me@host:81?x=1#top" after the scheme, the steps below leave the authority "host:81"
    // and the target "/?x=1".
    text = text.substr(0, text.find('#'));
    text.remove_prefix(std::min(text.find("://") + 3, text.size()));
    std::string_view authority = text.substr(0, text.find_first_of("/?"));
    std::string target(text.substr(authority.size()));
    // A request line needs a path, even when the URL goes straight from the host to a query or
    // ends there.
    if (!target.starts_with('/'))
        target.insert(0, "/");
    // A user name or password belongs neither in the Host line nor in the name to look up.
    if (auto user = authority.rfind('@'); user != std::string_view::npos)
        authority.remove_prefix(user + 1);

    auto headers = url.scheme() == "https" ? secureHeadersOf(authority, target, network, stop, error)
                                           : headersOf(authority, target, network.timeoutSeconds, stop, error);
    // The outer optional is empty when the request failed and the error is set; an inner empty
    // one, returned at the end, means that the server answered without redirecting.
    if (!headers)
        return std::nullopt;
    std::string_view reply = *headers;
    // Takes the space along with the three digits, so "HTTP/1.1 302 Found" gives " 302". A reply
    // without any space gives an empty status, which matches nothing below.
    std::string_view status = reply.substr(std::min(reply.find(' '), reply.size())).substr(0, 4);
    bool isRedirection
        = status == " 301" || status == " 302" || status == " 303" || status == " 307" || status == " 308";
    // Any other status gets an empty list of lines, so a Location header that comes with, say, a
    // 201 isn't followed.
    for (std::string_view line : isRedirection ? split(reply, '\n') : std::vector<std::string_view>()) {
        if (line.size() > 9 && lowercased(line.substr(0, 9)) == "location:") {
            // The header may name a relative place, such as "/b", which only makes sense against
            // the URL just asked. A value that doesn't parse is passed over.
            if (auto next = ZKURL::URLWithString(trimmed(line.substr(9))))
                return std::optional(url.resolving(*next));
        }
    }
    return std::optional<ZKURL>();
}

} // namespace

std::unique_ptr<WebConnection> WebConnection::open(const ZKURL& given, std::uint64_t offset,
    const NetworkOptions& network, std::stop_token stop, std::shared_ptr<ZKError>* error)
{
    quietenFFmpeg();
    std::unique_ptr<WebConnection> connection(new WebConnection);
    connection->_position = offset;
    // Kept in the object because FFmpeg holds the token's address for as long as the stream is
    // open. The object is on the heap, so that address stays put when the unique_ptr is moved.
    connection->_stop = std::move(stop);

    // Followed here, one at a time, when each target must be judged first.
    constexpr int mostRedirections = 8;
    ZKURL url = given;
    auto isWeb = [](const ZKURL& place) { return place.scheme() == "http" || place.scheme() == "https"; };
    // Hops 0 to 7 may each follow a redirection; hop 8 asks once more only to see that the chain
    // has ended. Without a check to apply, this loop is skipped and FFmpeg follows redirections
    // itself.
    for (int hop = 0; network.allowsRedirect && isWeb(url) && hop <= mostRedirections; ++hop) {
        auto next = redirectionOf(url, network, connection->_stop, error);
        if (!next)
            return nullptr;
        if (!*next)
            break;
        if (hop == mostRedirections)
            return failWith(error, ZKError::errorWithStatus(errInputOutput, url.host() + " redirects too often."));
        if (!network.allowsRedirect(**next)) {
            return failWith(error,
                ZKError::errorWithStatus(
                    errPermissionDenied, "The movie may not refer to " + (*next)->absoluteString() + "."));
        }
        url = **next;
    }
    connection->_url = url;

    AVDictionary* options = nullptr;
    setSharedOptions(options, network);
    av_dict_set(&options, "user_agent", "Lumavex", 0);
    av_dict_set_int(&options, "icy", 0, 0);
    // Makes FFmpeg's HTTP request start at this byte of the resource, which is why _position
    // starts there too.
    av_dict_set_int(&options, "offset", saturatingCast<std::int64_t>(offset), 0);
    // The real request may be answered differently from the one for headers. With no redirections
    // left, FFmpeg can't be led to a place that wasn't judged.
    if (network.allowsRedirect)
        av_dict_set_int(&options, "max_redirects", 0, 0);
    AVIOInterruptCB interrupt {
        [](void* token) -> int { return static_cast<std::stop_token*>(token)->stop_requested(); }, &connection->_stop};
    int result = avio_open2(&connection->_stream, url.absoluteString().c_str(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    if (result < 0)
        return failWith(error, connection->errorFor(result));

    // If FFmpeg followed redirections, its HTTP layer, a child of this context, holds the final
    // address. The string is a copy that must be freed here, and av_free accepts null.
    std::uint8_t* location = nullptr;
    if (av_opt_get(connection->_stream, "location", AV_OPT_SEARCH_CHILDREN, &location) >= 0 && location)
        connection->_url = ZKURL::URLWithString(reinterpret_cast<const char*>(location)).value_or(url);
    av_free(location);
    return connection;
}

// A failed open leaves the stream null, which avio_closep passes over.
WebConnection::~WebConnection() { avio_closep(&_stream); }

std::optional<std::uint64_t> WebConnection::size() const
{
    // A negative answer means that the length isn't known, as with a live stream.
    std::int64_t size = avio_size(_stream);
    return size >= 0 ? std::optional<std::uint64_t>(size) : std::nullopt;
}

bool WebConnection::serverTakesRanges() const { return _stream->seekable & AVIO_SEEKABLE_NORMAL; }

std::optional<std::size_t> WebConnection::readSome(std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error)
{
    int count = avio_read_partial(_stream, buffer.data(), saturatingCast<int>(buffer.size()));
    // The end is a count of 0, kept apart from the empty result that means failure.
    if (count == AVERROR_EOF)
        return 0;
    if (count < 0)
        return failWith(error, errorFor(count));
    // Advances only by bytes handed out, so it's always the resource offset of the next byte;
    // WebSource compares it to decide whether this connection can go on.
    _position += count;
    return count;
}

std::shared_ptr<ZKError> WebConnection::errorFor(int code) const
{
    // A stop is looked at first, since an interrupted call also comes back as an FFmpeg error and
    // would otherwise pass for a network failure.
    Errstat status = errInputOutput;
    if (_stop.stop_requested())
        status = errCancelled;
    else if (code == AVERROR_HTTP_NOT_FOUND)
        status = errFileNotFound;
    else if (code == AVERROR_HTTP_FORBIDDEN || code == AVERROR_HTTP_UNAUTHORIZED)
        status = errPermissionDenied;
    return errorFromFFmpeg(code, status, _url.host() + _url.path());
}

} // namespace lumavex
