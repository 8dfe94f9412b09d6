/*
 * Opens a file that libavformat can read as a movie whose samples are read from it on demand.
 * openDemuxedMovie() borrows a demuxer from a pool, and an Opener turns what its context says into
 * tracks, chapters and tags. The Opener reads the last packets first, as stated durations are
 * loose; trackFor() then settles each stream's end from a stated, measured or scanned time, and
 * placedTrack() sets the track on the movie's timeline. The context has to stay open, and out of
 * the pool, until the Opener is done.
 */
#include <lumavex/platform/container/DemuxedMovie.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/ZKLocale.h>
#include <lumavex/platform/container/DemuxedMedia.h>
#include <lumavex/platform/container/Demuxer.h>
#include <lumavex/platform/container/DemuxerPool.h>
#include <lumavex/platform/container/PictureOrder.h>
#include <lumavex/platform/container/SubtitlePackets.h>
#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/container/VariantMedia.h>

#include <set>

namespace lumavex {
namespace {

// A live stream has no known end, so its tracks are made a week long.
constexpr TLTime nominalLiveDuration = TLTimeMake(7 * 24 * 3600, 1);
/// A picture that starts this little after the sound is shown from the start, so the movie doesn't open blank.
constexpr TLTime longestCoveredLead = TLTimeMake(1, 2);
/// Beyond this, a stream that states more than it has is taken to have been cut short.
constexpr TLTime longestHold = TLTimeMake(1, 1);
/// If more than these follow, seeking has missed the last seconds.
constexpr int mostLastPackets = 5000;
/// A file up to this size is scanned if its duration would otherwise be a guess from its bit rate.
constexpr std::uint64_t largestScannedGuess = 64 << 20;

// From libavformat's names for tags to the keys that the movie's metadata uses. tags() adds its
// entries in this order.
constexpr std::pair<const char*, std::string_view> tagKeys[]
    = {{"title", "©nam"}, {"artist", "©ART"}, {"album", "©alb"}, {"album_artist", "aART"}, {"author", "©aut"},
        {"composer", "©wrt"}, {"comment", "©cmt"}, {"copyright", "cprt"}, {"date", "©day"}, {"description", "©des"},
        {"genre", "©gen"}, {"publisher", "©pub"}, {"lyrics", "©lyr"}, {"encoder", "©too"}};

/// FFmpeg renames the ID3 frames that it knows. These are the frames again, for the names of both tag versions.
constexpr std::pair<std::string_view, std::string_view> id3FramesByName[]
    = {{"album", "TALB"}, {"album_artist", "TPE2"}, {"album-sort", "TSOA"}, {"artist", "TPE1"}, {"artist-sort", "TSOP"},
        {"comment", "COMM"}, {"compilation", "TCMP"}, {"composer", "TCOM"}, {"copyright", "TCOP"},
        {"creation_time", "TDEN"}, {"date", "TDRC"}, {"disc", "TPOS"}, {"encoded_by", "TENC"}, {"encoder", "TSSE"},
        {"genre", "TCON"}, {"grouping", "TIT1"}, {"language", "TLAN"}, {"lyrics", "USLT"}, {"performer", "TPE3"},
        {"publisher", "TPUB"}, {"title", "TIT2"}, {"title-sort", "TSOT"}, {"track", "TRCK"}};

/// ISO 639-2 has a second code for these languages, which movie files don't use.
constexpr std::pair<std::string_view, std::string_view> bibliographicCodes[]
    = {{"alb", "sqi"}, {"arm", "hye"}, {"baq", "eus"}, {"bur", "mya"}, {"chi", "zho"}, {"cze", "ces"}, {"dut", "nld"},
        {"fre", "fra"}, {"geo", "kat"}, {"ger", "deu"}, {"gre", "ell"}, {"ice", "isl"}, {"mac", "mkd"}, {"mao", "mri"},
        {"may", "msa"}, {"per", "fas"}, {"rum", "ron"}, {"slo", "slk"}, {"tib", "bod"}, {"wel", "cym"}};

std::string tagValue(const AVDictionary* tags, const char* key)
{
    // An absent tag gives empty text. Without flags, the search ignores the case of the key.
    const AVDictionaryEntry* entry = av_dict_get(tags, key, nullptr, 0);
    std::string_view text = entry ? entry->value : "";
    return isValidUTF8(text) ? std::string(text) : textFromLatin1(text);
}

std::string languageOf(const AVStream& stream)
{
    std::string language = lowercased(tagValue(stream.metadata, "language"));
    for (auto [bibliographic, usual] : bibliographicCodes) {
        if (language == bibliographic)
            return std::string(usual);
    }
    // A code of three letters stands as it is, which is why "ger" had to become "deu" above. Other
    // lengths, such as "en", go through ZKLocale.
    return language.empty() ? "und" : language.size() == 3 ? language : ZKLocale(language).threeLetterLanguageCode();
}

TLFormatDescriptionRef formatOf(const AVStream& stream)
{
    const AVCodecParameters& codec = *stream.codecpar;
    if (isTextSubtitleCodec(codec.codec_id))
        return plainTextFormat(kTLMediaType_Subtitle);
    // Cover art is a video stream to libavformat. It gets no track here, and tags() stores the
    // picture instead.
    bool isVideo = codec.codec_type == AVMEDIA_TYPE_VIDEO && codec.width > 0
        && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC);
    bool isSound = codec.codec_type == AVMEDIA_TYPE_AUDIO && codec.sample_rate > 0 && codec.ch_layout.nb_channels > 0;
    // Null tells the callers to make no track of the stream.
    if (!isVideo && !isSound)
        return nullptr;
    TLFormatDescription format = formatFromCodecParameters(codec);
    // The stream's own ratio goes before the codec's. A 0 in it means that the stream states none.
    if (auto [horizontal, vertical] = stream.sample_aspect_ratio; isVideo && horizontal > 0 && vertical > 0)
        format.video.traits.pixelAspectRatio = {std::uint32_t(horizontal), std::uint32_t(vertical)};
    return std::make_shared<TLFormatDescription>(std::move(format));
}

/// With the translation that keeps the turned picture at the origin.
MovieMatrix matrixOf(const AVStream& stream, DWSize picture)
{
    MovieMatrix matrix;
    std::size_t size = 0;
    // Side data too short for a whole matrix is ignored, as is none at all, and the default matrix
    // stands.
    if (const auto* stored = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        size >= sizeof matrix.values)
        std::memcpy(matrix.values.data(), stored, sizeof matrix.values);
    // A quarter turn can carry a picture of 1920 by 1080 to x from -1080 to 0. Its corner is then
    // at -1080, and the translation moves it back by 1080.
    DWPoint corner = matrix.transform().apply(DWRect({}, picture)).origin;
    return MovieMatrix::withTransform(matrix.transform().then(DWAffineTransform::translation(-corner.x, -corner.y)));
}

/// Several sound tracks are alternatives, of which one plays; so are subtitles, which start hidden unless forced.
void groupAlternates(Composition& movie, const AVFormatContext& context)
{
    std::int16_t group = 0;
    for (Tetrakind type : {kTLMediaType_Video, kTLMediaType_Audio, kTLMediaType_Subtitle}) {
        std::vector<Track*> tracks;
        for (Track& track : movie.tracks) {
            if (track.type() == type)
                tracks.push_back(&track);
        }
        bool isSubtitle = type == kTLMediaType_Subtitle;
        // One picture or sound track needs no group, but even a single subtitle track has to pass
        // through here to be hidden.
        if (tracks.size() < (isSubtitle ? 1 : 2))
            continue;
        auto chosen = std::ranges::find_if(tracks, [&](const Track* track) {
            // This relies on the media of each such track naming a stream of `context`, so it has
            // to run on tracks that were made from that context.
            return context.streams[*track->media->demuxedStream()]->disposition
                & (isSubtitle ? AV_DISPOSITION_FORCED : AV_DISPOSITION_DEFAULT);
        });
        // Without a marked stream, the first picture or sound track is enabled, but no subtitles
        // are.
        const Track* enabled = chosen != tracks.end() ? *chosen : isSubtitle ? nullptr : tracks.front();
        ++group;
        for (Track* track : tracks) {
            track->alternateGroup = group;
            track->isEnabled = track == enabled;
        }
    }
}

/// Some recorders pad Ogg sound with empty packets. Times are counted back from the end of each page, so
/// those scramble them all.
bool startsFarTooEarly(const Media& media)
{
    // Priming puts the first sample a little before 0, so only more than a second counts as
    // scrambled. A stream without samples doesn't count.
    auto first = media.cursor()->next();
    return first && media.time(first->presentationTime()) < TLTimeMake(-1, 1);
}

TLTime scannedEnd(const Media& media)
{
    // Samples may come in decoding order, where the last one read needn't be the last one shown,
    // so the latest end of all is kept. A cursor that fails ends the loop as the end of the stream
    // does, and what was read until then counts.
    std::int64_t end = 0;
    auto cursor = media.cursor();
    while (auto sample = cursor->next())
        end = std::max(end, sample->presentationEnd());
    return media.time(end);
}

// Builds a movie from one open context, which it refers to but doesn't own. All reading for
// _lastPackets happens in the constructor, so open() and its helpers find the map complete.
class Opener {
public:
    // An unknown start_time is AV_NOPTS_VALUE, the lowest 64-bit number, so it becomes 0 just as a
    // negative one does.
    Opener(std::shared_ptr<DemuxerPool> pool, const AVFormatContext& context)
        : _pool(std::move(pool))
        , _context(context)
        , _streams(context.streams, context.nb_streams)
        , _origin(std::max<std::int64_t>(context.start_time, 0))
    {
        readLastPackets();
    }

    OpenedMovie open() const
    {
        OpenedMovie opened {.source = _pool->source(), .container = std::string(container()), .isLive = isLive()};
        Composition& movie = opened.composition;
        // Worked out before the other tracks, because the streams that the variant track stands
        // for mustn't get tracks of their own as well.
        auto [variantTrack, variantStreams] = trackOfVariants();
        for (const AVStream* stream : _streams) {
            if (auto format = formatOf(*stream); format && !variantStreams.contains(stream->index))
                movie.addTrack(trackFor(*stream, format));
        }
        if (variantTrack)
            movie.addTrack(*std::move(variantTrack));
        // Takes the largest multiple of the video's timescale that fits in the default of 600, so
        // that frame times stay whole. For 25 this gives 25 * 24 = 600, for 90 it gives 540, and
        // 90000 is kept, as 600 / 90000 rounds down to 0 and the factor is then 1.
        if (const Track* video = movie.mainTrack(kTLMediaType_Video))
            movie.timescale = video->media->timescale() * std::max(1, movie.timescale / video->media->timescale());
        else if (!movie.tracks.empty())
            movie.timescale = movie.tracks.front().media->timescale();
        // Runs once the tracks from streams are all in, the variant track among them, since it
        // picks one enabled track from each kind.
        groupAlternates(movie, _context);
        setChapters(movie, chapters());
        movie.metadata.tags = tags();
        if (container() == "mp3")
            movie.metadata.id3Frames = id3Frames();
        movie.creationTime = ZKDate::fromString(tagValue(_context.metadata, "creation_time"));
        return opened;
    }

private:
    /// In its stream's time base.
    struct LastPacket {
        std::int64_t time;
        std::int64_t duration;
    };

    // A format can list several names, such as "mov,mp4,m4a"; the first one stands for it in the
    // comparisons here.
    std::string_view container() const { return split(_context.iformat->name, ',').front(); }
    bool hasDuration() const { return _context.duration > 0; }
    // A missing duration alone doesn't make a stream live: a file of known size has an end, which
    // needsScan() has looked for.
    bool isLive() const { return !hasDuration() && (container() == "hls" || !_pool->source()->size()); }

    /// A playlist that offers its streams at several bit rates makes a program of each variant.
    std::vector<const AVProgram*> variantPrograms() const
    {
        std::vector<const AVProgram*> programs;
        for (const AVProgram* program : std::span(_context.programs, _context.nb_programs)) {
            if (program->nb_stream_indexes > 0 && av_dict_get(program->metadata, "variant_bitrate", nullptr, 0))
                programs.push_back(program);
        }
        // A single variant leaves nothing to choose between, so its streams become ordinary
        // tracks.
        return container() == "hls" && programs.size() > 1 ? programs : std::vector<const AVProgram*>();
    }

    /// A track of the picture that every variant has a rendition of, with the streams that it stands for.
    /// Sound stays with one variant's, so that it plays on without a break.
    std::pair<std::optional<Track>, std::set<int>> trackOfVariants() const
    {
        auto programs = variantPrograms();
        std::vector<const AVStream*> renditions;
        std::vector<MediaRef> media;
        std::vector<double> bitRates;
        for (const AVProgram* program : programs) {
            for (unsigned index : std::span(program->stream_index, program->nb_stream_indexes)) {
                const AVStream& stream = *_streams[index];
                if (auto format = formatOf(stream); format && format->mediaType == kTLMediaType_Video) {
                    renditions.push_back(&stream);
                    // Only the media is wanted. The track around it is dropped, and the first
                    // rendition's placement serves for all variants.
                    media.push_back(trackFor(stream, format).media);
                    // The tag is there, because variantPrograms() took only programs that have it.
                    // Rates and media are added together, so the same index means the same variant
                    // in both.
                    bitRates.push_back(
                        std::strtod(av_dict_get(program->metadata, "variant_bitrate", nullptr, 0)->value, nullptr));
                    // The first picture stream of a program is its rendition; further ones are
                    // left to become tracks.
                    break;
                }
            }
        }
        std::set<int> streams;
        for (const AVStream* stream : renditions)
            streams.insert(stream->index);
        bool isAlike = std::ranges::all_of(
            media, [&](const MediaRef& each) { return each->timescale() == media[0]->timescale(); });
        // Each variant has to bring a picture stream of its own, and all must count time alike. If
        // two of three programs share a stream, there are 2 streams for 3 programs, and the
        // renditions become separate tracks. The test for no programs comes first, as empty lists
        // would pass the rest.
        if (programs.empty() || renditions.size() != programs.size() || streams.size() != programs.size() || !isAlike)
            return {};
        auto variants = std::make_shared<StreamVariants>(_pool, std::move(bitRates));
        return {placedTrack(*renditions[0], std::make_shared<VariantMedia>(variants, std::move(media))), streams};
    }

    Track trackFor(const AVStream& stream, const TLFormatDescriptionRef& format) const
    {
        // The estimates are settled in steps, each of which may read through media made from the
        // steps before: first whether timestamps can be used, as that decides how samples are
        // timed, and then the end.
        StreamClock clock(stream, _origin);
        DemuxedMedia::Estimates estimates {statedEnd(stream, clock), frameRate(stream), bytesPerSecond(stream)};
        estimates.reorderDepth = std::clamp(stream.codecpar->video_delay, 0, Media::deepestReordering);
        // Captures `estimates` by reference, so each call makes media from their state at that
        // moment. The probes below are thrown away, and only the last one goes into the track.
        auto makeMedia = [&] { return std::make_shared<DemuxedMedia>(_pool, stream.index, clock, format, estimates); };
        if (format->mediaType == kTLMediaType_Audio && container() == "ogg")
            estimates.hasUsableTimestamps = !startsFarTooEarly(*makeMedia());
        bool isMeasured = _lastPackets.contains(stream.index) && format->mediaType != kTLMediaType_Subtitle;
        // Scanning goes before measuring, since scrambled timestamps would spoil the measured end
        // too. Where a remote file has scrambled times but states a duration, reading it whole
        // would cost too much, and the stated end stands.
        if (needsScan() || (!estimates.hasUsableTimestamps && !_pool->source()->isRemote()))
            estimates.duration = scannedEnd(*makeMedia());
        else if (isMeasured)
            estimates.duration = measuredEnd(stream, clock);

        return placedTrack(stream, makeMedia());
    }

    Track placedTrack(const AVStream& stream, MediaRef media) const
    {
        StreamClock clock(stream, _origin);
        Tetrakind type = media->type();
        Track track = Track::withMedia(std::move(media));
        TLTime start = track.media->time(clock.start());
        // Media time is the movie's time, so cutting what comes before `start` and putting the
        // rest back at `start` leaves a gap without shifting anything. Video that starts at 0.3 s
        // keeps its edits from time 0, while at 0.8 s it gets a gap. Subtitles need none, as their
        // cursor fills the time before the first one with a blank.
        if (type == kTLMediaType_Audio || (type == kTLMediaType_Video && start > longestCoveredLead))
            track.edits = EditList().inserting(track.edits.removing({kTLTimeZero, start}), start);
        track.matrix = matrixOf(stream, track.size);
        track.language = languageOf(stream);
        track.metadata.setUserDataText(trackNameUserDataType, tagValue(stream.metadata, "title"));
        return track;
    }

    TLTime statedEnd(const AVStream& stream, const StreamClock& clock) const
    {
        if (isLive())
            return nominalLiveDuration;
        // The stream's duration counts from its start: one that starts at 1 s and lasts 10 s ends
        // at 11 s.
        if (stream.duration > 0)
            return TLTimeMake(clock.start() + clock.mediaDuration(stream.duration), clock.timescale());
        // The file's duration is in microseconds, and an unknown one is negative, which becomes 0.
        return TLTimeConvertScale(
            TLTimeMake(std::max<std::int64_t>(_context.duration, 0), AV_TIME_BASE), clock.timescale());
    }

    bool isGuessed() const { return _context.duration_estimation_method == AVFMT_DURATION_FROM_BITRATE; }

    // Without a duration, a file that isn't live is scanned even if it is remote, as nothing else
    // gives its end. A guessed duration is good enough for remote or large files.
    bool needsScan() const
    {
        const ByteSource& source = *_pool->source();
        return !isLive()
            && (!hasDuration() || (isGuessed() && !source.isRemote() && source.size() <= largestScannedGuess));
    }

    /// What containers state is often a little out, and an edit that ended early would lose frames. So
    /// the last seconds of a local file are read, unless finding them would take a scan.
    void readLastPackets()
    {
        // With this flag, libavformat builds its index from the packets that it passes, so seeking
        // near the end would read all that comes before.
        bool seeksByScanning = _context.iformat->flags & AVFMT_GENERIC_INDEX && container() != "ogg";
        if (!hasDuration() || isGuessed() || seeksByScanning || _pool->source()->isRemote() || container() == "hls"
            || _streams.empty())
            return;
        // A demuxer of its own, so that the position of the one behind _context isn't touched.
        // Failing to get it isn't an error: the map stays empty and the stated ends are used.
        auto demuxer = _pool->take(DemuxerPool::Position::Any, nullptr);
        // Aims two seconds before the end: at 58 s in a file of 60 s that starts at 0. The
        // addition stops at the limits of 64 bits instead of overflowing.
        std::int64_t time = av_sat_add64(_origin, _context.duration - 2 * AV_TIME_BASE);
        if (!demuxer
            || (time > _origin && !demuxer->seek(0, av_rescale_q(time, {1, AV_TIME_BASE}, _streams[0]->time_base))))
            return;
        int left = mostLastPackets;
        for (PacketHandle packet; left > 0 && (packet = demuxer->read(Demuxer::anyStream)); --left)
            notePacket(*packet, *demuxer->context().streams[packet->stream_index]->codecpar);
        // Reaching the limit means that the packets seen may lie far from the end, so none of them
        // may be used as the last.
        if (left == 0)
            _lastPackets.clear();
        _pool->giveBack(std::move(demuxer));
    }

    void notePacket(const AVPacket& packet, const AVCodecParameters& codec)
    {
        // A packet without a sound duration can't tell where it ends. Durations above INT32_MAX
        // are taken for negative ones that wrapped.
        if (packet.duration <= 0 || packet.duration > INT32_MAX)
            return;
        // The last picture to be shown may have no time of its own. Where the container keeps only
        // the order of decoding, pictures are shown at the times of that order, less the delay.
        bool isDecodeOrder = PictureOrder::keepsOnlyDecodeOrder(_context);
        std::int64_t delay = isDecodeOrder ? 0 : codec.video_delay * packet.duration;
        std::int64_t delayed = packet.dts == AV_NOPTS_VALUE ? packet.dts : av_sat_add64(packet.dts, delay);
        // AV_NOPTS_VALUE is the lowest number, so the maximum picks the time that exists. With a
        // decoding time of 100, a duration of 1 and a delay of 2, a picture without its own time
        // counts as shown at 102.
        LastPacket seen {
            isDecodeOrder && delayed != AV_NOPTS_VALUE ? delayed : std::max(packet.pts, delayed), packet.duration};
        if (seen.time != AV_NOPTS_VALUE) {
            // Kept by time and not by order of arrival, since the picture shown last may be
            // decoded before others.
            LastPacket& last = _lastPackets.try_emplace(packet.stream_index, seen).first->second;
            last = seen.time > last.time ? seen : last;
        }
    }

    // Only for streams that have an entry in _lastPackets; at() throws for others.
    TLTime measuredEnd(const AVStream& stream, const StreamClock& clock) const
    {
        LastPacket last = _lastPackets.at(stream.index);
        TLTime stated = statedEnd(stream, clock);
        TLTime end = TLTimeMake(clock.mediaTime(last.time) + clock.mediaDuration(last.duration), clock.timescale());
        // These count their frames, among them the empty ones that hold a last picture.
        bool countsFrames = container() == "ogg" || container() == "avi";
        // A stated end less than a second beyond the last packet is believed here: 60.4 s stated
        // against 60 s measured gives 60.4 s. Stated as 65 s, the stream counts as cut short and
        // ends at 60 s. Other containers take the measured end.
        return countsFrames && end + longestHold > stated ? std::max(stated, end) : end;
    }

    static double frameRate(const AVStream& stream)
    {
        const AVCodecParameters& codec = *stream.codecpar;
        // For sound this is the rate of packets: 48000 samples a second in frames of 1024 make
        // 46.875. A codec without a fixed frame size gives 0, for unknown.
        if (codec.codec_type == AVMEDIA_TYPE_AUDIO)
            return codec.frame_size > 0 ? double(codec.sample_rate) / codec.frame_size : 0;
        // The average goes first, and libavformat's guessed base rate serves only when there is
        // none. The cursor also uses the result to time packets that have no duration.
        AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
        return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    }

    /// Video, or an only stream, that doesn't state its rate has what the others leave of the file's.
    double bytesPerSecond(const AVStream& stream) const
    {
        auto bits = double(stream.codecpar->bit_rate);
        // In a file of 5,000,000 bits a second whose sound states 128,000, the video gets
        // 4,872,000, or 609,000 bytes. Its own unstated rate takes nothing away, and a remainder
        // below 0 becomes 0.
        if (bits <= 0 && (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO || _streams.size() == 1)) {
            bits = double(_context.bit_rate);
            for (const AVStream* other : _streams)
                bits -= double(other->codecpar->bit_rate);
        }
        return std::max(bits, 0.0) / 8;
    }

    std::vector<TimedText> chapters() const
    {
        std::vector<TimedText> found;
        for (const AVChapter* chapter : std::span(_context.chapters, _context.nb_chapters)) {
            // Only starts are passed on, in milliseconds, with a zero duration. A chapter that
            // begins before the movie is moved to 0.
            TLTime start = TLTimeMake(av_rescale_q(chapter->start, chapter->time_base, {1, 1000}), 1000);
            found.push_back({{std::max(start, kTLTimeZero), kTLTimeZero}, tagValue(chapter->metadata, "title")});
        }
        return found;
    }

    std::vector<MetadataEntry> id3Frames() const
    {
        std::vector<MetadataEntry> frames;
        for (const AVDictionaryEntry* tag = nullptr;
            (tag = av_dict_get(_context.metadata, "", tag, AV_DICT_IGNORE_SUFFIX));) {
            std::string_view name = tag->key;
            // "artist" becomes TPE1 again, while a name that isn't in the table is kept as the
            // frame's key.
            auto known
                = std::ranges::find(id3FramesByName, name, &std::pair<std::string_view, std::string_view>::first);
            // The description of a frame of the user's is text of the file's, in whatever encoding it chose.
            std::string key = known != std::end(id3FramesByName) ? std::string(known->second)
                : isValidUTF8(name)                              ? std::string(name)
                                                                 : textFromLatin1(name);
            frames.push_back(MetadataEntry::withText(std::move(key), tagValue(_context.metadata, tag->key)));
        }
        return frames;
    }

    std::vector<MetadataEntry> tags() const
    {
        // Ogg keeps the movie's tags with its first stream.
        const AVDictionary* all = container() == "ogg" && !_streams.empty() ? _streams[0]->metadata : _context.metadata;
        std::vector<MetadataEntry> entries;
        for (auto [name, key] : tagKeys) {
            if (std::string value = tagValue(all, name); !value.empty())
                entries.push_back(MetadataEntry::withText(std::string(key), value));
        }
        for (const AVStream* stream : _streams) {
            AVCodecID codec = stream->codecpar->codec_id;
            // Pictures that are neither PNG nor BMP are labelled as JPEG.
            auto type = codec == AV_CODEC_ID_PNG ? MetadataEntry::PNG
                : codec == AV_CODEC_ID_BMP       ? MetadataEntry::BMP
                                                 : MetadataEntry::JPEG;
            if (stream->attached_pic.size > 0)
                entries.push_back({"covr", type, dataOfPacket(stream->attached_pic)});
        }
        return entries;
    }

    std::shared_ptr<DemuxerPool> _pool;
    // Belongs to the demuxer that the caller holds, so the Opener mustn't outlive that loan.
    const AVFormatContext& _context;
    std::span<AVStream*> _streams;
    /// In microseconds. What comes before time 0 is an encoder's priming.
    std::int64_t _origin;
    // By stream index. A stream is absent if the end wasn't read or held no usable packet of it,
    // and then its stated end is used.
    std::map<int, LastPacket> _lastPackets;
};

} // namespace

std::optional<OpenedMovie> openDemuxedMovie(
    std::shared_ptr<const ByteSource> source, const OpenOptions& options, std::shared_ptr<ZKError>* error)
{
    auto pool = std::make_shared<DemuxerPool>(std::move(source), options);
    auto demuxer = pool->take(DemuxerPool::Position::Start, error);
    if (!demuxer)
        return std::nullopt;
    // The Opener is a temporary that is gone after this line, so nothing refers to the context
    // when the demuxer goes back to the pool. The media in the movie hold the pool, not the
    // context.
    OpenedMovie opened = Opener(pool, demuxer->context()).open();
    pool->giveBack(std::move(demuxer));
    // Covers both a file without a usable stream and one whose tracks all turn out empty.
    if (opened.composition.duration() == kTLTimeZero)
        return failWith(error, ZKError::errorWithStatus(errNotAMovie, "The file has nothing to play."));
    return opened;
}

} // namespace lumavex
