#include <lumavex/platform/container/MovieFileReader.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/DamagedMovie.h>
#include <lumavex/platform/container/HeaderBoxes.h>
#include <lumavex/platform/container/MetadataBoxes.h>
#include <lumavex/platform/container/MovieFileFields.h>
#include <lumavex/platform/container/ReferenceResolver.h>
#include <lumavex/platform/container/SampleDescription.h>
#include <lumavex/platform/container/SampleIndexer.h>
#include <lumavex/platform/container/StoredText.h>
#include <lumavex/platform/container/StreamSoundFields.h>
#include <lumavex/platform/container/TimedText.h>

namespace lumavex {
namespace {

constexpr std::uint64_t largestIndex = 1 << 30;
constexpr std::uint64_t mostSamples = 1 << 25;
/// Real samples take a few bytes of the data or of the index.
constexpr std::uint64_t dataBytesPerSample = 4;
// Files put only a few boxes before their index: a type, some data and padding. Past this many, what
// follows is junk rather than a movie. Each costs only a look at its header, so the bound is generous
// enough for a writer that pads with many small boxes.
constexpr std::size_t mostBoxesBeforeIndex = 1 << 20;
constexpr std::size_t mostTracks = 1024;
constexpr std::size_t mostDescriptions = 1024;
/// In ticks of any scale. Sums of such times, in the product of two scales, still fit.
constexpr std::int64_t latestTime = 1ll << 52;

/// The boxes of a file that make up its index.
struct IndexBoxes {
    struct Fragment {
        std::uint64_t offset;
        Data box;
    };

    Tetrakind brand = 0;
    Data movie;
    std::vector<Fragment> fragments;
    std::uint64_t byteCount = 0;
    /// Where the search for the movie's index gave up, having looked at as many boxes as it may.
    std::optional<std::uint64_t> searchEnd;
};

/// Reads the headers of boxes that follow one another through a window of the file, so that a file of
/// many small boxes costs one read for many boxes rather than one for each. The window grows while the
/// boxes are small, and shrinks to one header after a large one, so that samples are never read.
class HeaderWindow {
public:
    explicit HeaderWindow(const ByteSource& source)
        : _source(source)
    {
    }

    /// The bytes at `offset` that can hold a header: fewer near the end, none past it.
    std::optional<Bytes> at(std::uint64_t offset, std::shared_ptr<ZKError>* error)
    {
        if (offset < _offset || offset - _offset + BoxHeader::longest > _window.size()) {
            bool followsClosely = offset >= _previous && offset - _previous <= _size;
            _size = followsClosely ? std::min(2 * _size, largestWindow) : BoxHeader::longest;
            auto window = _source.readAtMost({offset, _size}, error);
            if (!window)
                return std::nullopt;
            _window = std::move(*window);
            _offset = offset;
        }
        _previous = offset;
        std::size_t position = offset - _offset;
        return _window.bytes().subspan(position, std::min(_window.size() - position, BoxHeader::longest));
    }

private:
    static constexpr std::size_t largestWindow = 64 << 10;

    const ByteSource& _source;
    Data _window;
    std::uint64_t _offset = 0;
    std::uint64_t _previous = 0;
    std::size_t _size = BoxHeader::longest;
};

std::optional<IndexBoxes> readIndexBoxes(const ByteSource& source, std::shared_ptr<ZKError>* error)
{
    IndexBoxes index;
    HeaderWindow headers(source);
    bool needsMore = true;
    std::size_t boxesBeforeIndex = 0;
    for (std::uint64_t offset = 0; needsMore;) {
        auto start = headers.at(offset, error);
        if (!start)
            return std::nullopt;
        auto header = BoxHeader::parse(*start);
        if (!header)
            break;

        bool isMovie = header->type == fourCC("moov") && index.movie.empty();
        if (index.movie.empty() && !isMovie && ++boxesBeforeIndex > mostBoxesBeforeIndex) {
            index.searchEnd = offset;
            break;
        }
        if (header->type == fourCC("ftyp")) {
            index.brand = ByteReader(start->subspan(std::min(header->headerSize, start->size()))).u32();
        } else if (isMovie || header->type == fourCC("moof")) {
            auto box = source.readAtMost({offset, std::min(header->size, largestIndex - index.byteCount)}, error);
            if (!box)
                return std::nullopt;
            if (box->size() < header->size && header->size != UINT64_MAX)
                break;
            index.byteCount += box->size();
            if (isMovie) {
                index.movie = *box;
                needsMore = bool(Box::first(box->bytes())["mvex"]);
            } else {
                index.fragments.push_back({offset, *box});
            }
        }
        if (header->size > INT64_MAX - offset)
            break;
        offset += header->size;
    }
    return index;
}

/// The chapters that some writers list in user data, in tenths of a microsecond.
std::vector<TimedText> listedChapters(const Data& list)
{
    VersionedFields fields(list.bytes());
    fields.skip(fields.version ? 4 : 0);
    std::vector<TimedText> chapters;
    for (int left = fields.u8(); left > 0; --left) {
        TLTime start = TLTimeMake(std::clamp<std::int64_t>(fields.i64(), 0, latestTime), 10'000'000);
        std::string title = textFromStoredBytes(fields.text(fields.u8()));
        if (!fields.failed())
            chapters.push_back({{start, kTLTimeZero}, title});
    }
    return chapters;
}

/// Only a track's chapters follow edits, so the list gives way to one.
void adoptListedChapters(Composition& movie)
{
    auto& userData = movie.metadata.userData;
    auto list = std::ranges::find(userData, fourCC("chpl"), &UserDataEntry::type);
    if (list != userData.end() && (!chapterTracks(movie).empty() || setChapters(movie, listedChapters(list->data))))
        userData.erase(list);
}

/// The edits as far as the media that is there can fill them.
EditList withinMedia(const EditList& edits)
{
    for (const PlacedEdit& edit : edits.edits()) {
        if (edit.media && edit.mediaRange.end() > edit.media->duration())
            return edits.slice({kTLTimeZero, std::max(edit.start, edit.toTrackTime(edit.media->duration()))});
    }
    return edits;
}

class Reader {
public:
    Reader(const std::shared_ptr<const ByteSource>& source, const OpenOptions& options, IndexBoxes index)
        : _index(std::move(index))
        , _moov(Box::first(_index.movie.bytes()))
        , _resolver(source, options)
        , _result {.source = source, .container = std::string(OpenedMovie::movieFile), .brand = _index.brand}
    {
    }

    OpenedMovie read()
    {
        if (!_moov && _index.searchEnd)
            throw DamagedMovie(formatString("its index, if it has one, lies beyond the first %lld boxes, %.1f MB into "
                                            "the file, which is as far as the reader looks",
                std::int64_t(mostBoxesBeforeIndex), double(*_index.searchEnd) / (1 << 20)));
        if (!_moov)
            throw DamagedMovie("its index is missing or cut short");
        if (_moov["cmov"])
            throw DamagedMovie("its index is compressed, which we don't read");
        Composition& movie = _result.composition;
        readMovieHeader(_moov["mvhd"], movie);
        movie.metadata = readMetadata(_moov);

        for (const Box& child : _moov.children()) {
            if (child.is("trak"))
                beginTracks(child);
        }
        _allowance = sampleAllowance();
        const std::uint64_t allowed = _allowance;
        try {
            for (PendingTrack& pending : _pending)
                pending.indexer.addTable(pending.trak["mdia"]["minf"]["stbl"]);
            readFragments();
        } catch (const TooManySamples& claim) {
            throw DamagedMovie(formatString("%s: a file of its size may have %lld, one for each byte of its index and "
                                            "each %lld bytes of its samples' data, and none more than %lld",
                claim.what(), std::int64_t(allowed), std::int64_t(dataBytesPerSample), std::int64_t(mostSamples)));
        }
        for (PendingTrack& pending : _pending)
            finishTrack(pending);

        adoptListedChapters(movie);
        _result.unresolved = _resolver.unresolved();
        return std::move(_result);
    }

private:
    struct PendingTrack {
        Box trak;
        Track track;
        Tetrakind type;
        std::int32_t timescale;
        SampleIndexer indexer;
        /// The indexer's formats, which are still the reader's own to correct until the track is added.
        std::vector<std::shared_ptr<TLFormatDescription>> formats;
    };

    /// The data of a missing source can't be counted.
    std::uint64_t sampleAllowance() const
    {
        constexpr std::uint64_t forUnknownData = 1 << 20;
        bool hasUnknownData = !_resolver.unresolved().empty() || !_result.source->size();
        return std::min(mostSamples,
            _index.byteCount + _resolver.byteCount() / dataBytesPerSample + (hasUnknownData ? forUnknownData : 0));
    }

    /// A track box that claims the rest of the index, as one of size 0 does, holds the tracks that follow
    /// it. They are still tracks of the movie, in their order, and none is part of another.
    void beginTracks(const Box& trak)
    {
        std::vector<Box> waiting {trak};
        while (!waiting.empty()) {
            Box next = waiting.back();
            waiting.pop_back();
            beginTrack(next);
            std::vector<Box> children = next.children();
            std::ranges::copy_if(children | std::views::reverse, std::back_inserter(waiting),
                [](const Box& child) { return child.is("trak"); });
        }
    }

    void beginTrack(const Box& trak)
    {
        if (_pending.size() == mostTracks)
            throw DamagedMovie("it has too many tracks");
        Track track;
        std::int32_t timescale = readTrackProperties(trak, track);
        Tetrakind type = ByteReader(trak["mdia"]["hdlr"].contentsAfter(8)).u32();
        std::vector<std::shared_ptr<TLFormatDescription>> formats;
        SampleIndexer indexer("track " + std::to_string(track.id),
            readStorage(trak["mdia"]["minf"], type, timescale, formats), _allowance);
        if (type == kTLMediaType_Video)
            fillInSizes(track, formats);
        _pending.push_back({trak, std::move(track), type, timescale, std::move(indexer), std::move(formats)});
    }

    /// Writers leave one of the track's sizes, its header's or its descriptions', at 0 × 0 now and then;
    /// the other then says what the pictures are.
    static void fillInSizes(Track& track, const std::vector<std::shared_ptr<TLFormatDescription>>& formats)
    {
        auto isEmpty = [](DWSize size) { return !(size.width > 0 && size.height > 0); };
        auto described
            = std::ranges::find_if(formats, [&](const auto& format) { return !isEmpty(format->encodedSize()); });
        if (isEmpty(track.size) && described != formats.end())
            track.size = (*described)->encodedSize();
        for (const auto& format : formats) {
            if (isEmpty(format->encodedSize()) && !isEmpty(track.size)) {
                format->video.width = saturatingCast<std::int32_t>(std::lround(track.size.width));
                format->video.height = saturatingCast<std::int32_t>(std::lround(track.size.height));
            }
        }
    }

    std::vector<Media::Storage> readStorage(const Box& minf, Tetrakind type, std::int32_t timescale,
        std::vector<std::shared_ptr<TLFormatDescription>>& formats)
    {
        std::vector<Box> references = Box::sequence(minf["dinf"]["dref"].contentsAfter(8));
        std::vector<Box> entries = Box::sequence(minf["stbl"]["stsd"].contentsAfter(8));
        entries.resize(std::clamp<std::size_t>(entries.size(), 1, mostDescriptions));

        std::vector<Media::Storage> storage;
        for (const Box& entry : entries) {
            std::size_t reference = ByteReader(entry.contentsAfter(commonDescriptionFields - 2)).u16();
            formats.push_back(std::make_shared<TLFormatDescription>(parseSampleDescription(entry, type, timescale)));
            storage.push_back({formats.back(),
                _resolver.sourceFor(
                    reference >= 1 && reference <= references.size() ? references[reference - 1] : Box())});
        }
        return storage;
    }

    /// For a box whose first field is a track's identifier.
    SampleIndexer* indexerNamedBy(const Box& box)
    {
        auto found = std::ranges::find(
            _pending, box.fields().u32(), [](const PendingTrack& pending) { return pending.track.id; });
        return found == _pending.end() ? nullptr : &found->indexer;
    }

    void readFragments()
    {
        for (const Box& child : _moov["mvex"].children()) {
            if (SampleIndexer* indexer = child.is("trex") ? indexerNamedBy(child) : nullptr)
                indexer->setFragmentDefaults(child);
        }
        for (const auto& [offset, box] : _index.fragments) {
            std::uint64_t dataOffset = offset;
            for (const Box& child : Box::first(box.bytes()).children()) {
                if (SampleIndexer* indexer = child.is("traf") ? indexerNamedBy(child["tfhd"]) : nullptr)
                    dataOffset = indexer->addFragment(child, offset, dataOffset);
            }
        }
    }

    void finishTrack(PendingTrack& pending)
    {
        Track& track = pending.track;
        track.media = pending.indexer.takeMedia(pending.type, pending.timescale);
        takeSoundFieldsFromStreams(pending.formats, *track.media);
        std::vector<Edit> edits = readEdits(pending.trak["edts"]["elst"], track.media);
        readDemuxedEdits(pending.trak[demuxedEditsBox], pending.type, edits);
        track.edits = edits.empty() ? uneditedList(track.media) : EditList(edits);
        if (pending.indexer.isCutShort() && track.media->samples()->empty())
            throw DamagedMovie(
                "the samples of track " + std::to_string(track.id) + " all lie past the end of its file");
        if (pending.indexer.isCutShort())
            track.edits = withinMedia(track.edits);
        if (!(track.duration() < TLTimeMake(mostSeconds, 1)))
            throw DamagedMovie("track " + std::to_string(track.id) + " is impossibly long");
        if (auto own = std::ranges::find_if_not(edits, &Edit::isEmpty);
            own != edits.end() && track.media->samples()->empty())
            track.media = own->media;
        _result.composition.addTrack(std::move(track));
    }

    /// Corrects the sound formats whose entries can't say what their streams hold, from the first
    /// packets of each, as far as a small share of the file allows.
    void takeSoundFieldsFromStreams(
        const std::vector<std::shared_ptr<TLFormatDescription>>& formats, const Media& media)
    {
        constexpr std::size_t packetsTried = 4;
        constexpr std::uint32_t largestPacket = 64 << 10;
        auto needsStream = [](const auto& format) { return soundFieldsComeFromStream(*format); };
        const SampleTable* samples = std::ranges::any_of(formats, needsStream) ? media.samples() : nullptr;
        if (!samples)
            return;
        std::vector<std::size_t> tries(formats.size());
        std::vector<std::vector<Data>> packets(formats.size());
        // Once every such entry has its packets, the rest of a long track needn't be walked.
        auto triesLeft = std::size_t(std::ranges::count_if(formats, needsStream)) * packetsTried;
        for (auto next = samples->begin(); next != samples->end() && triesLeft; ++next) {
            const Sample sample = *next;
            std::size_t index = sample.formatIndex;
            if (index >= formats.size() || !needsStream(formats[index]) || tries[index] == packetsTried)
                continue;
            std::uint32_t size = std::min(sample.size, largestPacket);
            if (size > _streamBytesLeft)
                break;
            _streamBytesLeft -= size;
            ++tries[index];
            --triesLeft;
            if (auto bytes = media.storage()[index].source->readAtMost({sample.offset, size}); bytes && !bytes->empty())
                packets[index].push_back(std::move(*bytes));
        }
        for (std::size_t index = 0; index < formats.size(); ++index) {
            if (!packets[index].empty())
                takeSoundFieldsFromStream(*formats[index], packets[index]);
        }
    }

    /// Fragments may begin at any time, with nothing before.
    static EditList uneditedList(const MediaRef& media)
    {
        const auto& samples = *media->samples();
        TLTime start = media->time(samples.empty() ? 0 : samples.front().decodeTime);
        return EditList({Edit::empty(start), Edit::of(media, TLTimeRange::between(start, media->duration()))});
    }

    std::vector<Edit> readEdits(const Box& elst, const MediaRef& media) const
    {
        auto fields = elst.fields();
        std::vector<Edit> edits(fields.count(fields.version ? 20 : 12));
        for (Edit& edit : edits) {
            std::uint64_t length = fields.wide();
            std::int64_t start = fields.version ? fields.i64() : fields.i32();
            std::int32_t rate = std::max(fields.i32(), 0);
            if (length > latestTime || start > latestTime)
                throw DamagedMovie("an edit's times are out of range");

            TLTime duration = TLTimeMake(std::int64_t(length), _result.composition.timescale);
            // The last edit of a fragmented file may have been written before its length was known.
            if (&edit == &edits.back() && start >= 0 && (length == 0 || endsBeforeFragments(media, start, duration)))
                duration = media->duration() - media->time(start);
            TLTime mediaDuration = rate == toFixed(1)
                ? duration
                : TLTimeConvertScale(TLTimeMultiplyByRatio(duration, rate, toFixed(1)), media->timescale());
            edit = start < 0 ? Edit::empty(duration) : Edit {media, {media->time(start), mediaDuration}, duration};
        }
        return edits;
    }

    /// Whether an edit covers only the samples that were known before the first fragment.
    bool endsBeforeFragments(const MediaRef& media, std::int64_t start, TLTime duration) const
    {
        if (_index.fragments.empty())
            return false;
        const auto& samples = *media->samples();
        auto first = std::ranges::partition_point(
            samples, [&](const Sample& sample) { return sample.offset < _index.fragments[0].offset; });
        if (first == samples.begin() || samples.end() - first <= Media::deepestReordering)
            return false;
        return media->time(start) + duration < media->time(first[Media::deepestReordering].decodeTime);
    }

    void readDemuxedEdits(const Box& table, Tetrakind type, std::vector<Edit>& edits)
    {
        constexpr std::size_t shortestRow = 36;
        auto fields = table.fields();
        auto time = [&] {
            std::int64_t value = std::clamp(fields.i64(), -latestTime, latestTime);
            return TLTimeMake(value, std::max(fields.i32(), 1));
        };
        for (std::size_t left = fields.count(shortestRow); left > 0; --left) {
            std::uint32_t number = fields.u32();
            std::int32_t stream = fields.i32();
            TLTimeRange range {time(), time()};
            std::string_view location = fields.text(fields.u32());
            if (fields.failed() || number >= edits.size() || !range.isValid() || stream < 0
                || stream >= std::int32_t(mostTracks))
                throw DamagedMovie("an edit of another file is malformed");
            edits[number] = {_resolver.demuxedMedia(location, stream, type), range, edits[number].duration};
        }
    }

    IndexBoxes _index;
    Box _moov;
    ReferenceResolver _resolver;
    OpenedMovie _result;
    std::vector<PendingTrack> _pending;
    std::uint64_t _allowance = 0;
    /// What the whole file may read of its samples to correct sound formats.
    std::uint64_t _streamBytesLeft = 1 << 20;
};

} // namespace

bool beginsMovieFile(Bytes start)
{
    constexpr std::string_view firstBoxes[]
        = {"ftyp", "styp", "moov", "mdat", "free", "skip", "wide", "pnot", "junk", "uuid"};
    return std::ranges::count(firstBoxes, asText(start).substr(4, 4)) > 0;
}

std::optional<OpenedMovie> readMovieFile(
    const std::shared_ptr<const ByteSource>& source, const OpenOptions& options, std::shared_ptr<ZKError>* error)
{
    auto index = readIndexBoxes(*source, error);
    if (!index)
        return std::nullopt;
    try {
        return Reader(source, options, std::move(*index)).read();
    } catch (const DamagedMovie& damage) {
        return failWith(error,
            ZKError::errorWithStatus(errDamagedMovie, std::string("The movie can't be read: ") + damage.what() + "."));
    }
}

} // namespace lumavex
