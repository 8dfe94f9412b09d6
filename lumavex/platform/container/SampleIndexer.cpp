#include <lumavex/platform/container/SampleIndexer.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/DamagedMovie.h>
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/MovieFileFields.h>

#include <algorithm>

namespace lumavex {
namespace {

/// Sound that is indexed frame by frame is presented in samples of at most this many frames.
constexpr std::uint32_t framesPerSoundSample = 1024;
/// Leaves room for sums of times.
constexpr std::uint64_t latestFragmentTime = 1ull << 60;

/// A table of counts and values, read as one value after another. The last one lasts for ever.
class RunLengths {
public:
    explicit RunLengths(const Box& table)
        : _fields(table.fields())
        , _rowsLeft(_fields.count(8))
    {
    }

    std::uint32_t next()
    {
        for (; _count == 0 && _rowsLeft > 0; --_rowsLeft) {
            _count = _fields.u32();
            _value = _fields.u32();
        }
        _count -= _count > 0;
        return _value;
    }

    [[nodiscard]] bool areAllOnes() const
    {
        ByteReader rows = _fields;
        for (std::size_t row = 0; row < _rowsLeft; ++row) {
            rows.skip(4);
            if (rows.u32() != 1)
                return false;
        }
        return true;
    }

private:
    VersionedFields _fields;
    std::size_t _rowsLeft;
    std::uint32_t _count = 0;
    std::uint32_t _value = 0;
};

class SampleSizes {
public:
    explicit SampleSizes(const Box& stbl)
        : _fields((stbl["stsz"] ? stbl["stsz"] : stbl["stz2"]).fields())
    {
        std::uint32_t first = _fields.u32();
        if (stbl["stsz"])
            _constant = first;
        else
            _bits = std::clamp(first & 0xFF, 4u, 32u);
        count = _fields.u32();
        if (!_constant)
            count = std::min<std::uint64_t>(count, _fields.remaining() * 8 / _bits);
    }

    [[nodiscard]] bool isConstant() const { return _constant != 0; }
    /// How many of the samples the largest of `sources` could hold.
    [[nodiscard]] std::uint64_t mostThatFit(std::span<const std::uint64_t> sources) const
    {
        return isConstant() ? std::min(count, std::ranges::max(sources) / _constant) : count;
    }
    std::uint32_t next()
    {
        if (_constant)
            return _constant;
        if (_bits >= 8)
            return std::uint32_t(_fields.number(_bits / 8));
        _isHighHalf = !_isHighHalf;
        return _isHighHalf ? ByteReader(_fields).u8() >> 4 : _fields.u8() & 15;
    }

    std::uint64_t count = 0;

private:
    VersionedFields _fields;
    std::uint32_t _constant = 0;
    std::uint32_t _bits = 32;
    bool _isHighHalf = false;
};

class Chunks {
public:
    struct Chunk {
        std::uint64_t offset = 0;
        std::uint32_t sampleCount = 0;
        std::uint32_t description = 1;
    };

    explicit Chunks(const Box& stbl)
        : _offsetSize(stbl["co64"] ? 8 : 4)
        , _offsets(stbl[_offsetSize == 8 ? "co64" : "stco"].fields())
        , _count(_offsets.count(_offsetSize))
        , _rows(stbl["stsc"].fields())
        , _rowsLeft(_rows.count(12))
    {
    }

    std::optional<Chunk> next()
    {
        if (++_number > _count)
            return std::nullopt;
        // The first row holds from the first chunk, whatever chunk it names: a table whose rows all began
        // later would leave every chunk empty.
        for (; _rowsLeft > 0 && (!_hasRow || ByteReader(_rows).u32() <= _number); --_rowsLeft) {
            _rows.skip(4);
            _chunk = {0, _rows.u32(), _rows.u32()};
            _hasRow = true;
        }
        _chunk.offset = _offsets.number(_offsetSize);
        return _chunk;
    }

private:
    std::size_t _offsetSize;
    VersionedFields _offsets;
    std::size_t _count;
    VersionedFields _rows;
    std::size_t _rowsLeft;
    std::size_t _number = 0;
    bool _hasRow = false;
    Chunk _chunk;
};

/// Which samples of a table decoding can start at, asked in the order of their numbers.
class SyncSamples {
public:
    explicit SyncSamples(const Box& stbl)
        : _areAll(!stbl["stss"])
    {
        // Decoding can also start at a partial sync sample, for the frames that are presented after it.
        for (std::string_view table : {"stss", "stps"}) {
            auto fields = stbl[table].fields();
            for (std::size_t left = fields.count(4); left > 0; --left)
                _numbers.push_back(fields.u32());
        }
        std::ranges::sort(_numbers);
    }

    /// `number` counts from 1, and must not be less than the one asked before.
    bool contains(std::uint64_t number)
    {
        for (; _next < _numbers.size() && _numbers[_next] < number; ++_next) { }
        return _areAll || (_next < _numbers.size() && _numbers[_next] == number);
    }

private:
    bool _areAll;
    std::vector<std::uint32_t> _numbers;
    std::size_t _next = 0;
};

/// Some writers state a step back as a huge duration.
std::uint32_t saneDuration(std::uint32_t duration) { return duration > 0xF0000000 ? 1 : duration; }

} // namespace

SampleIndexer::SampleIndexer(std::string name, std::vector<Media::Storage> storage, std::uint64_t& allowance)
    : _name(std::move(name))
    , _storage(std::move(storage))
    , _allowance(allowance)
{
    for (const auto& [format, source] : _storage)
        _sourceSizes.push_back(source->size().value_or(INT64_MAX));
}

std::uint16_t SampleIndexer::formatIndex(std::uint32_t description) const
{
    if (description < 1 || description > _storage.size())
        throw DamagedMovie("samples have description " + std::to_string(description) + ", which doesn't exist");
    return std::uint16_t(description - 1);
}

bool SampleIndexer::hasFixedPackets(std::uint16_t format) const
{
    const AudioStreamBasicDescription& stream = _storage[format].format->audio.stream;
    return stream.mFramesPerPacket > 0 && stream.mBytesPerPacket > 0;
}

void SampleIndexer::add(Sample sample)
{
    std::uint64_t sourceSize = _sourceSizes[sample.formatIndex];
    _isCutShort = _isCutShort || sample.offset > sourceSize || sample.size > sourceSize - sample.offset;
    if (_isCutShort)
        return;
    if (_allowance == 0)
        throw TooManySamples();
    --_allowance;
    sample.decodeTime = std::exchange(_nextDecodeTime, _nextDecodeTime + sample.duration);
    _samples.append(sample);
}

std::uint64_t SampleIndexer::addSoundFrames(std::uint64_t offset, std::uint64_t frames, std::uint16_t format)
{
    const AudioStreamBasicDescription& stream = _storage[format].format->audio.stream;
    std::uint64_t packetsPerSample = std::max(framesPerSoundSample / stream.mFramesPerPacket, 1u);
    for (std::uint64_t left = frames / stream.mFramesPerPacket; left > 0 && !_isCutShort;) {
        std::uint64_t packets = std::min(left, packetsPerSample);
        auto size = saturatingCast<std::uint32_t>(packets * stream.mBytesPerPacket);
        add({.offset = offset,
            .duration = std::uint32_t(packets * stream.mFramesPerPacket),
            .size = size,
            .formatIndex = format});
        offset += size;
        left -= packets;
    }
    return offset;
}

void SampleIndexer::addTable(const Box& stbl)
{
    // Times for samples whose sizes or places are missing come only from a table that was cut short:
    // read as a track of nothing, it would lose what the file holds and seem whole.
    bool hasTimes = stbl["stts"] && stbl["stts"].fields().count(8) > 0;
    bool hasPlaces = (stbl["stsz"] || stbl["stz2"]) && (stbl["stco"] || stbl["co64"]) && stbl["stsc"];
    if (hasTimes && !hasPlaces)
        throw DamagedMovie("a track's index gives its samples' times but not where they are");
    SampleSizes sizes(stbl);
    Chunks chunks(stbl);
    RunLengths durations(stbl["stts"]);
    RunLengths presentationOffsets(stbl["ctts"]);
    bool countsFrames = hasFixedPackets(0) && sizes.isConstant() && durations.areAllOnes();
    // A claim is checked before anything is read for it, against what the sources can hold.
    if (!countsFrames && sizes.mostThatFit(_sourceSizes) > _allowance)
        throw TooManySamples();
    SyncSamples syncSamples(stbl);
    std::uint64_t number = 0;

    std::uint64_t left = sizes.count;
    std::size_t chunkNumber = 0;
    auto isThere = [&](const Chunks::Chunk& chunk) {
        return chunk.description >= 1 && chunk.description <= _sourceSizes.size()
            && chunk.offset < _sourceSizes[chunk.description - 1];
    };
    for (auto chunk = chunks.next(); chunk && left > 0; chunk = chunks.next()) {
        std::uint64_t count = std::min<std::uint64_t>(chunk->sampleCount, left);
        ++chunkNumber;
        if (_isCutShort) {
            // A file that ends early loses all the chunks after the first one that it lacks. A chunk that is
            // there after one that isn't means a damaged table, whose samples would be shown out of place.
            if (count > 0 && _lostChunk && isThere(*chunk))
                throw DamagedMovie(formatString("chunk %lld of %@ lies past the end of its file, at byte %lld, "
                                                "but later chunks are there",
                    std::int64_t(_lostChunk->number), _name, saturatingCast<std::int64_t>(_lostChunk->offset)));
            left -= count;
            continue;
        }
        // The samples of a chunk are the ones that follow those of the chunk before: when a chunk claims
        // none, which no writer means, the rest can't be told apart.
        if (count == 0)
            throw DamagedMovie(formatString("the chunk table of %@ gives chunk %lld no samples, so the samples "
                                            "after it can't be placed",
                _name, std::int64_t(chunkNumber)));
        std::uint16_t format = formatIndex(chunk->description);
        left -= count;
        if (countsFrames && hasFixedPackets(format)) {
            addSoundFrames(chunk->offset, count, format);
            continue;
        }
        for (std::uint64_t offset = chunk->offset; count > 0 && !_isCutShort; --count) {
            std::uint32_t size = sizes.next();
            bool isSync = countsFrames || syncSamples.contains(++number);
            add({offset, 0, std::int32_t(presentationOffsets.next()), saneDuration(durations.next()), size, format,
                isSync});
            offset += size;
        }
        if (_isCutShort && !_lostChunk)
            _lostChunk = LostChunk {chunkNumber, chunk->offset};
    }
    if (sizes.count > 0 && hasTimes && _samples.empty() && !_isCutShort)
        throw DamagedMovie(
            formatString("the chunks of %@ hold none of the %lld samples that its index gives sizes and times for",
                _name, saturatingCast<std::int64_t>(sizes.count)));
}

void SampleIndexer::setFragmentDefaults(const Box& trex)
{
    auto fields = trex.fields();
    fields.skip(4);
    _defaults = {fields.u32(), fields.u32(), fields.u32(), fields.u32()};
}

std::uint64_t SampleIndexer::addFragment(const Box& traf, std::uint64_t fragmentOffset, std::uint64_t impliedOffset)
{
    auto header = traf["tfhd"].fields();
    header.skip(4);
    std::uint64_t base = header.flags & FragmentFlags::BaseIsFragment ? fragmentOffset : impliedOffset;
    if (header.flags & FragmentFlags::HasBaseOffset)
        base = header.u64();
    auto field
        = [&](std::uint32_t flag, std::uint32_t otherwise) { return header.flags & flag ? header.u32() : otherwise; };
    Defaults defaults {field(FragmentFlags::HasDescription, _defaults.description),
        field(FragmentFlags::HasDuration, _defaults.duration), field(FragmentFlags::HasSize, _defaults.size),
        field(FragmentFlags::HasSampleFlags, _defaults.flags)};

    if (Box tfdt = traf["tfdt"]; tfdt && !_isCutShort) {
        auto time = std::int64_t(std::min(tfdt.fields().wide(), latestFragmentTime));
        if (_samples.empty() || time > _samples.back().decodeTime)
            _nextDecodeTime = time;
        if (!_samples.empty())
            _samples.setLastDuration(saturatingCast<std::uint32_t>(_nextDecodeTime - _samples.back().decodeTime));
    }

    std::uint64_t offset = base;
    for (const Box& child : traf.children()) {
        if (child.is("trun"))
            offset = addRun(child, defaults, base, offset);
    }
    return offset;
}

std::uint64_t SampleIndexer::addRun(const Box& trun, const Defaults& defaults, std::uint64_t base, std::uint64_t offset)
{
    auto fields = trun.fields();
    auto field
        = [&](std::uint32_t flag, std::uint32_t otherwise) { return fields.flags & flag ? fields.u32() : otherwise; };
    std::uint32_t count = fields.u32();
    if (fields.flags & RunFlags::HasDataOffset)
        offset = base + fields.i32();
    std::uint32_t firstFlags = field(RunFlags::HasFirstSampleFlags, defaults.flags);
    std::uint16_t format = formatIndex(defaults.description);
    if (hasFixedPackets(format) && defaults.duration == 1
        && !(fields.flags & (RunFlags::HasDurations | RunFlags::HasSizes)))
        return addSoundFrames(offset, count, format);

    bool isVideo = _storage[format].format->mediaType == kTLMediaType_Video;
    for (std::uint32_t i = 0; i < count && !_isCutShort; ++i) {
        std::uint32_t duration = saneDuration(field(RunFlags::HasDurations, defaults.duration));
        std::uint32_t size = field(RunFlags::HasSizes, defaults.size);
        std::uint32_t flags = field(RunFlags::HasSampleFlags, i == 0 ? firstFlags : defaults.flags);
        auto presentationOffset = std::int32_t(field(RunFlags::HasPresentationOffsets, 0));
        if (fields.failed())
            break;
        bool isSync = !isVideo || !(flags & (SampleFlags::IsNotSync | SampleFlags::DependsOnOthers));
        add({offset, 0, presentationOffset, duration, size, format, isSync});
        offset += size;
    }
    return offset;
}

MediaRef SampleIndexer::takeMedia(Tetrakind type, std::int32_t timescale)
{
    _samples.shrinkToFit();
    return std::make_shared<IndexedMedia>(type, timescale, std::move(_storage), std::exchange(_samples, {}));
}

} // namespace lumavex
