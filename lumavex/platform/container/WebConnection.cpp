#include <lumavex/platform/container/WebConnection.h>

#include <lumavex/platform/media/FFmpeg.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/opt.h>
}

namespace lumavex {

std::unique_ptr<WebConnection> WebConnection::open(const ZKURL& url, std::uint64_t offset, double timeoutSeconds,
    std::stop_token stop, std::shared_ptr<ZKError>* error)
{
    quietenFFmpeg();
    std::unique_ptr<WebConnection> connection(new WebConnection);
    connection->_url = url;
    connection->_position = offset;
    connection->_stop = std::move(stop);

    AVDictionary* options = nullptr;
    // The list also binds whatever the server redirects to.
    av_dict_set(&options, "protocol_whitelist", "http,https,httpproxy,tcp,tls", 0);
    av_dict_set(&options, "user_agent", "Lumavex", 0);
    av_dict_set_int(&options, "tls_verify", 1, 0);
    av_dict_set_int(&options, "icy", 0, 0);
    av_dict_set_int(&options, "offset", saturatingCast<std::int64_t>(offset), 0);
    av_dict_set_int(&options, "rw_timeout", saturatingCast<std::int64_t>(timeoutSeconds * 1e6), 0);
    AVIOInterruptCB interrupt {
        [](void* token) -> int { return static_cast<std::stop_token*>(token)->stop_requested(); }, &connection->_stop};
    int result = avio_open2(&connection->_stream, url.absoluteString().c_str(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    if (result < 0)
        return failWith(error, connection->errorFor(result));

    std::uint8_t* location = nullptr;
    if (av_opt_get(connection->_stream, "location", AV_OPT_SEARCH_CHILDREN, &location) >= 0 && location)
        connection->_url = ZKURL::URLWithString(reinterpret_cast<const char*>(location)).value_or(url);
    av_free(location);
    return connection;
}

WebConnection::~WebConnection() { avio_closep(&_stream); }

std::optional<std::uint64_t> WebConnection::size() const
{
    std::int64_t size = avio_size(_stream);
    return size >= 0 ? std::optional<std::uint64_t>(size) : std::nullopt;
}

bool WebConnection::serverTakesRanges() const { return _stream->seekable & AVIO_SEEKABLE_NORMAL; }

std::optional<std::size_t> WebConnection::readSome(std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error)
{
    int count = avio_read_partial(_stream, buffer.data(), saturatingCast<int>(buffer.size()));
    if (count == AVERROR_EOF)
        return 0;
    if (count < 0)
        return failWith(error, errorFor(count));
    _position += count;
    return count;
}

std::shared_ptr<ZKError> WebConnection::errorFor(int code) const
{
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
