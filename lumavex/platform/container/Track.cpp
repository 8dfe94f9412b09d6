/*
 * Answers questions about one track by going through its edits to the media they present. The
 * frame and sync methods find the edit at a track time, turn the time into media time, ask the
 * media, and bring the answer back to track time within that edit. The graphics mode isn't a field
 * of its own but is read from and written to the stored media header box.
 */
#include <lumavex/platform/container/Track.h>

#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/BoxWriter.h>

#include <algorithm>

namespace lumavex {

GraphicsMode Track::graphicsMode() const
{
    // Flags and version, then the mode and the three components.
    constexpr std::size_t headerSize = 12;
    const Box header = Box::first(mediaHeader.bytes());
    // Four bytes of version and flags, two of mode and six of colour make the 12. A shorter box
    // gives the defaults rather than half a mode.
    if (!header.is("vmhd") || header.contents().size() < headerSize)
        return {};
    ByteReader fields(header.contents().subspan(4));
    GraphicsMode drawing {.mode = fields.u16()};
    for (std::uint16_t& component : drawing.operationColor)
        component = fields.u16();
    return drawing;
}

void Track::setGraphicsMode(const GraphicsMode& drawing)
{
    if (type() != kTLMediaType_Video)
        return;
    BoxWriter writer;
    writer.versionedBox("vmhd", 0, 1, [&] {
        writer.u16(drawing.mode);
        for (std::uint16_t component : drawing.operationColor)
            writer.u16(component);
    });
    mediaHeader = writer.take();
}

Track Track::withMedia(MediaRef media)
{
    Track track;
    track.edits = EditList::whole(media);
    if (media->type() == kTLMediaType_Video)
        track.size = media->format()->displaySize();
    // Moved last, because the lines above still read the media.
    track.media = std::move(media);
    return track;
}

std::vector<MediaRef> Track::allMedia() const
{
    // The track's own media leads even if no edit presents it, and is passed over where the edits
    // name it again.
    std::vector<MediaRef> all {media};
    for (auto& presented : edits.media()) {
        if (presented != media)
            all.push_back(std::move(presented));
    }
    return all;
}

std::vector<TrackID> Track::referencedTracks(Tetrakind referenceType) const
{
    std::vector<TrackID> found;
    for (const TrackReference& reference : references) {
        if (reference.type == referenceType)
            found.push_back(reference.track);
    }
    return found;
}

namespace {

// The span in track time of the frame at a media time, cut to the edit's bounds. Empty edits,
// edits that hold one moment, and media with no frame there count as a single frame as long as the
// edit.
TLTimeRange frameOfEdit(const PlacedEdit& edit, TLTime mediaTime)
{
    auto frame = edit.isEmpty() || edit.mediaRange.isEmpty() ? std::nullopt : edit.media->frameAt(mediaTime);
    if (!frame)
        return edit.range();
    // The first and last frames fill whatever the edit has beyond them.
    bool isFirst = mediaTime < frame->start;
    bool isLast = frame->end() <= mediaTime || frame->end() >= edit.media->duration();
    return TLTimeRange::between(
        isFirst ? edit.start : std::clamp(edit.toTrackTime(frame->start), edit.start, edit.end()),
        isLast ? edit.end() : std::clamp(edit.toTrackTime(frame->end()), edit.start, edit.end()));
}

} // namespace

std::optional<TLTimeRange> Track::frameAt(TLTime time) const
{
    auto edit = edits.editAt(time);
    return edit ? std::optional(frameOfEdit(*edit, edit->toMediaTime(time))) : std::nullopt;
}

std::optional<TLTimeRange> Track::frameBefore(TLTime time) const
{
    auto edit = edits.editBefore(time);
    if (!edit || edit->isEmpty())
        return edit ? std::optional(edit->range()) : std::nullopt;
    // Rounding up and stepping back one gives the last tick before the time: both 2.5 and 3 ticks
    // lead to tick 2.
    std::int64_t tick = edit->toMediaTime(time).ticks(edit->media->timescale(), TLTimeRounding::Up);
    return frameOfEdit(*edit, edit->media->time(tick - 1));
}

std::optional<TLTime> Track::syncTimeAtOrBefore(TLTime time) const
{
    // A time at or after the track's end is answered from the last edit, as if it were the end.
    auto edit = time < duration() ? edits.editAt(time) : edits.editBefore(duration());
    if (!edit)
        return std::nullopt;
    auto found = edit->isEmpty() ? std::nullopt
                                 : edit->media->syncTimeAtOrBefore(edit->toMediaTime(std::min(time, duration())));
    // The sync sample may lie in media before the edit's start, where it isn't shown, so the
    // edit's start stands in for it.
    return found ? std::max(edit->start, edit->toTrackTime(*found)) : edit->start;
}

std::optional<TLTime> Track::syncTimeAfter(TLTime time) const
{
    auto edit = edits.editAt(time);
    if (!edit)
        return std::nullopt;
    auto found = edit->isEmpty() ? std::nullopt : edit->media->syncTimeAfter(edit->toMediaTime(time));
    // A sync sample at or beyond the end of the edit's media isn't shown by this edit. The next
    // edit's start is the answer then, unless the track ends there.
    if (found && *found < edit->mediaRange.end())
        return edit->toTrackTime(*found);
    return edit->end() < duration() ? std::optional(edit->end()) : std::nullopt;
}

double Track::frameRate() const
{
    // Counting takes a walk through the samples, which all of the media at its own speed can spare.
    if (edits == EditList::whole(media))
        return media->nominalFrameRate();
    std::int64_t count = 0;
    double seconds = 0;
    for (const PlacedEdit& edit : edits.edits()) {
        if (!edit.isEmpty() && !edit.mediaRange.isEmpty()) {
            Media::Frames frames = edit.media->wholeFramesIn(edit.mediaRange);
            count += frames.count;
            // The time is that of the track, not of the media: 60 frames from 2 s of media at rate
            // 2 are shown in 1 s, which makes 60 a second.
            seconds += frames.duration.seconds() / edit.rate();
        }
    }
    // Edits too short to tell show the media at its own pace.
    return seconds > 0 ? double(count) / seconds : media->nominalFrameRate();
}

} // namespace lumavex
