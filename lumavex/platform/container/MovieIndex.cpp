/*
 * Builds the box that describes a whole movie, and the header for the sample data. MovieIndex::box
 * first settles one timescale for the edits and the longest duration in it, then has a TrackWriter
 * write each track. Its constructor works out the sound packing and the list of data locations
 * once, and the tables must agree on them: the packing decides what counts as a sample, and a
 * description refers to a location by its place in the list.
 */
#include <lumavex/platform/container/MovieIndex.h>

#include <lumavex/platform/container/HeaderBoxes.h>
#include <lumavex/platform/container/MetadataBoxes.h>

#include <numeric>

namespace lumavex {
namespace {

/// Whether the track presents its media just as a reader would without an edit list.
bool isUnedited(const StoredTrack& track)
{
    // No edits at all is the same as one edit that plays the whole media from its start at normal
    // speed, so neither needs an edit list.
    if (track.edits.size() != 1)
        return track.edits.empty();
    const auto& edit = track.edits.front();
    return edit.mediaTime == 0 && edit.rate == 1 && edit.duration == TLTimeMake(track.mediaEnd(), track.timescale);
}

/// A multiple of the movie's scale in which the edits' durations are exact, or as many as can be, the video's first.
std::int32_t timescaleForEdits(const MovieIndex& index)
{
    constexpr std::int64_t finest = 10'000'000;
    constexpr std::int64_t fineEnoughToRound = 90'000;
    std::int64_t scale = index.movie.timescale;
    bool isExact = true;
    for (bool wantsVideo : {true, false}) {
        for (std::size_t i = 0; i < index.tracks.size(); ++i) {
            if ((index.movie.tracks[i].type() == kTLMediaType_Video) != wantsVideo || isUnedited(*index.tracks[i]))
                continue;
            for (const auto& edit : index.tracks[i]->edits) {
                // Just the reduced denominator matters: at a scale of 600, an edit of 500/1000
                // needs 2 and leaves 600, while 1001/30000 raises it to 30000. A zero duration
                // reduces to 1 and asks for nothing.
                std::int64_t needed
                    = std::lcm(scale, edit.duration.timescale / std::gcd(edit.duration.value, edit.duration.timescale));
                // The movie's own scale may already be above the finest, and an edit that fits it
                // is still exact. A scale that is too fine is passed over, and later edits are
                // tried against the last one accepted.
                isExact = isExact && needed <= std::max(finest, scale);
                scale = needed <= finest ? needed : scale;
            }
        }
    }
    // When some edit can't be exact, a coarse scale is multiplied to just over 90000, so 600
    // becomes 600 × 151 = 90600 and what was exact stays so. A scale above 90000 gets a factor of
    // 1.
    return std::int32_t(isExact ? scale : scale * (fineEnoughToRound / scale + 1));
}

std::int64_t durationOf(const StoredTrack& track, std::int32_t timescale)
{
    TLTime total = kTLTimeZero;
    for (const auto& edit : track.edits)
        total += edit.duration;
    return total.ticks(timescale);
}

/// Rows of a count and a value, for the samples that have that value one after another.
void writeRunLengths(
    BoxWriter& writer, std::string_view type, std::uint8_t version, std::span<const Sample> samples, auto member)
{
    writer.table(type, version, [&] {
        std::size_t rows = 0;
        // Durations 1000, 1000, 1000, 500 give the rows (3, 1000) and (1, 500). Without samples
        // there are no rows.
        for (auto first = samples.begin(); first != samples.end(); ++rows) {
            auto last = std::find_if(
                first, samples.end(), [&](const Sample& sample) { return sample.*member != (*first).*member; });
            writer.u32(last - first);
            writer.u32((*first).*member);
            first = last;
        }
        return rows;
    });
}

class TrackWriter {
public:
    TrackWriter(BoxWriter& writer, const Track& track, const StoredTrack& stored, std::uint64_t dataOffset)
        : _writer(writer)
        , _track(track)
        , _stored(stored)
        , _samples(stored.samples)
        , _packing(_samples.empty() ? std::nullopt : stored.packing(track.type(), _samples))
        , _dataOffset(dataOffset)
    {
        // Each location is listed once, in order of first use. An empty one stands for the file
        // itself.
        for (const auto& description : stored.descriptions) {
            if (!std::ranges::count(_locations, description.location))
                _locations.push_back(description.location);
        }
    }

    void write(std::int32_t movieTimescale)
    {
        _writer.box("trak", [&] {
            writeTrackHeaders(_writer, _track, durationOf(_stored, movieTimescale));
            if (!isUnedited(_stored))
                _writer.box("edts", [&] { writeEdits(movieTimescale); });
            _writer.box("mdia", [&] {
                writeMediaHeaders(_writer, _track, _stored.timescale, ticksIn(_samples));
                _writer.box("minf", [&] {
                    writeMediaKindHeader(_writer, _track);
                    _writer.box("dinf", [&] { writeDataReferences(); });
                    _writer.box("stbl", [&] { writeSampleTable(); });
                });
            });
            writeMetadata(_writer, _track.metadata);
            if (std::ranges::any_of(_stored.edits, [](const auto& edit) { return edit.demuxed.has_value(); }))
                writeDemuxedEdits();
        });
    }

private:
    static std::int64_t ticksIn(std::span<const Sample> samples)
    {
        return std::transform_reduce(samples.begin(), samples.end(), std::int64_t(0), std::plus(),
            [](const Sample& sample) { return std::int64_t(sample.duration); });
    }

    void writeEdits(std::int32_t movieTimescale)
    {
        bool isWide = durationOf(_stored, movieTimescale) > INT32_MAX
            || std::ranges::any_of(_stored.edits, [](const auto& edit) { return edit.mediaTime > INT32_MAX; });
        _writer.table("elst", isWide, [&] {
            // Rounding the boundaries, not the durations, keeps errors from adding up.
            TLTime end = kTLTimeZero;
            std::int64_t written = 0;
            for (const auto& edit : _stored.edits) {
                end += edit.duration;
                // A short edit must not round to zero, which as the last one of a fragmented file
                // would make it last to the end. The extra tick comes out of the next edit: if the
                // first boundary rounds to 0 and the second to 10, the lengths are 1 and 9.
                std::int64_t least = edit.duration > kTLTimeZero ? 1 : 0;
                std::int64_t length = std::max(end.ticks(movieTimescale) - written, least);
                written += length;
                _writer.number(length, isWide ? 8 : 4);
                _writer.number(edit.mediaTime, isWide ? 8 : 4);
                // A rate that was rounded up would show a frame that the edit hides.
                _writer.u32(saturatingCast<std::int32_t>(edit.rate * toFixed(1) + 1e-6));
            }
            return _stored.edits.size();
        });
    }

    // Keeps which stream and range of which file an edit's media came from. Rows carry the edit's
    // index, from zero, because edits without this are left out. The media must have a stream
    // number and a first storage whose source has a URL.
    void writeDemuxedEdits()
    {
        _writer.table(demuxedEditsBox, 0, [&] {
            std::size_t rows = 0;
            for (std::size_t number = 0; number < _stored.edits.size(); ++number) {
                const auto& edit = _stored.edits[number].demuxed;
                if (!edit)
                    continue;
                _writer.u32(number);
                _writer.u32(*edit->media->demuxedStream());
                for (TLTime time : {edit->mediaRange.start, edit->mediaRange.duration}) {
                    _writer.u64(time.value);
                    _writer.u32(time.timescale);
                }
                std::string location = edit->media->storage().front().source->url()->absoluteString();
                _writer.u32(location.size());
                _writer.text(location);
                ++rows;
            }
            return rows;
        });
    }

    void writeDataReferences()
    {
        _writer.table("dref", 0, [&] {
            for (const auto& location : _locations) {
                _writer.versionedBox("url ", 0, location ? 0 : selfReference, [&] {
                    if (location)
                        _writer.terminatedText(location->absoluteString());
                });
            }
            return _locations.size();
        });
    }

    void writeSampleTable()
    {
        writeDescriptions();
        // Packed sound counts frames as its samples, with one duration and size for all, so the
        // tables by stored sample would not match and are left out.
        if (_packing) {
            writeSoundFrames();
        } else {
            writeTimes();
            writeSizes();
        }
        writeChunkContents();
        writeChunkOffsets();
    }

    void writeDescriptions()
    {
        _writer.table("stsd", 0, [&] {
            for (const auto& [bytes, location] : _stored.descriptions) {
                Box entry = Box::first(bytes.bytes());
                _writer.box(entry.type(), [&, &location = location] {
                    // The index of the data reference is written anew, as it must fit the list in
                    // this track's dref. It counts from 1, so a description in the second location
                    // gets 2.
                    _writer.zeros(commonDescriptionFields - 2);
                    _writer.u16(std::ranges::find(_locations, location) - _locations.begin() + 1);
                    _writer.bytes(entry.contentsAfter(commonDescriptionFields));
                });
            }
            return _stored.descriptions.size();
        });
    }

    void writeSoundFrames()
    {
        // One row covers everything: stored samples of 1024 and 512 ticks become 1536 samples of
        // one tick each.
        _writer.table("stts", 0, [&] {
            _writer.u32(ticksIn(_samples));
            _writer.u32(1);
            return 1;
        });
        _writer.versionedBox("stsz", [&] {
            _writer.u32(_packing->frames == 1 ? _packing->bytes : 1);
            _writer.u32(ticksIn(_samples));
        });
    }

    void writeTimes()
    {
        writeRunLengths(_writer, "stts", 0, _samples, &Sample::duration);
        // A missing table means that all offsets are zero. One negative offset makes the table
        // version 1, in which offsets are signed.
        if (std::ranges::any_of(_samples, &Sample::presentationOffset)) {
            bool isSigned = std::ranges::min(_samples, {}, &Sample::presentationOffset).presentationOffset < 0;
            writeRunLengths(_writer, "ctts", isSigned, _samples, &Sample::presentationOffset);
        }
        // A missing table means that every sample is a sync sample, while an empty one would mean
        // that none is. Sample numbers count from 1.
        if (std::ranges::all_of(_samples, &Sample::isSync))
            return;
        _writer.table("stss", 0, [&] {
            for (std::size_t i = 0; i < _samples.size(); ++i) {
                if (_samples[i].isSync)
                    _writer.u32(i + 1);
            }
            return std::ranges::count_if(_samples, &Sample::isSync);
        });
    }

    void writeSizes()
    {
        _writer.versionedBox("stsz", [&] {
            _writer.u32(0);
            _writer.u32(_samples.size());
            for (const Sample& sample : _samples)
                _writer.u32(sample.size);
        });
    }

    // A row is written where the contents change, and holds until the next row's chunk. Chunks of
    // 10, 10 and 4 samples with the first description give (1, 10, 1) and (3, 4, 1). The chunks
    // must cover the samples in order, as each takes its count from the front of what is left.
    void writeChunkContents()
    {
        _writer.table("stsc", 0, [&] {
            std::size_t rows = 0;
            std::size_t number = 0;
            // Starts as zeros, which no chunk equals, since descriptions count from 1. So the
            // first chunk gets its row.
            std::pair<std::uint64_t, std::size_t> previous;
            std::span<const Sample> rest = _samples;
            for (const auto& chunk : _stored.chunks) {
                std::pair<std::uint64_t, std::size_t> row {
                    _packing ? ticksIn(rest.first(chunk.sampleCount)) : chunk.sampleCount, chunk.description + 1};
                rest = rest.subspan(chunk.sampleCount);
                ++number;
                if (row == std::exchange(previous, row))
                    continue;
                _writer.u32(number);
                _writer.u32(row.first);
                _writer.u32(row.second);
                ++rows;
            }
            return rows;
        });
    }

    void writeChunkOffsets()
    {
        // Offsets into other files are already final; only those into this file move with its
        // data.
        auto offsetOf = [&](const auto& chunk) {
            return chunk.offset + (_stored.descriptions[chunk.description].location ? 0 : _dataOffset);
        };
        bool isWide
            = std::ranges::any_of(_stored.chunks, [&](const auto& chunk) { return offsetOf(chunk) > UINT32_MAX; });
        _writer.table(isWide ? "co64" : "stco", 0, [&] {
            for (const auto& chunk : _stored.chunks)
                _writer.number(offsetOf(chunk), isWide ? 8 : 4);
            return _stored.chunks.size();
        });
    }

    BoxWriter& _writer;
    const Track& _track;
    const StoredTrack& _stored;
    // Comes before _packing, whose initializer reads it; members are initialized in the order of
    // their declaration.
    std::span<const Sample> _samples;
    std::optional<SoundPacking> _packing;
    std::uint64_t _dataOffset;
    std::vector<std::optional<ZKURL>> _locations;
};

void writeFragmentDefaults(BoxWriter& writer, const Composition& movie)
{
    for (const Track& track : movie.tracks) {
        writer.versionedBox("trex", [&] {
            writer.u32(track.id);
            writer.u32(1);
            writer.zeros(12);
        });
    }
}

} // namespace

Data MovieIndex::box() const
{
    std::int32_t timescale = timescaleForEdits(*this);
    std::int64_t duration = 0;
    for (const StoredTrack* track : tracks)
        duration = std::max(duration, durationOf(*track, timescale));

    BoxWriter writer;
    writer.box("moov", [&] {
        writeMovieHeader(writer, movie, timescale, duration);
        for (std::size_t i = 0; i < tracks.size(); ++i)
            TrackWriter(writer, movie.tracks[i], *tracks[i], dataOffset).write(timescale);
        if (isFragmented)
            writer.box("mvex", [&] { writeFragmentDefaults(writer, movie); });
        writeMetadata(writer, movie.metadata);
    });
    return writer.take();
}

Data mediaDataHeader(std::uint64_t byteCount)
{
    BoxWriter writer;
    // The short form puts an empty 8-byte box in front, so samples start 16 bytes in with either
    // form, and their offsets don't depend on how many bytes there are. For 1000 bytes, that is
    // the free box and then a size of 1008.
    if (byteCount + BoxHeader::shortest <= UINT32_MAX) {
        writer.box("free", [] { });
        writer.u32(byteCount + BoxHeader::shortest);
        writer.text("mdat");
    } else {
        writer.u32(1);
        writer.text("mdat");
        writer.u64(byteCount + BoxHeader::longest);
    }
    return writer.take();
}

} // namespace lumavex
