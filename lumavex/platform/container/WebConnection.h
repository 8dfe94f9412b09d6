#pragma once

#include <lumavex/platform/container/ByteSource.h>

struct AVIOContext;

namespace lumavex {

/// One response from a web server, read from start to end.
class WebConnection {
public:
    /// Asks for the bytes from `offset` on. Every wait, now and later, ends when `stop` is requested.
    /// Redirections are followed as `options` allows.
    [[nodiscard]] static std::unique_ptr<WebConnection> open(const ZKURL& url, std::uint64_t offset,
        const NetworkOptions& options, std::stop_token stop, std::shared_ptr<ZKError>* error);
    ~WebConnection();

    /// After any redirection.
    [[nodiscard]] const ZKURL& url() const { return _url; }
    /// Of the whole resource.
    [[nodiscard]] std::optional<std::uint64_t> size() const;
    [[nodiscard]] bool serverTakesRanges() const;
    [[nodiscard]] std::uint64_t position() const { return _position; }
    /// Gives no bytes at the end.
    [[nodiscard]] std::optional<std::size_t> readSome(std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error);

private:
    WebConnection() = default;
    [[nodiscard]] std::shared_ptr<ZKError> errorFor(int code) const;

    ZKURL _url;
    std::uint64_t _position = 0;
    std::stop_token _stop;
    AVIOContext* _stream = nullptr;
};

} // namespace lumavex
