/*
 * Provides byte sources for files, memory and things that couldn't be opened, and the reading
 * loops that all sources share. The factories pick the kind of source, leaving http and https to
 * WebSource. Each source supplies readSome, which may give fewer bytes than asked for; read and
 * readAtMost call it repeatedly and take a count of 0 as the end. Failure comes back as a null,
 * empty or false result, with the reason passed through the error argument.
 */
#include <lumavex/platform/container/ByteSource.h>

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/WebSource.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavex {
namespace {

// Each thread has its own token, so a Cancellation must be destroyed on the thread that made it,
// and nested ones in reverse order, for the right token to come back.
thread_local std::stop_token currentStopToken;

class FileSource final : public ByteSource {
public:
    // The status is taken once, at opening, so size() doesn't follow later changes to the file's
    // length.
    FileSource(FileDescriptor file, const struct stat& status, ZKURL url)
        : _file(std::move(file))
        , _status(status)
        , _url(std::move(url))
    {
    }

    std::optional<ZKURL> url() const override { return _url; }
    std::optional<std::uint64_t> size() const override { return _status.st_size; }
    // Opening again goes by path, which gives these bytes only while the path still leads to the
    // file held open here.
    bool canBeReopened() const override { return isFile(_url.path()); }

    bool isFile(const std::string& path) const override
    {
        struct stat other {};
        // Device and inode together identify a file, so a link to it matches and a replacement
        // under the same name doesn't. The open descriptor keeps the inode from being reused. A
        // path that can't be examined counts as a different file.
        return stat(path.c_str(), &other) == 0 && other.st_dev == _status.st_dev && other.st_ino == _status.st_ino;
    }

    std::optional<std::size_t> readSome(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error) const override
    {
        // This also keeps the offset within what the signed off_t can hold, since the size came
        // from one.
        if (offset >= *size())
            return 0;
        // pread takes its own offset and leaves the descriptor's position alone, so threads can
        // read at once without disturbing one another. A call interrupted by a signal is repeated.
        ssize_t count = TEMP_FAILURE_RETRY(pread(_file.get(), buffer.data(), buffer.size(), off_t(offset)));
        if (count < 0)
            return failWith(error, ZKError::errorWithErrno(errno, _url.path()));
        return count;
    }

private:
    FileDescriptor _file;
    struct stat _status;
    ZKURL _url;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(Data data)
        : _data(std::move(data))
    {
    }

    std::optional<std::uint64_t> size() const override { return _data.size(); }

    std::optional<std::size_t> readSome(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>*) const override
    {
        Data part = _data.slice(offset, buffer.size());
        std::ranges::copy(part, buffer.begin());
        return part.size();
    }

private:
    Data _data;
};

class UnavailableSource final : public ByteSource {
public:
    UnavailableSource(ZKURL url, std::shared_ptr<ZKError> reason)
        : _url(std::move(url))
        , _reason(std::move(reason))
    {
    }

    std::optional<ZKURL> url() const override { return _url; }
    // With no size, loadedRanges is empty too, so isLoaded is false for every range.
    std::optional<std::uint64_t> size() const override { return std::nullopt; }
    std::shared_ptr<ZKError> failure() const override { return _reason; }

    std::optional<std::size_t> readSome(
        std::uint64_t, std::span<std::uint8_t>, std::shared_ptr<ZKError>* error) const override
    {
        return failWith(error, _reason);
    }

private:
    ZKURL _url;
    std::shared_ptr<ZKError> _reason;
};

std::shared_ptr<ZKError> endedEarly(const ByteSource& source, std::uint64_t offset)
{
    auto url = source.url();
    return ZKError::errorWithStatus(
        errEndOfFile, formatString("%@ has no byte %llu.", url ? url->lastPathComponent() : "The data", offset));
}

} // namespace

ByteSource::Cancellation::Cancellation(std::stop_token token)
    : _outer(std::exchange(currentStopToken, std::move(token)))
{
}

ByteSource::Cancellation::~Cancellation() { currentStopToken = std::move(_outer); }

std::stop_token ByteSource::Cancellation::current() { return currentStopToken; }

std::shared_ptr<ByteSource> ByteSource::withFile(const std::string& path, std::shared_ptr<ZKError>* error)
{
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    // When opening failed, fstat isn't called and can't overwrite errno. Asking the descriptor
    // rather than the path describes the very file that was opened, even if the path has changed
    // since.
    if (!file || fstat(file.get(), &status) != 0)
        return failWith(error, ZKError::errorWithErrno(errno, path));
    // Reading at any offset needs a regular file. A directory is reported as EISDIR, and pipes,
    // sockets and devices as EINVAL.
    if (!S_ISREG(status.st_mode))
        return failWith(error, ZKError::errorWithErrno(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, path));
    return std::make_shared<FileSource>(std::move(file), status, ZKURL::fileURLWithPath(path));
}

std::shared_ptr<ByteSource> ByteSource::withData(Data data) { return std::make_shared<MemorySource>(std::move(data)); }

std::shared_ptr<ByteSource> ByteSource::withURL(
    const ZKURL& url, const NetworkOptions& options, std::shared_ptr<ZKError>* error)
{
    if (url.isFileURL())
        return withFile(url.path(), error);
    if (url.scheme() == "http" || url.scheme() == "https")
        return WebSource::open(url, options, error);
    return failWith(error,
        ZKError::errorWithStatus(errInvalidDataReference, url.absoluteString() + " isn't a file, http or https URL."));
}

std::shared_ptr<ByteSource> ByteSource::unavailable(ZKURL url, std::shared_ptr<ZKError> reason)
{
    return std::make_shared<UnavailableSource>(std::move(url), std::move(reason));
}

bool ByteSource::isFile(const std::string&) const { return false; }

std::vector<ByteRange> ByteSource::loadedRanges() const
{
    // A source of known size counts as loaded from end to end, so one that still has to fetch its
    // bytes must override this.
    if (auto length = size())
        return {{0, *length}};
    return {};
}

bool ByteSource::isLoaded(ByteRange range) const
{
    // One loaded range has to cover the whole request. With 0 to 100 and 100 to 200 listed
    // separately, 50 to 150 isn't found to be loaded.
    return std::ranges::any_of(
        loadedRanges(), [&](ByteRange loaded) { return loaded.offset <= range.offset && range.end() <= loaded.end(); });
}

bool ByteSource::read(std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error) const
{
    while (!buffer.empty()) {
        auto count = readSome(offset, buffer, error);
        if (!count)
            return false;
        // Room is left in the buffer here, so 0 means the end of the source; without this check
        // the loop would ask for the same offset forever.
        if (*count == 0)
            return failWith(error, endedEarly(*this, offset));
        offset += *count;
        buffer = buffer.subspan(*count);
    }
    return true;
}

std::optional<Data> ByteSource::read(ByteRange range, std::shared_ptr<ZKError>* error) const
{
    auto data = readAtMost(range, error);
    // A failed read passes through with its own error, while a short one becomes an error that
    // names the first missing byte. Asking for 100 bytes at 950 of a source of 1000 gives 50, and
    // the error names byte 1000.
    if (data && data->size() < range.length)
        return failWith(error, endedEarly(*this, range.offset + data->size()));
    return data;
}

std::optional<Data> ByteSource::readAtMost(ByteRange range, std::shared_ptr<ZKError>* error) const
{
    constexpr std::uint64_t remoteStep = 1 << 20;
    // The inner min keeps the subtraction from wrapping below zero. With 1000 bytes in all, 300 at
    // offset 900 become 100, and any length at offset 1200 becomes 0.
    if (auto total = size())
        range.length = std::min(range.length, *total - std::min(*total, range.offset));
    // A server's word for the size is not enough to allocate on.
    std::uint64_t step = size() && !isRemote() ? range.length : remoteStep;

    std::vector<std::uint8_t> bytes;
    std::size_t filled = 0;
    while (filled < range.length) {
        // The buffer grows only once it is full. A remote read of 2.5 MiB resizes it to 1, 2 and
        // then 2.5 MiB, so it is never more than one step larger than what has arrived.
        if (filled == bytes.size())
            bytes.resize(std::min(range.length, filled + step));
        auto count = readSome(range.offset + filled, std::span(bytes).subspan(filled), error);
        if (!count)
            return std::nullopt;
        // The source ended sooner than its size promised, or gave no size; what was read is still
        // returned as a success.
        if (*count == 0)
            break;
        filled += *count;
    }
    // Cuts off the zeros that resizing added beyond the last byte read.
    bytes.resize(filled);
    return Data(std::move(bytes));
}

} // namespace lumavex
