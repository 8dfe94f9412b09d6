/*
 * Works out how a track is stored in a movie file, and then sends the bytes of the chunks that are
 * copied into it. The steps share _runs, _slots and _stored: edits that follow on in one media are
 * gathered into runs of samples, the runs get a common scale and are joined into one list, and
 * edits and chunks are written against that list. Their order matters, since joining sets the
 * shift and first sample of each run that the later steps read. Sending comes last and relies on
 * the sizes found while gathering. Chunks whose media is read through a cursor have to be sent in
 * their order within a run, because the cursor goes on from one to the next.
 */
#include <lumavex/platform/container/TrackLayout.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/container/SampleDescription.h>

#include <numeric>

namespace lumavex {
namespace {

// This limit and the next bound only the chunks that are copied. A chunk that is referred to goes
// on for as long as its samples lie one after another.
constexpr double longestChunkSeconds = 0.5;
constexpr std::uint64_t largestChunk = 4 << 20;
constexpr std::size_t samplesBetweenChecks = 1024;

/// Whether the media's samples can be taken straight from their offsets.
bool isStoredAsIs(const Media& media)
{
    return !media.demuxedStream() && std::ranges::none_of(media.storage(), [](const auto& each) {
        return each.format->sampleDescription.empty();
    });
}

bool isProtected(const Track& track)
{
    // This covers all the media of the track, so its own media counts even if no edit presents it.
    return std::ranges::any_of(track.allMedia(), [](const MediaRef& media) {
        return std::ranges::any_of(media->storage(), [](const auto& each) { return each.format->isProtected(); });
    });
}

/// The refusal of a track one of whose descriptions a damaged file cut short or lost; nothing when
/// they are whole. It names the file that holds the damage, when that is one, for the failure is
/// the source's and not that of the file being written.
std::shared_ptr<ZKError> cutShortDescriptionOf(const Track& track)
{
    for (const MediaRef& media : track.allMedia()) {
        for (const auto& each : media->storage()) {
            if (holdsItsFields(*each.format))
                continue;
            Dictionary details {{ZKLocalizedDescriptionKey,
                formatString("The description of track %u's samples is damaged or missing, so it can't be saved.",
                    unsigned(track.id))}};
            if (auto url = each.source ? each.source->url() : std::nullopt; url && url->isFileURL())
                details.set(ZKFilePathErrorKey, url->path());
            return ZKError::errorWithDomain(ZKErrstatErrorDomain, errUnsupported, std::move(details));
        }
    }
    return nullptr;
}

bool staysWithDemuxer(const Edit& edit, const TrackLayout::Policy& policy)
{
    // An empty edit has no media, so that is tested first.
    return edit.media && edit.media->demuxedStream() && policy.refersTo(*edit.media->storage().front().source);
}

void rescale(std::vector<Sample>& samples, std::int32_t from, std::int32_t to)
{
    // The clamp to an eighth of the range leaves room to add and subtract scaled times without
    // overflow.
    auto scaled = [&](std::int64_t ticks) {
        return std::clamp(TLTimeMake(ticks, from).ticks(to), INT64_MIN / 8, INT64_MAX / 8);
    };
    for (Sample& sample : samples) {
        std::int64_t decodeTime = scaled(sample.decodeTime);
        sample.presentationOffset = saturatingCast<std::int32_t>(scaled(sample.presentationTime()) - decodeTime);
        // The duration is the distance between the scaled ends and isn't scaled by itself, so that
        // rounding doesn't add up. Three samples of one tick taken from a scale of 3 to 10 still
        // last 10 in all, where 3 for each would make 9.
        sample.duration = saturatingCast<std::uint32_t>(scaled(sample.decodeTime + sample.duration) - decodeTime);
        // Set last, because the two lines above still need the decode time in the old scale.
        sample.decodeTime = decodeTime;
    }
}

/// Whether a picture that was presented before `start` is still on show then.
bool beginsInsidePicture(std::span<const Sample> samples, std::int64_t start)
{
    std::optional<std::int64_t> latest;
    for (const Sample& sample : samples) {
        if (sample.presentationTime() <= start)
            latest = std::max(latest.value_or(sample.presentationTime()), sample.presentationTime());
    }
    // If every picture comes after the start, none is on show then and the answer is no.
    return latest && *latest != start;
}

/// Has the picture that is in force at `start` presented exactly then, since some players skip one that
/// begins before its edit. Within the edit that changes nothing.
void presentFirstPictureAt(std::vector<Sample>& samples, std::int64_t start)
{
    // Pictures at or before the start sort ahead of later ones, and the nearest comes first. With
    // pictures at 60, 90 and 110 and a start of 100, the one at 90 is chosen and the delay is 10.
    // If all are later, the earliest is chosen and the delay is negative.
    auto distance = [&](const Sample& sample) {
        return std::pair(sample.presentationTime() > start, std::abs(sample.presentationTime() - start));
    };
    auto picture = std::ranges::min_element(samples, {}, distance);
    std::int64_t delay = start - picture->presentationTime();
    // Where samples have presentation offsets, changing this one's offset is enough, and the
    // decode times stay in order.
    if (std::ranges::any_of(samples, &Sample::presentationOffset)) {
        picture->presentationOffset = saturatingCast<std::int32_t>(picture->presentationOffset + delay);
        return;
    }
    // Without offsets a picture is presented when it is decoded, so the decode time itself has to
    // move. A picture at 90 that lasts 20, moved to 100, lasts 10 and still ends at 110. The one
    // before it is stretched to reach 100, and a duration is kept at 1 tick or more.
    picture->decodeTime = start;
    picture->duration = saturatingCast<std::uint32_t>(std::max<std::int64_t>(picture->duration - delay, 1));
    if (picture != samples.begin())
        picture[-1].duration = saturatingCast<std::uint32_t>(start - picture[-1].decodeTime);
}

} // namespace

std::optional<TrackLayout> TrackLayout::of(const Track& track, const Policy& policy, std::shared_ptr<ZKError>* error)
{
    // Decrypting takes details of each sample that live outside its description, and a copy without them would
    // be lost even to a holder of the key.
    if (isProtected(track))
        return failWith(error,
            ZKError::errorWithStatus(errUnsupported,
                formatString("The movie is protected: the samples of track %u are encrypted, so it can't be saved.",
                    unsigned(track.id))));
    TrackLayout layout(track.type());
    if (!layout.gatherRuns(track, policy, error))
        return std::nullopt;
    // After the runs, so that media which isn't there at all is reported as that.
    if (auto damaged = cutShortDescriptionOf(track))
        return failWith(error, std::move(damaged));
    // A track that stores no samples still gets one description, made from the format of its own
    // media.
    if (layout._stored.descriptions.empty())
        layout._stored.addDescription({StoredFormat(*track.media->format(), {}, policy.type).description()});
    // The steps after this count in ticks of the chosen scale. Pictures are aligned before fences
    // are added, since a fence takes its time from the aligned samples, and joining then moves a
    // run and its fences by one shift.
    layout.chooseTimescale(track);
    if (track.type() == kTLMediaType_Video) {
        layout.alignPictures();
        layout.fenceRuns();
    }
    layout.joinRuns();
    layout.writeEdits(track, policy);
    for (std::size_t run = 0; run < layout._runs.size(); ++run)
        layout.makeChunks(run);
    return layout;
}

bool TrackLayout::gatherRuns(const Track& track, const Policy& policy, std::shared_ptr<ZKError>* error)
{
    for (const PlacedEdit& edit : track.edits.edits()) {
        if (edit.isEmpty() || staysWithDemuxer(edit, policy))
            continue;
        // An edit that takes up its media just where the last one left off shares its run, so
        // edits of 0 to 5 s and 5 to 9 s store their samples once. Empty edits between them don't
        // break the run. An edit that holds one moment starts a run of its own.
        bool continuesRun = !_runs.empty() && _runs.back().media == edit.media
            && _runs.back().edits.back().mediaRange.end() == edit.mediaRange.start && !edit.mediaRange.isEmpty();
        if (!continuesRun)
            _runs.push_back({{}, edit.media});
        _runs.back().edits.push_back(edit);
    }

    std::size_t seen = 0;
    for (Run& run : _runs) {
        bool isAsIs = isStoredAsIs(*run.media);
        // Looks at one sample of the run: makes sure that its format has a slot and, unless it is
        // stored as it is, reads it to learn the size that it will have in the file. False stops
        // the walk, either because the data can't be read or because the policy asks to stop.
        auto inspect = [&](Sample& sample, SampleCursor& cursor) {
            auto data = isAsIs ? Data() : cursor.data();
            if (!data)
                return false;
            const Slot& slot = slotFor(*run.media, sample.formatIndex, *data, policy);
            // The stored form can differ in length from what the cursor gives, and
            // sendThroughCursor() later insists on exactly this size.
            if (!isAsIs)
                sample.size = std::uint32_t(slot.format.stored(*data).size());
            // `seen` counts across the runs, so many short runs are checked as often as one long
            // one.
            return ++seen % samplesBetweenChecks != 0 || policy.keepsGoing();
        };
        // The edits of a run adjoin, so the first start and the last end span them all.
        auto range = TLTimeRange::between(run.edits.front().mediaRange.start, run.edits.back().mediaRange.end());
        auto found = SampleRun::covering(*run.media, range, inspect, error);
        if (!found)
            return false;
        // Only the SampleRun part is assigned, which leaves the run's media and edits as they
        // were.
        static_cast<SampleRun&>(run) = std::move(*found);
    }
    // Later steps take the first sample of a run without asking. An edit whose run is dropped here
    // is written as an empty one by writeEdits().
    std::erase_if(_runs, [](const Run& run) { return run.samples.empty(); });
    return true;
}

const TrackLayout::Slot& TrackLayout::slotFor(
    const Media& media, std::uint16_t formatIndex, const Data& firstSample, const Policy& policy)
{
    // The sample's data plays a part only when the slot is made. Later samples of the same media
    // and format index get that slot whatever they hold.
    if (auto known = _slots.find({&media, formatIndex}); known != _slots.end())
        return known->second;
    const auto& [format, source] = media.storage()[formatIndex];
    StoredFormat stored(*format, firstSample, policy.type);
    // A location means that the samples stay in their own file and are referred to. Without one
    // they are copied, which samples that can't be taken as they are need in any case.
    auto location = isStoredAsIs(media) && policy.refersTo(*source) ? source->url() : std::nullopt;
    return _slots.insert({{&media, formatIndex}, {stored, _stored.addDescription({stored.description(), location})}})
        .first->second;
}

/// The least scale that holds all the media's times, as long as the longest sample still fits; else the finest of
/// theirs. Where an edit begins or ends between two of a media's ticks it is finer still, for players round an
/// edit's bounds to the track's ticks and would lose a picture that is on show for only part of one.
void TrackLayout::chooseTimescale(const Track& track)
{
    constexpr std::int64_t coarsestForCuts = 1000;
    constexpr std::int64_t finestCommon = 10'000'000;
    // With no runs to go by, the scale of the track's own media is kept.
    std::int64_t finest = _runs.empty() ? track.media->timescale() : 1;
    std::int64_t common = finest;
    double longestSeconds = 1;
    bool cutsBetweenTicks = false;
    for (const Run& run : _runs) {
        std::int32_t own = run.media->timescale();
        finest = std::max<std::int64_t>(finest, own);
        // Scales of 44100 and 48000 meet at 7,056,000. With 90000 added it would be 35,280,000,
        // which is too fine. One above the limit marks that and sticks, since a later multiple
        // can't be smaller, and the number can't grow until it overflows.
        common = std::min(std::lcm<std::int64_t>(common, own), finestCommon + 1);
        longestSeconds
            = std::max(longestSeconds, double(std::ranges::max(run.samples, {}, &Sample::duration).duration) / own);
        for (const Edit& edit : run.edits) {
            // A bound that changes when it is converted to the media's scale lies between two of
            // its ticks.
            for (TLTime bound : {edit.mediaRange.start, edit.mediaRange.end()})
                cutsBetweenTicks = cutsBetweenTicks || TLTimeConvertScale(bound, own) != bound;
        }
    }
    // A scale of 25 becomes 25,000, which still holds all the old ticks exactly.
    if (cutsBetweenTicks && common < coarsestForCuts)
        common *= coarsestForCuts;
    // At 7,056,000 a sample of 305 s would take 2,152,080,000 ticks, more than the limit, so the
    // finest of the media's own scales is used instead. Times that this scale doesn't hold are
    // then rounded.
    _stored.timescale
        = std::int32_t(common <= finestCommon && longestSeconds * double(common) < INT32_MAX ? common : finest);
    for (Run& run : _runs) {
        if (run.media->timescale() != _stored.timescale)
            rescale(run.samples, run.media->timescale(), _stored.timescale);
    }
}

std::int64_t TrackLayout::startOf(const Run& run) const
{
    return run.edits.front().mediaRange.start.ticks(_stored.timescale);
}

/// Some players time an edit from the decode time of the first picture that it shows. Their frames
/// stay evenly spaced across a cut only if that comes equally long before the start of every edit.
void TrackLayout::alignPictures()
{
    // A single run of the whole media has no other run to be level with. Its times are kept as
    // they are, unless its edit starts before the first decode time or partway through a picture.
    if (_runs.size() == 1 && _runs[0].isWholeMedia && startOf(_runs[0]) >= _runs[0].samples.front().decodeTime
        && !beginsInsidePicture(_runs[0].samples, startOf(_runs[0])))
        return;
    std::vector<std::int64_t> leads;
    std::int64_t longest = 0;
    for (Run& run : _runs) {
        std::int64_t start = startOf(run);
        presentFirstPictureAt(run.samples, start);
        // An edit that holds one moment has no length of its own, so it is given one tick for the
        // search below to find its picture.
        std::int64_t end
            = std::max(run.edits.back().mediaRange.end().ticks(_stored.timescale, TLTimeRounding::Up), start + 1);
        // The samples are searched in decode order, so this is the first to be decoded of those
        // that the edit shows, and not always the first to be presented.
        auto shown = std::ranges::find_if(run.samples, [&](const Sample& sample) {
            return sample.presentationTime() >= start && sample.presentationTime() < end;
        });
        longest = std::max(longest, leads.emplace_back(shown == run.samples.end() ? 0 : start - shown->decodeTime));
    }
    for (std::size_t i = 0; i < _runs.size(); ++i) {
        for (Sample& sample : _runs[i].samples) {
            // Decode times go back by as much as the offsets grow, so the pictures are presented
            // when they were before. With leads of 2 and 5 the first run is decoded 3 ticks
            // earlier, and both leads are 5.
            sample.decodeTime -= longest - leads[i];
            sample.presentationOffset = saturatingCast<std::int32_t>(sample.presentationOffset + longest - leads[i]);
        }
    }
}

/// Some players read on past an edit until they have met a sync sample, or two if frames are reordered,
/// and tell a sample's description by counting the samples they have read. If they strayed into the
/// next run they would lose count, and decode it with the wrong set-up. Hidden sync samples stop them.
void TrackLayout::fenceRuns()
{
    // With a single description, a reader that loses count still picks the right one.
    if (_stored.descriptions.size() < 2 || _runs.empty())
        return;
    bool isReordered = std::ranges::any_of(
        _runs, [](const Run& run) { return std::ranges::any_of(run.samples, &Sample::presentationOffset); });
    // The last run has no other after it to stray into, and gets no fence.
    for (Run& run : std::span(_runs).first(_runs.size() - 1)) {
        std::vector<Sample>& samples = run.samples;
        std::int64_t end = run.edits.back().mediaRange.end().ticks(_stored.timescale, TLTimeRounding::Up);
        Sample fence = samples.front();
        // The fence comes after the edit's end, after the end of every picture in the run and
        // after the last decode time, so that no edit of the run shows it.
        fence.decodeTime = std::max({end, std::ranges::max(samples, {}, &Sample::presentationEnd).presentationEnd(),
            samples.back().decodeTime + 1});
        fence.presentationOffset = 0;
        // The last sample is stretched up to the fence, because decode times in the file follow
        // from adding up durations.
        samples.back().duration = saturatingCast<std::uint32_t>(fence.decodeTime - samples.back().decodeTime);

        // Sync samples that the run already has at or beyond the edit's end do the same work. If
        // frames are reordered and one is there, one fence is added; if two are there, none.
        auto met = std::ranges::count_if(
            samples, [&](const Sample& sample) { return sample.isSync && sample.presentationEnd() >= end; });
        // A fence repeats the run's first sample, so it is of use only if that is a sync sample.
        // The count lets sendThroughCursor() tell the fences from samples that the media really
        // has.
        for (; fence.isSync && met < (isReordered ? 2 : 1); ++met, ++run.fenceCount) {
            samples.push_back(fence);
            fence.decodeTime += fence.duration;
        }
    }
}

/// Each run starts late enough that no edit can show a sample of another.
void TrackLayout::joinRuns()
{
    std::vector<Sample>& all = _stored.samples;
    std::int64_t presentedUntil = 0;
    for (Run& run : _runs) {
        std::vector<Sample> samples = std::move(run.samples);
        // This alone would bring the run's first decode time to 0; for later runs the end of the
        // list so far is added.
        run.shift = -samples.front().decodeTime;
        if (!all.empty()) {
            Sample& last = all.back();
            std::int64_t earliest = std::ranges::min(samples, {}, &Sample::presentationTime).presentationTime();
            // The last sample is stretched until the new run's earliest presentation clears
            // everything shown before. If it is decoded at 90 and lasts 10, pictures are shown
            // until 120, and the run first presents 5 ticks after its first decode time, the gap
            // is 25: the run is decoded from 115 and presented from 120.
            std::int64_t gap = std::max({std::int64_t(last.duration),
                presentedUntil - (earliest + run.shift) - last.decodeTime, std::int64_t(1)});
            last.duration = saturatingCast<std::uint32_t>(gap);
            // Taken from the duration as stored, after the cast, so that the shift agrees with
            // what the file will add up to.
            run.shift += last.decodeTime + last.duration;
        }
        for (Sample& sample : samples) {
            sample.decodeTime += run.shift;
            presentedUntil = std::max(presentedUntil, sample.presentationEnd());
        }
        // An edit may hold its last picture beyond that picture's own end, and the next run has to
        // stay clear of that time too.
        if (_type == kTLMediaType_Video)
            presentedUntil = std::max(presentedUntil,
                run.edits.back().mediaRange.end().ticks(_stored.timescale, TLTimeRounding::Up) + run.shift);

        run.firstSample = all.size();
        run.sampleCount = samples.size();
        if (all.empty())
            all = std::move(samples);
        else
            all.insert(all.end(), samples.begin(), samples.end());
    }
}

void TrackLayout::addEdit(const StoredTrack::StoredEdit& edit)
{
    // writeEdits() hands over parts of no length without checking, and they are dropped here.
    if (!(edit.duration > kTLTimeZero))
        return;
    if (!_stored.edits.empty() && !edit.demuxed) {
        // Joins an edit to the last one where that changes nothing. Two empty edits always join.
        // Two of media join at rate 1 if the second starts where the first stops: 100 ticks from 0
        // and then more from 100 become one edit. Edits that a demuxer has to read stay separate.
        auto& last = _stored.edits.back();
        bool continues = edit.mediaTime == noMediaTime || last.mediaTime == noMediaTime
            ? edit.mediaTime == last.mediaTime
            : edit.rate == 1 && last.rate == 1
                && TLTimeMake(edit.mediaTime - last.mediaTime, _stored.timescale) == last.duration;
        if (continues && !last.demuxed) {
            last.duration += edit.duration;
            return;
        }
    }
    _stored.edits.push_back(edit);
}

void TrackLayout::writeEdits(const Track& track, const Policy& policy)
{
    auto run = _runs.begin();
    for (const PlacedEdit& edit : track.edits.edits()) {
        // Runs and edits are both in track order, so one pass is enough. It stops at the first run
        // whose last edit starts no earlier than this edit.
        while (run != _runs.end() && run->edits.back().start < edit.start)
            ++run;
        // The run that was found may belong to a later edit, if this one was left with its demuxer
        // or its run had no samples. The search by start time tells, and such an edit is written
        // without media.
        if (edit.isEmpty() || run == _runs.end()
            || !std::ranges::binary_search(run->edits, edit.start, std::less(), &PlacedEdit::start)) {
            addEdit({edit.duration, noMediaTime, 1,
                staysWithDemuxer(edit, policy) ? std::optional<Edit>(edit) : std::nullopt});
            continue;
        }

        // Where an edit of anything but pictures reaches beyond its run it presents nothing, not the neighbouring run.
        TLTime from = edit.start;
        TLTime to = edit.end();
        if (_type != kTLMediaType_Video && !edit.mediaRange.isEmpty()) {
            auto trackTime = [&](std::int64_t ticks) {
                return edit.toTrackTime(TLTimeMake(ticks - run->shift, _stored.timescale));
            };
            // For media decoded from tick 500 on, an edit that starts at 480 presents nothing for
            // its first 20 ticks.
            if (std::int64_t first = _stored.samples[run->firstSample].decodeTime;
                edit.mediaRange.start.ticks(_stored.timescale) + run->shift < first)
                from = std::clamp(trackTime(first), from, to);
            // Only a following run can be strayed into, so the last run needs no such cut.
            if (run + 1 != _runs.end()
                && edit.mediaRange.end().ticks(_stored.timescale) + run->shift
                    > _stored.samples[run[1].firstSample].decodeTime)
                to = std::clamp(trackTime(_stored.samples[run[1].firstSample].decodeTime), from, to);
        }
        // Up to three edits stand for one: nothing before the samples, the media, and nothing
        // after. For an edit of 10 s whose samples begin 2 s in, these last 2, 8 and 0 s, and the
        // last is dropped.
        addEdit({from - edit.start});
        addEdit({to - from, std::max<std::int64_t>(edit.toMediaTime(from).ticks(_stored.timescale) + run->shift, 0),
            edit.rate()});
        addEdit({edit.end() - to});
    }
}

void TrackLayout::makeChunks(std::size_t runIndex)
{
    const Run& run = _runs[runIndex];
    const std::vector<Sample>& samples = _stored.samples;
    // Half a second is 300 ticks at a scale of 600. At a scale of 1 it comes to 0, and then each
    // copied chunk holds a single sample.
    auto longestTicks = std::int64_t(longestChunkSeconds * _stored.timescale);
    auto edit = run.edits.begin();
    for (std::size_t next = run.firstSample, end = next + run.sampleCount; next < end;) {
        std::size_t firstSample = next;
        const Sample& first = samples[next];
        std::size_t description = _slots.at({run.media.get(), first.formatIndex}).description;
        bool isCopied = !_stored.descriptions[description].location;
        std::uint64_t size = 0;
        // A copied chunk is closed once it has reached a limit, so its last sample may carry it
        // beyond. A chunk that is referred to needs its samples to adjoin in their own file. In
        // both, one chunk keeps to one format index.
        auto belongs = [&](const Sample& sample) {
            return sample.formatIndex == first.formatIndex
                && (isCopied ? sample.decodeTime - first.decodeTime < longestTicks && size < largestChunk
                             : sample.offset == first.offset + size);
        };
        // The first sample is taken without a test, so every chunk holds at least one and the loop
        // moves on.
        do
            size += samples[next++].size;
        while (next < end && belongs(samples[next]));

        TLTime mediaTime = TLTimeMake(first.decodeTime - run.shift, _stored.timescale);
        // Edits that end before the chunk begins are passed, but the last one is kept for samples
        // that lie beyond every edit, such as fences.
        while (edit + 1 != run.edits.end() && edit->mediaRange.end() <= mediaTime)
            ++edit;
        // Hidden samples before or after the edit would map to times outside it, so the time is
        // held within its bounds.
        double seconds = std::clamp(edit->toTrackTime(mediaTime), edit->start, edit->end()).seconds();
        // The chunk's number is its index in the list, so it has to be taken before the chunk is
        // added below.
        if (isCopied)
            _copiedChunks.push_back({_stored.chunks.size(), size, seconds, runIndex, firstSample});
        _stored.chunks.push_back({first.offset, next - firstSample, description});
    }
}

bool TrackLayout::send(const CopiedChunk& chunk, Sink& sink, std::shared_ptr<ZKError>* error)
{
    const Media& media = *_runs[chunk.run].media;
    if (!isStoredAsIs(media))
        return sendThroughCursor(chunk, sink, error);

    auto samples = std::span(_stored.samples).subspan(chunk.firstSample, _stored.chunks[chunk.number].sampleCount);
    // The samples of a chunk share one format index, so a single source serves them all.
    const ByteSource& source = *media.storage()[samples.front().formatIndex].source;
    ByteRange range;
    // Samples that adjoin are copied in one go: those at 100, 120 and 400 with sizes 20, 30 and 10
    // make a copy of 50 bytes from 100 and one of 10 bytes from 400. The range is still empty when
    // the first sample comes, and may be handed over like that, so a sink has to accept an empty
    // one.
    for (const Sample& sample : samples) {
        if (sample.offset != range.end() && !sink.copy(source, std::exchange(range, {sample.offset, 0}), error))
            return false;
        range.length += sample.size;
    }
    // The loop copies a range only when the next one begins, so the last is left for here.
    return sink.copy(source, range, error);
}

bool TrackLayout::sendThroughCursor(const CopiedChunk& chunk, Sink& sink, std::shared_ptr<ZKError>* error)
{
    const Run& run = _runs[chunk.run];
    // The run's first chunk opens a new cursor and passes over the samples that come before the
    // run. Later chunks of the run find the cursor where the previous chunk left it.
    if (chunk.firstSample == run.firstSample) {
        _cursor.reset();
        _cursor = run.media->cursor();
        _cursor->seek(run.seekTime);
        for (std::size_t left = run.passedOver; left > 0 && _cursor->next();)
            --left;
    }
    for (std::size_t i = chunk.firstSample, end = i + _stored.chunks[chunk.number].sampleCount; i < end; ++i) {
        const Sample& sample = _stored.samples[i];
        // Fences are the last samples of a run and aren't in the media. They get the bytes of the
        // run's first sample, and the cursor doesn't move for them.
        bool isFence = i >= run.firstSample + run.sampleCount - run.fenceCount;
        auto data = isFence ? _firstOfRun : _cursor->next() ? _cursor->data() : std::nullopt;
        if (i == run.firstSample)
            _firstOfRun = data.value_or(Data());
        // Asked before the size is compared, so that a failed read is reported as itself and not
        // as a changed source.
        if (_cursor->error())
            return failWith(error, _cursor->error());
        Data bytes = _slots.at({run.media.get(), sample.formatIndex}).format.stored(data.value_or(Data()));
        // Only the run's first sample can lose bytes at its front; the others are cut at most at
        // their end.
        bytes = bytes.slice(i == run.firstSample ? run.trimmedBytes : 0, sample.size);
        // The sizes are already settled from the first reading, so a sample that now comes out
        // shorter, or can't be read, would put the bytes after it out of place.
        if (bytes.size() != sample.size)
            return failWith(
                error, ZKError::errorWithStatus(errBadMediaData, "A source changed while it was being saved."));
        if (!sink.write(bytes.bytes(), error))
            return false;
    }
    return true;
}

} // namespace lumavex
