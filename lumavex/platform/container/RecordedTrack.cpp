/*
 * Collects a track's samples into one growing index and keeps the bytes of the newest until a
 * fragment takes them. `append` splits a buffer into packets and `add` fits each into the
 * timeline, correcting the sample before it. For each fragment, `writeFragment` must come before
 * `takeWaiting`, which moves the mark between written and waiting samples. `heading` and `finish`
 * describe the same index with edits that place it on the movie's timeline.
 */
#include <lumavex/platform/container/RecordedTrack.h>

namespace lumavex {
namespace {

constexpr double shortestBreakInSound = 0.1;

} // namespace

RecordedTrack::RecordedTrack(TrackID id, Tetrakind mediaType, std::int32_t timescale)
    : _id(id)
    , _mediaType(mediaType)
    , _stored {.timescale = timescale}
{
}

bool RecordedTrack::hasFormat(const TLFormatDescriptionRef& format) const
{
    // Equal formats in different objects count as the same, so they don't add a description.
    return _format && (_format == format || *_format == *format);
}

std::span<const Sample> RecordedTrack::waitingSamples() const
{
    return std::span(_stored.samples).subspan(_firstWaiting);
}

double RecordedTrack::waitingSeconds() const
{
    auto samples = waitingSamples();
    return samples.empty()
        ? 0
        : double(samples.back().decodeTime + samples.back().duration - samples.front().decodeTime) / _stored.timescale;
}

void RecordedTrack::append(const TLSampleBuffer& buffer, MovieFileType type)
{
    Data bytes = buffer.data.contiguous();
    std::vector<Data> packets;
    packets.reserve(buffer.packetDescriptions.size());
    for (const auto& packet : buffer.packetDescriptions)
        packets.push_back(bytes.slice(packet.mStartOffset, packet.mDataByteSize));
    // Without packet descriptions the whole buffer is one sample.
    if (packets.empty())
        packets.push_back(bytes);
    if (!hasFormat(buffer.format)) {
        _format = buffer.format;
        // The description is made from the first packet as well as the format, so the packets must
        // be split before this.
        _description = _stored.addDescription({_storedFormat.emplace(*_format, packets.front(), type).description()});
    }

    TLTime duration = buffer.duration;
    const AudioStreamBasicDescription& stream = _format->audio.stream;
    auto rate = saturatingCast<std::int32_t>(stream.mSampleRate + 0.5);
    // Packed sound is timed by its bytes, whatever duration the buffer gives: with 4 bytes to 1
    // frame, 4096 bytes last 1024 frames.
    if (auto packing = SoundPacking::of(*_format))
        duration = TLTimeMake(std::int64_t(bytes.size() / packing->bytes * packing->frames), rate);
    else if (!duration.isNumeric())
        duration = TLTimeMake(std::ssize(packets) * stream.mFramesPerPacket, rate);

    std::int64_t presentationTime = buffer.presentationTime.ticks(_stored.timescale);
    std::int64_t decodeTime
        = buffer.decodeTime.isNumeric() ? buffer.decodeTime.ticks(_stored.timescale) : presentationTime;
    // Rounds down, so 10 ticks over 3 packets give 3 each. An unknown duration becomes 0, which
    // `add` replaces.
    std::int64_t each = duration.isNumeric() ? duration.ticks(_stored.timescale) / std::ssize(packets) : 0;
    for (std::int64_t offset = 0; const Data& packet : packets) {
        add(_storedFormat->stored(packet), decodeTime + offset, presentationTime + offset, each, buffer.isSync);
        offset += each;
    }
}

void RecordedTrack::add(
    const Data& bytes, std::int64_t decodeTime, std::int64_t presentationTime, std::int64_t duration, bool isSync)
{
    if (hasSamples()) {
        Sample& last = _stored.samples.back();
        // Must be noted before `decodeTime` is moved, so that a sample without reordering keeps
        // its two times equal.
        bool isInOrder = decodeTime == presentationTime;
        // Closes small gaps and overlaps alike: at a timescale of 48000, a difference below 4800
        // ticks puts the sample right at the end of the last. A longer gap stretches the last
        // sample instead.
        if (_mediaType == kTLMediaType_Audio
            && double(decodeTime - last.presentationEnd()) < shortestBreakInSound * _stored.timescale)
            decodeTime = last.presentationEnd();
        // The last sample's duration is settled only now. It is at least 1, so decode times always
        // rise: after a sample at 100, another at 100 moves to 101. The new decode time is worked
        // out again from the duration as stored, which may have been clamped.
        last.duration = saturatingCast<std::uint32_t>(std::max<std::int64_t>(decodeTime - last.decodeTime, 1));
        decodeTime = last.decodeTime + last.duration;
        presentationTime = isInOrder ? decodeTime : std::max(presentationTime, decodeTime);
        duration = duration > 0 ? duration : last.duration;
    }
    const Sample& sample = _stored.samples.emplace_back(Sample {
        .decodeTime = decodeTime,
        .presentationOffset = saturatingCast<std::int32_t>(presentationTime - decodeTime),
        .duration = saturatingCast<std::uint32_t>(std::max<std::int64_t>(duration, 1)),
        .size = std::uint32_t(bytes.size()),
        .isSync = isSync,
    });
    _earliest = std::min(_earliest, presentationTime);
    // With reordered pictures the last one decoded needn't be the last one presented, hence the
    // maximum.
    _end = std::max(_end, sample.presentationEnd());
    _waiting.push_back(bytes);
    _waitingSize += bytes.size();
}

void RecordedTrack::writeFragment(BoxWriter& writer, std::uint64_t dataOffset) const
{
    auto samples = waitingSamples();
    if (samples.empty())
        return;
    writer.box("traf", [&] {
        writer.versionedBox("tfhd", 0, FragmentFlags::BaseIsFragment | FragmentFlags::HasDescription, [&] {
            writer.u32(_id);
            // Descriptions are numbered from 1 in the file but from 0 in the index.
            writer.u32(_description + 1);
        });
        // Decode times in the file count from the track's first sample; the edits put back where
        // that lies on the movie's timeline.
        writer.versionedBox(
            "tfdt", 1, 0, [&] { writer.u64(samples.front().decodeTime - _stored.samples.front().decodeTime); });
        constexpr std::uint32_t fields = RunFlags::HasDataOffset | RunFlags::HasDurations | RunFlags::HasSizes
            | RunFlags::HasSampleFlags | RunFlags::HasPresentationOffsets;
        writer.versionedBox("trun", 1, fields, [&] {
            writer.u32(samples.size());
            // One offset is enough because the samples' bytes follow one another in the order of
            // this run.
            writer.u32(dataOffset);
            for (const Sample& sample : samples) {
                writer.u32(sample.duration);
                writer.u32(sample.size);
                writer.u32(
                    sample.isSync ? SampleFlags::DependsOnNone : SampleFlags::IsNotSync | SampleFlags::DependsOnOthers);
                writer.u32(sample.presentationOffset);
            }
        });
    });
}

std::vector<Data> RecordedTrack::takeWaiting(std::uint64_t fileOffset)
{
    // The waiting samples share one description and lie together in the file, so they make a
    // single chunk.
    if (std::size_t count = waitingSamples().size())
        _stored.chunks.push_back({fileOffset, count, _description});
    _firstWaiting = _stored.samples.size();
    _waitingSize = 0;
    return std::exchange(_waiting, {});
}

TLTime RecordedTrack::start() const { return TLTimeMake(std::max<std::int64_t>(_earliest, 0), _stored.timescale); }

std::vector<StoredTrack::StoredEdit> RecordedTrack::editsLasting(TLTime duration) const
{
    std::vector<StoredTrack::StoredEdit> edits;
    // If the track starts late, the first edit fills the time before it. A first sample decoded at
    // 0 and presented at 200 gives an edit of 200 ticks, then the media from 200 on. With a first
    // sample at -1000, there is no such edit and the media begins at 1000. There must be a sample.
    if (start() > kTLTimeZero)
        edits.push_back({start()});
    edits.push_back({duration, std::max<std::int64_t>(start().value - _stored.samples.front().decodeTime, 0)});
    return edits;
}

StoredTrack RecordedTrack::heading() const
{
    return {.timescale = _stored.timescale, .descriptions = _stored.descriptions, .edits = editsLasting(kTLTimeZero)};
}

const StoredTrack& RecordedTrack::finish(TLTime endTime)
{
    // `endTime` can only shorten the track, since the end of its samples also limits it.
    TLTime until = std::min(end(), endTime.isNumeric() ? TLTimeConvertScale(endTime, _stored.timescale) : end());
    if (until > start())
        _stored.edits = editsLasting(until - start());
    else
        _stored.edits = {{std::max(until, TLTimeMake(1, _stored.timescale))}};
    return _stored;
}

} // namespace lumavex
