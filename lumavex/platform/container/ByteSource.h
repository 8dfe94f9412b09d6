#pragma once

#include <lumavex/platform/base/ZKError.h>

#include <functional>
#include <stop_token>

namespace lumavex {

struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;

    [[nodiscard]] std::uint64_t end() const { return offset + length; }
    bool operator==(const ByteRange&) const = default;
};

struct NetworkOptions {
    /// How long a server may stay silent before a read fails.
    double timeoutSeconds = 20;
    /// Called on the downloading thread when more has arrived, and when the download ends or fails.
    std::function<void()> didProgress;
    /// When set, asked before each redirection is followed. A target that it refuses is never contacted,
    /// and the open fails with `errPermissionDenied`.
    std::function<bool(const ZKURL&)> allowsRedirect;
    /// A PEM file of the authorities that secure servers' certificates are checked against, in place
    /// of the system's, as for a private network; empty for the system's.
    std::string certificateAuthorities;
};

/// Bytes that can be read at any offset, by any number of threads at once: a file, memory, or a
/// resource on the web. A web resource downloads in the background, starting from where it was last
/// read, and a read waits for its bytes.
class ByteSource {
public:
    /// While one exists, its thread's reads stop waiting, with `errCancelled`, once a stop is requested.
    class Cancellation {
    public:
        explicit Cancellation(std::stop_token token);
        ~Cancellation();
        Cancellation(const Cancellation&) = delete;
        Cancellation& operator=(const Cancellation&) = delete;

        [[nodiscard]] static std::stop_token current();

    private:
        std::stop_token _outer;
    };

    virtual ~ByteSource() = default;

    /// It goes on reading the same contents if the file is later replaced or removed.
    [[nodiscard]] static std::shared_ptr<ByteSource> withFile(
        const std::string& path, std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] static std::shared_ptr<ByteSource> withData(Data data);
    /// Takes file, http and https URLs, and waits for a server's first answer.
    [[nodiscard]] static std::shared_ptr<ByteSource> withURL(
        const ZKURL& url, const NetworkOptions& options = {}, std::shared_ptr<ZKError>* error = nullptr);
    /// Stands for something that couldn't be opened: every read fails with `reason`.
    [[nodiscard]] static std::shared_ptr<ByteSource> unavailable(ZKURL url, std::shared_ptr<ZKError> reason);

    /// Where the bytes came from, after any redirection; nothing for memory.
    [[nodiscard]] virtual std::optional<ZKURL> url() const { return std::nullopt; }
    /// Nothing while a server hasn't said.
    [[nodiscard]] virtual std::optional<std::uint64_t> size() const = 0;
    /// Whether opening `url()` again would give these same bytes.
    [[nodiscard]] virtual bool canBeReopened() const { return url().has_value(); }
    /// Whether these are the bytes of the file that is now at `path`.
    [[nodiscard]] virtual bool isFile(const std::string& path) const;
    [[nodiscard]] virtual bool isRemote() const { return false; }
    /// What can be read without waiting, in order.
    [[nodiscard]] virtual std::vector<ByteRange> loadedRanges() const;
    [[nodiscard]] bool isLoaded(ByteRange range) const;
    /// Why the source is unavailable, or its download has stopped short.
    [[nodiscard]] virtual std::shared_ptr<ZKError> failure() const { return nullptr; }
    /// Whether a download goes only a few megabytes beyond what was last read.
    virtual void setLimitsReadAhead(bool) const { }
    /// Bytes a second from the request to the last byte, once all of a download has arrived.
    [[nodiscard]] virtual std::optional<double> transferRate() const { return std::nullopt; }

    /// Reads at least one byte, or none at the end.
    [[nodiscard]] virtual std::optional<std::size_t> readSome(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error) const
        = 0;
    /// Fails with `errEndOfFile` unless all the bytes are there.
    [[nodiscard]] bool read(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error = nullptr) const;
    [[nodiscard]] std::optional<Data> read(ByteRange range, std::shared_ptr<ZKError>* error = nullptr) const;
    /// Gives less where the source ends, and allocates only for bytes that exist.
    [[nodiscard]] std::optional<Data> readAtMost(ByteRange range, std::shared_ptr<ZKError>* error = nullptr) const;
};

} // namespace lumavex
