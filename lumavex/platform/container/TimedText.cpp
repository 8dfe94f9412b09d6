/*
 * Reads and writes tracks of timed text, and keeps a movie's chapters in such tracks. Reading
 * walks the edits of a track and maps the samples that they show to track time; writing lays
 * sorted texts end to end in a media in memory, with blank samples in the gaps. The chapter
 * functions build on both: they find chapter tracks through the references of other tracks, read
 * the first one, or replace them with a new track.
 */
#include <lumavex/platform/container/TimedText.h>

#include <lumavex/platform/base/ByteReader.h>
#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/StoredText.h>

#include <algorithm>
#include <numeric>

namespace lumavex {
namespace {

/// The least scale that holds every boundary exactly, unless that is so fine that an hour wouldn't fit a sample.
std::int32_t timescaleFor(const std::vector<TimedText>& texts)
{
    // Sample durations have 32 bits: an hour at this scale is 2,160,000,000 ticks, which fits,
    // while twice the scale would not.
    constexpr std::int64_t finest = 600'000;
    std::int64_t scale = 1000;
    for (const TimedText& text : texts) {
        // Each time is reduced first, so 500/1500 counts as 1/3 and takes the scale from 1000 to
        // 3000. A time of 0 reduces to a scale of 1 and changes nothing.
        for (TLTime time : {text.range.start, text.range.duration})
            scale = std::min(
                finest, std::lcm<std::int64_t>(scale, time.timescale / std::gcd(time.value, time.timescale)));
    }
    return std::int32_t(scale);
}

void appendTexts(const PlacedEdit& edit, std::vector<TimedText>& texts)
{
    auto cursor = edit.media->cursor();
    cursor->seek(edit.mediaRange.start);
    while (auto sample = cursor->next()) {
        TLTime start = edit.media->time(sample->presentationTime());
        TLTime end = edit.media->time(sample->presentationEnd());
        // An edit with an empty media range ends where it starts, so the first test keeps the
        // sample at that very moment from being passed by.
        if (start > edit.mediaRange.start && start >= edit.mediaRange.end())
            return;
        // A sample that is over before the edit begins isn't read at all.
        auto data = end > edit.mediaRange.start ? cursor->data() : std::nullopt;
        std::string text = data ? textOfSample(data->bytes()) : std::string();
        auto range = TLTimeRange::between(edit.toTrackTime(start), edit.toTrackTime(end));
        // An edit with an empty media range holds one moment for its whole length, and so the text
        // gets all of the edit.
        range = edit.mediaRange.isEmpty() ? edit.range() : range.intersection(edit.range());
        if (!text.empty() && !range.isEmpty())
            texts.push_back({range, text});
    }
}

} // namespace

std::string textOfSample(Bytes sample)
{
    ByteReader reader(sample);
    std::size_t length = reader.u16();
    // A length that claims more than the sample holds is cut to what is left.
    return textFromStoredBytes(reader.text(std::min(length, reader.remaining())));
}

Data sampleWithText(std::string_view text)
{
    // The length field has 16 bits, so the text is shortened before its size is written.
    text = shortenedText(text, UINT16_MAX);
    ByteWriter writer;
    writer.u16(text.size());
    writer.text(text);
    return writer.take();
}

TLFormatDescriptionRef plainTextFormat(Tetrakind mediaType)
{
    constexpr std::uint8_t centred = 1;
    constexpr std::uint8_t atBottom = 0xFF;
    constexpr std::uint16_t fontID = 1;
    constexpr std::uint8_t fontSize = 18;
    constexpr std::uint32_t white = 0xFFFFFFFF;
    constexpr std::string_view fontName = "Sans-Serif";

    BoxWriter writer;
    writer.u32(0); // display flags
    writer.u8(centred);
    writer.u8(atBottom);
    writer.zeros(4 + 8 + 4); // background colour, text box, styled range
    writer.u16(fontID);
    writer.u8(0); // face
    writer.u8(fontSize);
    writer.u32(white);
    // The font table has to list the ID that the style above refers to.
    writer.box("ftab", [&] {
        writer.u16(1);
        writer.u16(fontID);
        writer.u8(fontName.size());
        writer.text(fontName);
    });
    return std::make_shared<TLFormatDescription>(
        TLFormatDescription {.mediaType = mediaType, .mediaSubType = fourCC("tx3g"), .configuration = writer.take()});
}

std::vector<TimedText> textsOfTrack(const Track& track)
{
    std::vector<TimedText> texts;
    for (const PlacedEdit& edit : track.edits.edits()) {
        if (!edit.isEmpty())
            appendTexts(edit, texts);
    }
    return texts;
}

Track trackWithTexts(Tetrakind mediaType, std::vector<TimedText> texts)
{
    std::erase_if(texts, [](const TimedText& text) { return text.range.isEmpty() || !text.range.end().isNumeric(); });
    // Of texts that start together the one given last is shown: the sort keeps their order, and
    // the earlier ones are cut to nothing by the next one's start.
    std::ranges::stable_sort(texts, {}, [](const TimedText& text) { return text.range.start; });
    std::int32_t timescale = timescaleFor(texts);

    std::vector<IndexedMedia::MemorySample> samples;
    std::int64_t reached = 0;
    // Adds a sample from where the last one ended up to `end`, or nothing if that is no later.
    // Texts at 1 to 3 s and 2 to 5 s, at a scale of 1000, give a blank of 1000 ticks, the first
    // text for 1000 and the second for 3000. `reached` grows by the duration as stored, so one
    // that the cast cut short doesn't put later samples out of step.
    auto showUntil = [&](std::string_view text, TLTime end) {
        if (std::int64_t ticks = end.ticks(timescale); ticks > reached) {
            samples.push_back({sampleWithText(text), saturatingCast<std::uint32_t>(ticks - reached)});
            reached += samples.back().duration;
        }
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        TLTime next = i + 1 < texts.size() ? texts[i + 1].range.start : kTLTimePositiveInfinity;
        showUntil("", texts[i].range.start);
        showUntil(texts[i].text, std::min(texts[i].range.end(), next));
    }
    return Track::withMedia(IndexedMedia::inMemory(plainTextFormat(mediaType), timescale, samples));
}

std::vector<const Track*> chapterTracks(const Composition& movie)
{
    // In the order that the references name them, so that every reader of the movie takes its chapters from
    // the same track: the first text track that the first track with chapters names.
    std::vector<const Track*> found;
    for (const Track& owner : movie.tracks) {
        for (const TrackReference& reference : owner.references) {
            const Track* named = reference.type == TrackReference::chapters && reference.track != owner.id
                ? movie.track(reference.track)
                : nullptr;
            // A track that several references name is listed once, at its first place.
            if (named && (named->type() == kTLMediaType_Text || named->type() == kTLMediaType_Subtitle)
                && std::ranges::find(found, named) == found.end())
                found.push_back(named);
        }
    }
    return found;
}

std::vector<TimedText> chaptersOf(const Composition& movie)
{
    auto tracks = chapterTracks(movie);
    std::vector<TimedText> chapters;
    for (TimedText& text : tracks.empty() ? std::vector<TimedText>() : textsOfTrack(*tracks.front())) {
        // A cut within a chapter leaves it one chapter.
        bool continues = !chapters.empty() && chapters.back().text == text.text
            && chapters.back().range.end() == text.range.start
            && tracks.front()->edits.editAt(text.range.start).value_or(PlacedEdit()).start == text.range.start;
        // Equal titles that touch are joined only where an edit begins between them. Two such
        // chapters within one edit stay two.
        if (continues)
            chapters.back().range.duration += text.range.duration;
        else
            chapters.push_back(std::move(text));
    }
    return chapters;
}

bool setChapters(Composition& movie, std::vector<TimedText> chapters, TrackID owner)
{
    // Video is asked first, and a sound track is taken only if that left the owner at 0.
    for (Tetrakind type : {kTLMediaType_Video, kTLMediaType_Audio}) {
        if (const Track* main = movie.mainTrack(type); main && owner == 0)
            owner = main->id;
    }
    // Tested before anything changes. A chapter track can't be the owner, because the loop below
    // removes it.
    if (!chapters.empty() && (!movie.track(owner) || movie.isChapterTrack(owner)))
        return false;

    // The list is made anew after each removal, since it points to the movie's own tracks.
    for (auto old = chapterTracks(movie); !old.empty(); old = chapterTracks(movie))
        movie.removeTrack(old.front()->id);
    if (chapters.empty())
        return true;

    // Each chapter first reaches to the movie's end, and trackWithTexts() then cuts it at the next
    // start. In a movie of 60 s, starts at 0 and 20 get 60 and 40 s, and the first is cut to 20.
    for (TimedText& chapter : chapters)
        chapter.range.duration = movie.duration() - chapter.range.start;
    Track track = trackWithTexts(kTLMediaType_Text, std::move(chapters));
    track.edits = track.edits.slice({kTLTimeZero, movie.duration()});
    track.isEnabled = false;
    TrackID id = movie.addTrack(std::move(track)).id;
    // The owner is looked up again by its ID, as a pointer from before the new track was added
    // might no longer hold.
    movie.track(owner)->references.push_back({TrackReference::chapters, id});
    return true;
}

} // namespace lumavex
