#include <lumavex/platform/graphics/PNGFile.h>

#include <lumavex/platform/base/DispatchQueue.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <thread>

#include <zlib.h>

namespace lumavex {
namespace {

/// With each row stated as its difference from the row above, the second level of compression makes
/// files of camera pictures smaller than the default level does with the pixels as they are, in a
/// third of the time.
constexpr int compressionLevel = 2;
/// Each band starts its compression afresh, so a smaller one compresses worse, and it would save
/// less time than a thread costs.
constexpr std::size_t leastBandSize = 256 * 1024;
/// What zlib takes in one call, less room for a band that rounds up to whole rows.
constexpr std::size_t mostBandSize = std::numeric_limits<uInt>::max() / 2;

/// The byte that begins each row of the file: its pixels less those of the row above.
constexpr std::uint8_t upFilter = 2;

/// Rows of the image, compressed as a piece of the file's one stream.
struct Band {
    int firstRow = 0;
    int rowCount = 0;
    /// Room for the worst case, of which only the first `compressedSize` bytes are written.
    std::unique_ptr<std::uint8_t[]> compressed;
    std::size_t compressedSize = 0;
    /// Of the rows as the stream holds them, filters included.
    uLong checksum = 0;
    std::size_t size = 0;
    /// False until it is compressed, also when compressing it failed or threw.
    bool isDone = false;
};

struct Shape {
    int width = 0;
    int channelCount = 0;
    /// Its filter and its pixels.
    std::size_t rowSize = 0;

    explicit Shape(const DWImage& image)
        : width(image.width())
        , channelCount(image.layout().hasAlpha() ? 4 : 3)
        , rowSize(1 + std::size_t(width) * channelCount)
    {
    }

    /// Lays `rowCount` rows of `image` from `firstRow` on out in RGB or RGBA, each after a byte for its filter.
    bool copyRows(const DWImage& image, int firstRow, int rowCount, std::uint8_t* rows) const
    {
        const auto alpha = channelCount == 4 ? AlphaInfo::Last : AlphaInfo::None;
        const DWImageRef part = image.cropped({0, double(firstRow), double(width), double(rowCount)});
        if (!part)
            return false;
        part->copyPixels({width, rowCount, 8 * channelCount, rowSize, std::uint32_t(alpha)}, rows + 1);
        return true;
    }
};

/// From the bottom up, so that the row above is still unchanged when it is needed.
void filter(std::uint8_t* rows, int rowCount, std::size_t rowSize)
{
    for (std::uint8_t* row = rows + rowCount * rowSize; row > rows; row -= rowSize) {
        row[0] = upFilter;
        const std::uint8_t* above = row - rowSize;
        for (std::size_t index = 1; index < rowSize; ++index)
            row[index] -= above[index];
    }
}

/// Compresses a band as a part of the stream: the last one ends it, the others end on a byte
/// boundary without ending it, so that the parts can be laid one after another.
void compressBand(const DWImage& image, const Shape& shape, bool isLast, Band& band)
{
    // The row above the band comes first, for the filter; the first row of the image has none,
    // which counts as zeros. Every other byte is written before it is read.
    const std::size_t size = shape.rowSize * (band.rowCount + 1);
    const auto rows = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (band.firstRow == 0)
        std::fill_n(rows.get(), shape.rowSize, 0);
    const bool isCopied = band.firstRow > 0 ? shape.copyRows(image, band.firstRow - 1, band.rowCount + 1, rows.get())
                                            : shape.copyRows(image, 0, band.rowCount, rows.get() + shape.rowSize);
    if (!isCopied)
        return;
    filter(rows.get(), band.rowCount, shape.rowSize);
    const Bytes filtered(rows.get() + shape.rowSize, size - shape.rowSize);
    if (filtered.size() > std::numeric_limits<uInt>::max())
        return;
    band.size = filtered.size();
    band.checksum = adler32_z(adler32(0, nullptr, 0), filtered.data(), filtered.size());

    z_stream stream {};
    constexpr int rawStream = -MAX_WBITS, memoryLevel = 8;
    if (deflateInit2(&stream, compressionLevel, Z_DEFLATED, rawStream, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // The bound is for a stream that ends; an end without one takes a few bytes more.
    constexpr std::size_t flushMarkerSize = 16;
    const std::size_t room = deflateBound(&stream, filtered.size()) + flushMarkerSize;
    band.compressed = std::make_unique_for_overwrite<std::uint8_t[]>(room);
    stream.next_in = const_cast<std::uint8_t*>(filtered.data());
    stream.avail_in = uInt(filtered.size());
    stream.next_out = band.compressed.get();
    stream.avail_out = uInt(room);
    const int result = deflate(&stream, isLast ? Z_FINISH : Z_SYNC_FLUSH);
    band.compressedSize = stream.total_out;
    deflateEnd(&stream);
    band.isDone = isLast ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
}

std::vector<Band> bandsOf(const DWImage& image, const Shape& shape)
{
    const std::size_t size = shape.rowSize * image.height();
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    // As many as pay, one for each processor at most, but never one that zlib can't take at once.
    const std::size_t fewest = (size + mostBandSize - 1) / mostBandSize;
    const std::size_t most = std::min<std::size_t>(std::max(processors, fewest), image.height());
    const int count = int(std::clamp<std::size_t>(std::max(size / leastBandSize, fewest), 1, most));
    const int rowsEach = (image.height() + count - 1) / count;
    std::vector<Band> bands;
    for (int first = 0; first < image.height(); first += rowsEach)
        bands.push_back({.firstRow = first, .rowCount = std::min(rowsEach, image.height() - first)});
    return bands;
}

void appendBigEndian(std::vector<std::uint8_t>& file, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(std::uint8_t(value >> shift));
}

/// A chunk whose data is the pieces one after another.
void appendChunk(std::vector<std::uint8_t>& file, std::string_view type, std::initializer_list<Bytes> pieces)
{
    std::size_t length = 0;
    for (Bytes piece : pieces)
        length += piece.size();
    appendBigEndian(file, std::uint32_t(length));
    const std::size_t start = file.size();
    file.insert(file.end(), type.begin(), type.end());
    for (Bytes piece : pieces)
        file.insert(file.end(), piece.begin(), piece.end());
    appendBigEndian(file, std::uint32_t(crc32_z(crc32(0, nullptr, 0), file.data() + start, file.size() - start)));
}

std::array<std::uint8_t, 4> bigEndian(std::uint32_t value)
{
    return {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
}

} // namespace

Data encodePNGFile(const DWImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    const Shape shape(image);
    std::vector<Band> bands = bandsOf(image, shape);
    // What a band throws, such as a failure to allocate, leaves it undone: the others refer to the
    // bands, so they have to be waited for in any case.
    auto compress = [&](std::size_t index) noexcept {
        try {
            compressBand(image, shape, index + 1 == bands.size(), bands[index]);
        } catch (const std::exception&) {
        }
    };
    // The caller compresses the first band while the queue's threads take the others.
    DispatchGroup others;
    for (std::size_t index = 1; index < bands.size(); ++index)
        others.async(*DispatchQueue::global(), [&, index] { compress(index); });
    compress(0);
    others.wait();
    if (!std::ranges::all_of(bands, &Band::isDone))
        return {};

    uLong checksum = bands[0].checksum;
    for (std::size_t index = 1; index < bands.size(); ++index)
        checksum = adler32_combine(checksum, bands[index].checksum, z_off_t(bands[index].size));

    std::vector<std::uint8_t> file {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    constexpr std::uint8_t bitDepth = 8, rgb = 2, rgba = 6, deflated = 0, fiveFilters = 0, notInterlaced = 0;
    std::vector<std::uint8_t> header;
    appendBigEndian(header, image.width());
    appendBigEndian(header, image.height());
    header.insert(header.end(), {bitDepth, shape.channelCount == 4 ? rgba : rgb, deflated, fiveFilters, notInterlaced});
    appendChunk(file, "IHDR", {header});
    // A stream of deflated data with a window of 32 KB, made for speed, with its check value at the end.
    constexpr std::array<std::uint8_t, 2> streamHeader {0x78, 0x5E};
    const auto trailer = bigEndian(std::uint32_t(checksum));
    for (std::size_t index = 0; index < bands.size(); ++index) {
        appendChunk(file, "IDAT",
            {index == 0 ? Bytes(streamHeader) : Bytes(),
                Bytes(bands[index].compressed.get(), bands[index].compressedSize),
                index + 1 == bands.size() ? Bytes(trailer) : Bytes()});
    }
    appendChunk(file, "IEND", {});
    return Data(std::move(file));
}

} // namespace lumavex
