/*
 * Serves reads at any offset of a web resource from a temporary file that one thread fills.
 * connect() makes the first connection on the opener's thread; then run() loops on its own:
 * nextOffset() chooses a place, fetch() writes one block to the file and enters it in `loaded`,
 * and waiting readers wake to look again. Bytes reach the file before their range is entered, so a
 * reader finds whatever `loaded` promises. The connection, the block and the retry count belong to
 * the download thread once it runs and need no lock.
 */
#include <lumavex/platform/container/WebSource.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/container/WebConnection.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <list>
#include <unistd.h>

namespace lumavex {
namespace {

constexpr std::size_t blockSize = 64 << 10;
/// Reading on through this much is taken to be quicker than a new request.
constexpr std::uint64_t shortestJump = 256 << 10;
/// A stream that may have no end is fetched only this far ahead of its readers.
constexpr std::uint64_t longestOpenEndedLead = 64 << 20;
constexpr std::uint64_t longestLimitedLead = 8 << 20;
constexpr std::chrono::milliseconds progressInterval {50};
/// A broken download is tried again after this, and then after twice as long each time, a few times: a moment's
/// break in the network then costs a stall rather than the movie.
constexpr std::chrono::milliseconds firstRetryPause {200};
// The pauses are 200, 400, 800 and 1600 ms, three seconds in all; a fifth failure in a row ends
// the download.
constexpr unsigned retryCount = 4;

FileDescriptor namelessTemporaryFile()
{
    std::error_code ignored;
    std::string path = std::filesystem::temp_directory_path(ignored) / "lumavex-XXXXXX";
    FileDescriptor file(mkostemp(path.data(), O_CLOEXEC));
    // The open descriptor keeps the file alive without its name, and the system frees the space
    // when it closes, even after a crash.
    if (file)
        unlink(path.c_str());
    return file;
}

} // namespace

/// What the source shares with its thread, which may outlive it by a moment.
class WebSource::Download {
public:
    explicit Download(NetworkOptions options)
        : _options(std::move(options))
    {
    }

    bool connect(const ZKURL& address, std::shared_ptr<ZKError>* error)
    {
        // Taken before connecting, so transferRate counts the time for connecting too.
        _requested = std::chrono::steady_clock::now();
        _cache = namelessTemporaryFile();
        if (!_cache)
            return failWith(error, ZKError::errorWithErrno(errno, "The download's temporary file"));
        // Passes on a cancellation of the opening thread's work only while connect runs;
        // afterwards the opener's token no longer touches the download.
        std::stop_callback forwarding(Cancellation::current(), [this] { stop.request_stop(); });
        _connection = WebConnection::open(address, 0, _options, stop.get_token(), error);
        if (!_connection)
            return false;
        // Cancelled just as the connection was made: a download that never starts would keep its readers waiting.
        if (stop.stop_requested())
            return failWith(error, ZKError::errorWithStatus(errCancelled, "The download was cancelled."));
        // Later requests go straight to where the redirections led.
        url = _connection->url();
        size = _connection->size();
        // Jumping needs the size as well, because nextOffset measures against it. This is settled
        // before the thread starts and never changes, so it's read without the lock.
        _canJump = size && _connection->serverTakesRanges();
        return true;
    }

    void run()
    {
        std::shared_ptr<ZKError> error;
        // Set one interval back so that the first block is reported at once.
        auto lastReport = std::chrono::steady_clock::now() - progressInterval;
        while (auto offset = nextOffset()) {
            if (!fetch(*offset, &error)) {
                std::lock_guard lock(mutex);
                failure = error;
                break;
            }
            _changed.notify_all();
            if (auto now = std::chrono::steady_clock::now(); now - lastReport >= progressInterval) {
                lastReport = now;
                reportProgress();
            }
        }
        _connection.reset();
        // Readers still waiting must see a failure that was just stored, and the last report
        // covers blocks that came within the interval.
        _changed.notify_all();
        reportProgress();
    }

    std::optional<std::size_t> read(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error)
    {
        std::unique_lock lock(mutex);
        auto isPastEnd = [&] { return size && offset >= *size; };
        // Tells nextOffset where to go. A list keeps this iterator valid while other readers add
        // and remove theirs.
        auto place = _awaited.insert(_awaited.end(), offset);
        _furthestRead = std::max(_furthestRead, offset);
        _lastRead = offset;
        _changed.notify_all();
        _changed.wait(
            lock, Cancellation::current(), [&] { return firstMissing(offset) > offset || isPastEnd() || failure; });
        _awaited.erase(place);

        // Only the unbroken run from the offset counts: with bytes 0 to 100 here, a read of 64 at
        // 60 gives 40. Bytes already here are handed out even after a failure or cancellation.
        std::size_t count = std::min<std::uint64_t>(buffer.size(), firstMissing(offset) - offset);
        if (count == 0 && !isPastEnd())
            return failWith(
                error, failure ? failure : ZKError::errorWithStatus(errCancelled, "Reading was cancelled."));
        // Ranges are only ever added or merged, so the bytes stay readable without the lock, and a
        // slow disk doesn't hold up the download.
        lock.unlock();
        ssize_t result = count ? TEMP_FAILURE_RETRY(pread(_cache.get(), buffer.data(), count, off_t(offset))) : 0;
        if (result < 0)
            return failWith(error, ZKError::errorWithErrno(errno, "The download's temporary file"));
        return result;
    }

    void setLimitsReadAhead(bool limits)
    {
        std::lock_guard lock(mutex);
        _limitsReadAhead = limits;
        _changed.notify_all();
    }

    ZKURL url;
    std::stop_source stop;
    // Guards the four fields below, and _position, _awaited, _furthestRead, _lastRead and
    // _limitsReadAhead. After connect only the download thread writes `size`, so that thread may
    // read it unlocked.
    std::mutex mutex;
    std::optional<std::uint64_t> size;
    // Sorted, with no two ranges overlapping or touching; the binary searches below rely on it.
    std::vector<ByteRange> loaded;
    std::shared_ptr<ZKError> failure;
    std::optional<double> transferRate;

private:
    std::uint64_t firstMissing(std::uint64_t from) const
    {
        // Finds the first range that ends after `from`. With 0–100 and 200–300 loaded, 50 gives
        // 100, while 100 and 150 give themselves, being missing.
        auto range = std::ranges::upper_bound(loaded, from, {}, &ByteRange::end);
        return range != loaded.end() && range->offset <= from ? range->end() : from;
    }

    void addLoaded(ByteRange range)
    {
        // first to last are the ranges that overlap or touch the new one. Adding 100–200 between
        // 0–100 and 200–300 replaces both with 0–300; with none touched, nothing is erased and the
        // range is inserted in its sorted place.
        auto first = std::ranges::lower_bound(loaded, range.offset, {}, &ByteRange::end);
        auto last = std::ranges::upper_bound(loaded, range.end(), {}, &ByteRange::offset);
        if (first != last) {
            std::uint64_t start = std::min(range.offset, first->offset);
            range = {start, std::max(range.end(), last[-1].end()) - start};
        }
        loaded.insert(loaded.erase(first, last), range);
    }

    // An unknown size is never complete; fetch fills it in when such a stream ends.
    bool isComplete() const { return size && firstMissing(0) >= *size; }

    bool wantsMore() const
    {
        if (_limitsReadAhead)
            return !_awaited.empty() || firstMissing(_lastRead) - _lastRead < longestLimitedLead;
        // With a known size everything is fetched. The min keeps the unsigned difference from
        // wrapping when a reader waits beyond _position.
        return size || _position - std::min(_position, _furthestRead) < longestOpenEndedLead;
    }

    /// Where to read next; nothing when all is here or nobody wants more.
    std::optional<std::uint64_t> nextOffset()
    {
        std::unique_lock lock(mutex);
        _changed.wait(lock, stop.get_token(), [&] { return isComplete() || wantsMore(); });
        // The wait also returns on a stop, whatever its condition says.
        if (stop.stop_requested() || isComplete())
            return std::nullopt;
        if (!_canJump)
            return _position;

        auto wanted = std::ranges::find_if(
            _awaited, [&](auto offset) { return offset < *size && firstMissing(offset) == offset; });
        // From position 1000000, a reader at 1200000 is reached by reading on, as 200000 is under
        // 262144; one at 1300000, or anywhere behind, gets a new request.
        if (wanted != _awaited.end())
            return *wanted >= _position && *wanted - _position < shortestJump ? _position : *wanted;
        // With no reader to serve, goes on from here past what is loaded, and at the end returns
        // to the first gap, which exists because the download isn't complete.
        std::uint64_t next = firstMissing(_position);
        if (next >= *size)
            return firstMissing(0);
        return next - _position < shortestJump ? _position : next;
    }

    /// False when the download has failed. A failed read of a server that takes ranges pauses and leaves the
    /// next try to the caller.
    bool fetch(std::uint64_t offset, std::shared_ptr<ZKError>* error)
    {
        if (!_connection || _connection->position() != offset)
            _connection = WebConnection::open(url, offset, _options, stop.get_token(), error);
        auto count = _connection ? _connection->readSome(_block, error) : std::nullopt;
        // nextOffset gives only offsets below a known size, so an end here is a broken connection.
        if (count == 0u && size)
            count = failWith(
                error, ZKError::errorWithStatus(errInputOutput, url.host() + " closed the connection early."));
        if (!count) {
            _connection.reset();
            // Without ranges a new request would start from the first byte again, so there is
            // nothing to resume.
            if (!_canJump || _failedTries >= retryCount)
                return false;
            const auto tries = _failedTries++;
            return pauseBeforeRetry(firstRetryPause * (1 << tries));
        }
        _failedTries = 0;
        if (!writeFully(_cache.get(), Bytes(_block).first(*count), offset))
            return failWith(error, ZKError::errorWithErrno(errno, "The download's temporary file"));

        std::lock_guard lock(mutex);
        _position = offset + *count;
        // The end of a stream of unknown length is what tells its size, and readers past it then
        // get 0 bytes.
        if (*count == 0)
            size = offset;
        else
            addLoaded({offset, *count});
        if (isComplete() && !transferRate) {
            std::chrono::duration<double> taken = std::chrono::steady_clock::now() - _requested;
            transferRate = double(*size) / std::max(taken.count(), 1e-6);
        }
        return true;
    }

    /// False when the download is stopped meanwhile.
    bool pauseBeforeRetry(std::chrono::milliseconds pause)
    {
        std::unique_lock lock(mutex);
        // The condition stays false so that readers' notifications don't cut the pause short; only
        // time or a stop ends it.
        _changed.wait_for(lock, stop.get_token(), pause, [] { return false; });
        return !stop.stop_requested();
    }

    void reportProgress() const
    {
        // Called on the download thread without the mutex held, so the callback may ask the source
        // for its size or ranges.
        if (_options.didProgress && !stop.stop_requested())
            _options.didProgress();
    }

    const NetworkOptions _options;
    std::chrono::steady_clock::time_point _requested;
    FileDescriptor _cache;
    std::unique_ptr<WebConnection> _connection;
    std::vector<std::uint8_t> _block = std::vector<std::uint8_t>(blockSize);
    bool _canJump = false;
    std::uint64_t _position = 0;
    /// Since the last read that worked.
    unsigned _failedTries = 0;

    // Serves both readers and the download thread, hence notify_all; the _any kind is needed for
    // waits that take a stop token.
    std::condition_variable_any _changed;
    /// The offsets that readers are waiting for, oldest first.
    std::list<std::uint64_t> _awaited;
    std::uint64_t _furthestRead = 0;
    std::uint64_t _lastRead = 0;
    bool _limitsReadAhead = false;
};

std::shared_ptr<ByteSource> WebSource::open(
    const ZKURL& url, const NetworkOptions& options, std::shared_ptr<ZKError>* error)
{
    auto download = std::make_shared<Download>(options);
    if (!download->connect(url, error))
        return nullptr;
    return std::shared_ptr<WebSource>(new WebSource(std::move(download)));
}

// _download is declared before _thread and so is set when the thread's function copies it. That
// copy keeps the Download alive for the thread.
WebSource::WebSource(std::shared_ptr<Download> download)
    : _download(std::move(download))
    , _thread(ZKThread::start("Lumavex: download", [download = _download] { download->run(); }))
{
}

WebSource::~WebSource()
{
    // Comes before the join because it's what ends the thread's waits and interrupts its
    // connection.
    _download->stop.request_stop();
    _thread->join();
}

// Needs no lock, since connect sets it before the thread starts and nothing changes it later.
std::optional<ZKURL> WebSource::url() const { return _download->url; }

std::optional<std::uint64_t> WebSource::size() const
{
    std::lock_guard lock(_download->mutex);
    return _download->size;
}

std::vector<ByteRange> WebSource::loadedRanges() const
{
    std::lock_guard lock(_download->mutex);
    return _download->loaded;
}

std::shared_ptr<ZKError> WebSource::failure() const
{
    std::lock_guard lock(_download->mutex);
    return _download->failure;
}

void WebSource::setLimitsReadAhead(bool limits) const { _download->setLimitsReadAhead(limits); }

std::optional<double> WebSource::transferRate() const
{
    std::lock_guard lock(_download->mutex);
    return _download->transferRate;
}

std::optional<std::size_t> WebSource::readSome(
    std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error) const
{
    return _download->read(offset, buffer, error);
}

} // namespace lumavex
