/*
 * Keeps finished downloads as pairs of files named by a hash of the URL, and hands one back when
 * the server's movie still looks the same. checkIn writes a pair and then calls makeRoom, which
 * drops the oldest entries; copyOf looks a pair up and compares it with the download at hand.
 * There is no state in memory beyond the directory and the capacity: each call works from the
 * files, and one that can't be read counts as absent.
 */
#include <lumavex/platform/oxil/OxilDiskCache.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Text.h>

namespace lumavex {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view mediaExtension = ".media";
constexpr std::string_view identifierExtension = ".url";
constexpr ByteRange comparedRange {0, 256 << 10};
constexpr std::chrono::hours entryLifetime {24};

/// A file's bytes under the URL that they came from, against which their references are resolved.
class CachedSource final : public ByteSource {
public:
    CachedSource(std::shared_ptr<ByteSource> file, ZKURL url)
        : _file(std::move(file))
        , _url(std::move(url))
    {
    }

    std::optional<ZKURL> url() const override { return _url; }
    std::optional<std::uint64_t> size() const override { return _file->size(); }
    std::optional<std::size_t> readSome(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error) const override
    {
        return _file->readSome(offset, buffer, error);
    }

private:
    const std::shared_ptr<ByteSource> _file;
    const ZKURL _url;
};

/// FNV-1a, which unlike std::hash is the same in every build.
std::uint64_t stableHash(std::string_view text)
{
    // The loop variable is unsigned, so bytes above 127 aren't sign-extended, and the product
    // wraps at 64 bits. File names come from this value: with another hash, entries already on
    // disk would still be listed but no longer found.
    std::uint64_t hash = 0xCBF29CE484222325;
    for (std::uint8_t byte : text)
        hash = (hash ^ byte) * 0x100000001B3;
    return hash;
}

std::string textOfFile(const fs::path& path) { return std::string(contentsOfFile(path).value_or(Data()).text()); }

bool hasCredentials(const ZKURL& url)
{
    // Split at slashes, the scheme is part 0, the blank between the two slashes part 1, and the
    // host with any user name part 2. An "@" further on, in the path, doesn't count.
    constexpr std::size_t authority = 2;
    auto components = split(url.absoluteString(), '/');
    return components.size() > authority && components[authority].find('@') != std::string_view::npos;
}

bool copyToFile(const ByteSource& source, std::uint64_t size, const fs::path& path)
{
    // A download of 2.5 MiB is copied as 1, 1 and 0.5 MiB. A failed read or write, or a
    // cancellation, returns before the commit.
    constexpr std::uint64_t blockSize = 1 << 20;
    auto file = ReplacingFile::create(path);
    for (std::uint64_t offset = 0; file && offset < size; offset += blockSize) {
        auto block = source.read({offset, std::min(blockSize, size - offset)});
        if (!block || ByteSource::Cancellation::current().stop_requested()
            || !writeFully(file->descriptor(), block->bytes(), offset))
            return false;
    }
    return file && file->commit();
}

} // namespace

OxilDiskCache::OxilDiskCache(fs::path directory, std::uint64_t capacity)
    : _directory(std::move(directory))
    , _capacity(capacity)
{
}

OxilDiskCache OxilDiskCache::sharedCache() { return OxilDiskCache(fs::path(userCacheDirectory()) / "downloads"); }

fs::path OxilDiskCache::fileFor(std::string_view identifier, std::string_view extension) const
{
    return _directory / formatString("%016llx%@", stableHash(identifier), extension);
}

std::vector<std::string> OxilDiskCache::checkedInIDs() const
{
    std::vector<std::string> identifiers;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(_directory, ignored)) {
        if (entry.path().extension() == identifierExtension)
            identifiers.push_back(textOfFile(entry.path()));
    }
    return identifiers;
}

void OxilDiskCache::remove(std::string_view identifier) const
{
    std::error_code ignored;
    // The bytes go before the identifier, so that an entry whose removal breaks off here is still
    // listed.
    fs::remove(fileFor(identifier, mediaExtension), ignored);
    fs::remove(fileFor(identifier, identifierExtension), ignored);
}

void OxilDiskCache::checkIn(const ByteSource& download) const
{
    auto url = download.url();
    auto size = download.size();
    if (!url || !size || *size > _capacity || hasCredentials(*url) || !download.isLoaded({0, *size}))
        return;
    std::error_code failure;
    fs::create_directories(_directory, failure);
    // This replaces the permissions of a directory that already existed, too.
    fs::permissions(_directory, fs::perms::owner_all, failure);
    if (failure)
        return;

    // The identifier goes first, so that there are never bytes that clearing the cache would miss.
    const std::string& identifier = url->absoluteString();
    // Two URLs with the same hash share file names, so the old bytes must go before the new
    // identifier is written, or they could pass for this URL's.
    remove(identifier);
    if (!writeFile(fileFor(identifier, identifierExtension), Data::copying(identifier).bytes())
        || !copyToFile(download, *size, fileFor(identifier, mediaExtension)))
        remove(identifier);
    makeRoom();
}

void OxilDiskCache::makeRoom() const
{
    std::error_code ignored;
    std::multimap<fs::file_time_type, std::string, std::greater<>> newestFirst;
    for (const std::string& identifier : checkedInIDs())
        newestFirst.emplace(fs::last_write_time(fileFor(identifier, identifierExtension), ignored), identifier);

    // A removed entry still counts towards the total, so those older than it go too. With room for
    // 512 MiB and entries of 300, 300 and 100, newest first, the totals are 300, 600 and 700, and
    // just the first stays.
    std::uint64_t total = 0;
    for (const auto& [time, identifier] : newestFirst) {
        std::error_code missing;
        std::uint64_t size = fs::file_size(fileFor(identifier, mediaExtension), missing);
        total += missing ? 0 : size;
        if (total > _capacity)
            remove(identifier);
    }
}

std::shared_ptr<ByteSource> OxilDiskCache::copyOf(const ByteSource& download) const
{
    auto url = download.url();
    // The full URL is compared because the file name holds no more than its hash.
    if (!url || textOfFile(fileFor(url->absoluteString(), identifierExtension)) != url->absoluteString())
        return nullptr;
    fs::path path = fileFor(url->absoluteString(), mediaExtension);
    std::error_code missing;
    auto written = fs::last_write_time(path, missing);
    // `missing` is tested first: the time is then the clock's minimum, and subtracting it could
    // overflow.
    auto file
        = missing || fs::file_time_type::clock::now() - written > entryLifetime ? nullptr : ByteSource::withFile(path);
    if (!file || file->size() != download.size())
        return nullptr;
    auto beginning = download.readAtMost(comparedRange);
    return beginning && beginning == file->readAtMost(comparedRange) ? std::make_shared<CachedSource>(file, *url)
                                                                     : nullptr;
}

} // namespace lumavex
