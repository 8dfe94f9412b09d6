#include <lumavex/platform/container/SaveMovie.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/MovieIndex.h>
#include <lumavex/platform/container/TrackLayout.h>

#include <limits>

namespace lumavex {
namespace {

/// Takes the next bytes of the file.
using Output = std::function<bool(Bytes bytes, std::shared_ptr<ZKError>* error)>;

/// Gathers the file's bytes into blocks, and reports progress after a block that moves it on by a
/// whole percent: the one who is told may be in another process, and a large file has thousands of blocks.
class BlockSink final : public TrackLayout::Sink {
public:
    BlockSink(const Output& output, const SaveOptions& options, std::uint64_t fileSize)
        : _output(output)
        , _options(options)
        , _fileSize(fileSize)
    {
    }

    bool copy(const ByteSource& source, ByteRange range, std::shared_ptr<ZKError>* error) override
    {
        return fill(range.length, error,
            [&](std::uint64_t done, auto space) { return source.read(range.offset + done, space, error); });
    }

    bool write(Bytes bytes, std::shared_ptr<ZKError>* error) override
    {
        return fill(bytes.size(), error, [&](std::uint64_t done, auto space) {
            std::ranges::copy(bytes.subspan(done, space.size()), space.begin());
            return true;
        });
    }

    bool flush(std::shared_ptr<ZKError>* error)
    {
        _written += _used;
        if (!_output(Bytes(_block).first(std::exchange(_used, 0)), error))
            return false;
        const std::uint64_t percent = _written * 100 / _fileSize;
        // The whole file is told by whoever makes it whole, which may take a while yet.
        if (!_options.progress || std::exchange(_percentTold, percent) == percent || _written == _fileSize)
            return true;
        if (!_options.progress(double(_written) / double(_fileSize)))
            return failWith(error, ZKError::errorWithStatus(errCancelled, "Saving was cancelled."));
        return true;
    }

private:
    /// Small enough to stay in the processor's cache between the read and the write.
    static constexpr std::uint64_t blockSize = 256 << 10;

    bool fill(std::uint64_t length, std::shared_ptr<ZKError>* error, auto produce)
    {
        for (std::uint64_t done = 0; done < length;) {
            if (_used == _block.size() && !flush(error))
                return false;
            auto space = std::span(_block).subspan(_used, std::min(length - done, _block.size() - _used));
            if (!produce(done, space))
                return false;
            _used += space.size();
            done += space.size();
        }
        return true;
    }

    const Output& _output;
    const SaveOptions& _options;
    std::uint64_t _fileSize;
    std::vector<std::uint8_t> _block = std::vector<std::uint8_t>(std::min(blockSize, _fileSize));
    std::size_t _used = 0;
    std::uint64_t _written = 0;
    /// None yet, so that the first block is told.
    std::uint64_t _percentTold = std::numeric_limits<std::uint64_t>::max();
};

struct QueuedChunk {
    TrackLayout* layout;
    const TrackLayout::CopiedChunk* chunk;
};

/// All the chunks to copy, in the order in which the movie needs them.
std::vector<QueuedChunk> interleave(std::vector<TrackLayout>& layouts)
{
    std::vector<QueuedChunk> queue;
    for (TrackLayout& layout : layouts) {
        auto before = std::ssize(queue);
        for (const auto& chunk : layout.copiedChunks())
            queue.push_back({&layout, &chunk});
        std::ranges::inplace_merge(
            queue, queue.begin() + before, {}, [](QueuedChunk queued) { return queued.chunk->seconds; });
    }
    return queue;
}

/// The index says where the samples are, which depends on the size of the index.
Data indexAfter(std::uint64_t offset, MovieIndex index)
{
    for (;;) {
        Data box = index.box();
        std::uint64_t dataOffset = offset + box.size() + BoxHeader::longest;
        if (std::exchange(index.dataOffset, dataOffset) == dataOffset)
            return box;
    }
}

/// Reports the file whole, and fails with `errCancelled` when the answer is to stop after all.
bool tellsWhole(const SaveOptions& options, std::shared_ptr<ZKError>* error)
{
    if (!options.progress || options.progress(1))
        return true;
    return failWith(error, ZKError::errorWithStatus(errCancelled, "Saving was cancelled."));
}

/// `path` is empty for memory. All but the last report of progress, which `tellsWhole` gives.
bool writeMovie(const Composition& movie, const std::string& path, const SaveOptions& options, const Output& output,
    std::shared_ptr<ZKError>* error)
{
    if (!(movie.duration() < TLTimeMake(mostSeconds, 1)))
        return failWith(error, ZKError::errorWithStatus(errInvalidTime, "The movie is too long to save."));
    TrackLayout::Policy policy {
        .type = options.type.value_or(movieFileTypeForPath(path)),
        .refersTo =
            [&](const ByteSource& source) {
                return !options.isSelfContained && source.canBeReopened() && !source.isFile(path);
            },
        .keepsGoing = [&] { return !options.progress || options.progress(0); },
    };
    std::vector<TrackLayout> layouts;
    for (const Track& track : movie.tracks) {
        auto layout = TrackLayout::of(track, policy, error);
        if (!layout)
            return false;
        layouts.push_back(std::move(*layout));
    }

    std::vector<QueuedChunk> queue = interleave(layouts);
    std::uint64_t dataSize = 0;
    for (auto [layout, chunk] : queue)
        layout->place(*chunk, std::exchange(dataSize, dataSize + chunk->size));

    MovieIndex index {movie};
    for (const TrackLayout& layout : layouts)
        index.tracks.push_back(&layout.stored());
    Data fileType = fileTypeBox(policy.type);
    Data indexBox = indexAfter(fileType.size(), index);

    BlockSink sink(output, options, fileType.size() + indexBox.size() + BoxHeader::longest + dataSize);
    for (const Data& part : {fileType, indexBox, mediaDataHeader(dataSize)}) {
        if (!sink.write(part.bytes(), error))
            return false;
    }
    return std::ranges::all_of(queue, [&](QueuedChunk queued) {
        return queued.layout->send(*queued.chunk, sink, error);
    }) && sink.flush(error);
}

bool writeMovieInto(const Composition& movie, int descriptor, const std::string& path, const SaveOptions& options,
    std::shared_ptr<ZKError>* error)
{
    std::uint64_t offset = 0;
    auto output = [&](Bytes bytes, std::shared_ptr<ZKError>* failure) -> bool {
        if (!writeFully(descriptor, bytes, offset))
            return failWith(failure, ZKError::errorWithErrno(errno, path));
        offset += bytes.size();
        return true;
    };
    return writeMovie(movie, path, options, output, error);
}

} // namespace

bool saveMovie(
    const Composition& movie, const std::string& path, const SaveOptions& options, std::shared_ptr<ZKError>* error)
{
    auto file = ReplacingFile::create(path, error, options.isPrivate);
    return file && writeMovieInto(movie, file->descriptor(), path, options, error)
        && file->commit(error, [&](std::shared_ptr<ZKError>* failure) { return tellsWhole(options, failure); });
}

bool saveMovieInto(const Composition& movie, int descriptor, const std::string& path, const SaveOptions& options,
    std::shared_ptr<ZKError>* error)
{
    return writeMovieInto(movie, descriptor, path, options, error) && tellsWhole(options, error);
}

std::optional<Data> movieFileData(const Composition& movie, const SaveOptions& options, std::shared_ptr<ZKError>* error)
{
    std::vector<std::uint8_t> file;
    auto output = [&](Bytes bytes, std::shared_ptr<ZKError>*) {
        file.insert(file.end(), bytes.begin(), bytes.end());
        return true;
    };
    return writeMovie(movie, {}, options, output, error) && tellsWhole(options, error)
        ? std::optional<Data>(std::move(file))
        : std::nullopt;
}

} // namespace lumavex
