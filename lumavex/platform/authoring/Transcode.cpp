#include <lumavex/platform/authoring/Transcode.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/ZKLocale.h>
#include <lumavex/platform/container/ByteSource.h>
#include <lumavex/platform/container/Language.h>
#include <lumavex/platform/container/MovieRecorder.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/media/AudioFormat.h>
#include <lumavex/platform/media/Codecs.h>
#include <lumavex/platform/media/Encoder.h>
#include <lumavex/platform/media/TLFormatDescription.h>
#include <lumavex/platform/playback/AudioMixer.h>
#include <lumavex/platform/playback/DecodingDamage.h>
#include <lumavex/platform/playback/Timeline.h>
#include <lumavex/platform/playback/VideoReader.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace lumavex {
namespace {

/// A few items handed from one thread to another; the giver waits while it is full.
template <typename T>
class Handover {
public:
    explicit Handover(std::size_t capacity)
        : _capacity(capacity)
    {
    }

    /// False once the taker has given up.
    bool give(T item)
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _items.size() < _capacity || _isClosed; });
        if (_isClosed)
            return false;
        _items.push_back(std::move(item));
        _changed.notify_all();
        return true;
    }
    /// Nothing once the giver has ended and all is taken, or the handover is closed.
    std::optional<T> take()
    {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return !_items.empty() || _isEnded || _isClosed; });
        if (_items.empty() || _isClosed)
            return std::nullopt;
        T item = std::move(_items.front());
        _items.pop_front();
        _changed.notify_all();
        return item;
    }
    void end()
    {
        std::lock_guard lock(_mutex);
        _isEnded = true;
        _changed.notify_all();
    }
    void close()
    {
        std::lock_guard lock(_mutex);
        _isClosed = true;
        _items.clear();
        _changed.notify_all();
    }

private:
    const std::size_t _capacity;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<T> _items;
    bool _isEnded = false;
    bool _isClosed = false;
};

/// What the export's sources come to: the picture and the sound, each of all the tracks attached to
/// its port, and the tracks that are carried over as they are.
struct Plan {
    std::optional<Composition> picture;
    std::optional<Composition> sound;
    std::vector<Track> carried;
    std::optional<TrackID> chapters;
    Metadata metadata;
    TLTime duration = kTLTimeZero;
    /// Where the recorded picture stays empty, in order.
    std::vector<TLTimeRange> pictureGaps;
    /// Of the recorded sound track, whose samples are mixed at the loudest track's level.
    float soundVolume = 1;

    explicit Plan(const WPExport& exportRef)
    {
        const ExportPreset& preset = *exportRef.preset;
        for (const auto& [port, source] : exportRef.sources) {
            const Composition& movie = source->movie;
            if (port == kWPExportPort_Video || port == kWPExportPort_Audio) {
                bool isPicture = port == kWPExportPort_Video;
                if ((isPicture && !preset.video) || (!isPicture && !preset.sound))
                    continue;
                auto& into = isPicture ? picture : sound;
                if (!into) {
                    into = movie;
                    into->tracks.clear();
                }
                for (const Track& track : movie.tracks)
                    into->addTrack(track);
                if (metadata == Metadata())
                    metadata = movie.metadata;
            } else if (preset.keepsText) {
                for (Track track : movie.tracks) {
                    track.references.clear();
                    if (port == kWPExportPort_TextChapter) {
                        track.isEnabled = false;
                        chapters = chapters ? chapters : std::optional(TrackID(carried.size()));
                    }
                    carried.push_back(std::move(track));
                }
            }
        }
        for (const auto* movie : {&picture, &sound})
            if (*movie)
                duration = std::max(duration, (*movie)->duration());
        for (const WPMetadataItem& item : exportRef.metadata)
            add(item);
        if (picture && preset.keepsGaps)
            pictureGaps = gapsBetweenPictures(*picture);
        if (sound)
            soundVolume = takeLoudestVolume(*sound);
    }

    /// The level of the loudest presented sound track, which the others become relative to. The
    /// samples keep the sound that the media holds, and the recorded track's header the level: a
    /// track that its header silences, as some writers leave every track, stays silent where the
    /// source is, rather than being recorded as silence. Where all are silent they are mixed alike.
    static float takeLoudestVolume(Composition& movie)
    {
        float loudest = 0;
        for (const Track* track : presentedTracks(movie, kTLMediaType_Audio))
            loudest = std::max(loudest, track->volume);
        for (const Track* presented : presentedTracks(movie, kTLMediaType_Audio)) {
            Track* track = movie.track(presented->id);
            track->volume = loudest > 0 ? std::max(track->volume, 0.0f) / loudest : 1;
        }
        return loudest;
    }

    /// Where none of the shown picture tracks shows anything, before the last picture ends.
    static std::vector<TLTimeRange> gapsBetweenPictures(const Composition& movie)
    {
        std::vector<TLTimeRange> shown;
        for (const Track* track : presentedTracks(movie, kTLMediaType_Video))
            for (const PlacedEdit& edit : track->edits.edits())
                if (!edit.isEmpty())
                    shown.push_back(edit.range());
        TLTime lastEnd = kTLTimeZero;
        for (const TLTimeRange& range : shown)
            lastEnd = std::max(lastEnd, range.end());
        return uncoveredSpans(std::move(shown), lastEnd);
    }

    /// An item that the movie already holds, as most of a movie's own are, leaves its entry as it is;
    /// another value for the key takes the place of the one in the same language, and an item in a
    /// language that the key has no value in is added beside the others.
    void add(const WPMetadataItem& item)
    {
        std::optional<std::string> key = item.key.as<std::string>();
        std::optional<Tetrakind> code;
        if (auto number = item.key.as<std::int64_t>()) {
            code = Tetrakind(*number);
            // As the file's own tags are named, "©nam" among them.
            key = textFromLatin1(std::string {char(*code >> 24), char(*code >> 16), char(*code >> 8), char(*code)});
        } else if (key && key->size() == 4) {
            code = fourCC(*key);
        }
        // Tag lists spell the copyright sign "@" in their items.
        if (key && item.keySpace == "itsk" && key->starts_with('@'))
            key = "©" + key->substr(1);
        if (!key)
            return;
        // The item's locale is the language that the file states for it.
        std::string language = "und";
        if (auto locale = item.attributes["locale"].as<std::string>(); locale && !locale->empty())
            language = ZKLocale(*locale).threeLetterLanguageCode();
        auto text = item.value.as<std::string>();
        if (item.keySpace == "udta" && code) {
            if (text)
                metadata.setUserDataTextForLanguage(*code, *text, language);
            return;
        }
        std::optional<MetadataEntry> given;
        if (text) {
            given = MetadataEntry::withText(*key, *text);
        } else if (auto data = item.value.as<Data>()) {
            // Bytes, such as a cover's picture, keep the type that the item gives them.
            auto type = item.attributes["dataType"].as<std::uint32_t>();
            given = MetadataEntry {*key, type.value_or(MetadataEntry::Binary), *data};
        }
        if (!given)
            return;
        if (language != "und")
            given->locale = packedLanguageCode(language);
        std::vector<MetadataEntry>& entries = item.keySpace == "mdta" ? metadata.keyed : metadata.tags;
        auto sameKeyAndLanguage
            = [&](const MetadataEntry& entry) { return entry.key == *key && entry.language() == given->language(); };
        if (std::ranges::any_of(entries, [&](const MetadataEntry& entry) {
                return sameKeyAndLanguage(entry) && entry.value() == given->value();
            }))
            return;
        if (auto held = std::ranges::find_if(entries, sameKeyAndLanguage); held != entries.end())
            *held = std::move(*given);
        else
            entries.push_back(std::move(*given));
    }

    [[nodiscard]] std::vector<std::shared_ptr<const ByteSource>> sources() const
    {
        std::vector<std::shared_ptr<const ByteSource>> all;
        for (const auto* movie : {&picture, &sound})
            if (*movie)
                std::ranges::copy((*movie)->sources(), std::back_inserter(all));
        Composition carriedMovie;
        carriedMovie.tracks = carried;
        std::ranges::copy(carriedMovie.sources(), std::back_inserter(all));
        return all;
    }
};

/// Everything the tracks' threads share: the file, the first failure, and how far each has come.
class Shared {
public:
    Shared(MovieRecorder& recorder, std::stop_token stop)
        : _recorder(recorder)
        , _stop(std::move(stop))
    {
    }

    [[nodiscard]] bool shouldGoOn() const { return !_stop.stop_requested() && !failed(); }
    [[nodiscard]] bool failed() const
    {
        std::lock_guard lock(_mutex);
        return _status != noErr;
    }
    void fail(WPStatus status)
    {
        std::lock_guard lock(_mutex);
        _status = _status ? _status : status;
    }
    void fail(const std::shared_ptr<ZKError>& error)
    {
        bool isCancelled = _stop.stop_requested();
        {
            std::lock_guard lock(_mutex);
            if (!_status && !isCancelled)
                _error = error;
        }
        fail(isCancelled ? kWPStatusCancelled : WPStatusForError(error.get()));
    }
    [[nodiscard]] WPStatus status() const
    {
        std::lock_guard lock(_mutex);
        return _status ? _status : (_stop.stop_requested() ? kWPStatusCancelled : WPStatus(noErr));
    }
    /// The failure that ended the work, when it was an error.
    [[nodiscard]] std::shared_ptr<ZKError> error() const
    {
        std::lock_guard lock(_mutex);
        return _error;
    }

    TrackID addTrack(const TLFormatDescriptionRef& format, std::int32_t timescale)
    {
        std::lock_guard lock(_mutex);
        return _recorder.addTrack(format, timescale);
    }
    bool append(TrackID track, const TLSampleBuffer& buffer)
    {
        std::shared_ptr<ZKError> error;
        bool appended = false;
        {
            std::lock_guard lock(_mutex);
            appended = _recorder.append(track, buffer, &error);
        }
        if (!appended)
            fail(error);
        return appended;
    }

    void setDone(int part, double seconds)
    {
        std::lock_guard lock(_mutex);
        _done[part] = seconds;
    }
    [[nodiscard]] double leastDone() const
    {
        std::lock_guard lock(_mutex);
        return std::min(_done[0], _done[1]);
    }
    void setTakesPart(int part, bool takes)
    {
        std::lock_guard lock(_mutex);
        if (!takes)
            _done[part] = std::numeric_limits<double>::infinity();
    }

private:
    MovieRecorder& _recorder;
    const std::stop_token _stop;
    mutable std::mutex _mutex;
    WPStatus _status = noErr;
    std::shared_ptr<ZKError> _error;
    std::array<double, 2> _done {};
};

constexpr int picturePart = 0;
constexpr int soundPart = 1;

/// Sends what an encoder has made to the file; a track is added with its first sample.
template <typename Encoder>
bool drain(Encoder& encoder, Shared& shared, TrackID& track, std::int32_t timescale)
{
    while (auto sample = encoder.receive()) {
        if (!track)
            track = shared.addTrack(sample->format, timescale);
        if (!shared.append(track, *sample))
            return false;
    }
    return true;
}

/// `failure` naming the file that it was read from, for a fault in a source is that file's and not the
/// destination's. A failure that names its file already is kept as it is.
std::shared_ptr<ZKError> namingItsFile(const std::shared_ptr<ZKError>& failure, const ByteSource& source)
{
    auto url = source.url();
    if (!failure || !url || !url->isFileURL() || failure->userInfo()[ZKFilePathErrorKey].isString())
        return failure;
    Dictionary details = failure->userInfo();
    details.set(ZKFilePathErrorKey, url->path());
    return ZKError::errorWithDomain(failure->domain(), failure->code(), std::move(details));
}

/// A failure to read `movie`, naming its file when it is read from one alone: where there are
/// several, the reader doesn't say which one failed.
std::shared_ptr<ZKError> readFailureOf(const Composition& movie, const std::shared_ptr<ZKError>& failure)
{
    auto sources = movie.sources();
    return sources.size() == 1 && sources.front() ? namingItsFile(failure, *sources.front()) : failure;
}

/// A fault of the source's own: `text` says what, and the error names the file that it lies in.
std::shared_ptr<ZKError> sourceFault(Errstat status, const std::string& text, const ByteSource* source)
{
    auto fault = ZKError::errorWithStatus(status, text);
    return source ? namingItsFile(fault, *source) : fault;
}

/// What the damage that reading `movie` met comes to: the source, the track and where, in the
/// media's own seconds; null where there was none.
std::shared_ptr<ZKError> damageIn(const Composition& movie, const DecodingDamage::Collector& damage)
{
    if (damage.stretches().empty())
        return nullptr;
    const Media* damaged = damage.stretches().front().media;
    const Track* track = nullptr;
    for (const Track& each : movie.tracks)
        for (const MediaRef& media : each.allMedia())
            if (media.get() == damaged && !track)
                track = &each;
    constexpr int mostNamed = 4;
    std::string where;
    int count = 0;
    for (const DecodingDamage::Stretch& stretch : damage.stretches()) {
        if (stretch.media != damaged || ++count > mostNamed)
            continue;
        where += formatString("%@from %.3f s to %.3f s", where.empty() ? "" : ", ", stretch.range.start.seconds(),
            stretch.range.end().seconds());
    }
    if (count > mostNamed)
        where += formatString(" and in %d more places", count - mostNamed);
    const ByteSource* source = damaged->storage().empty() ? nullptr : damaged->storage().front().source.get();
    return sourceFault(errBadMediaData,
        formatString("The samples of track %u couldn't be decoded %@.", unsigned(track ? track->id : 0), where),
        source);
}

struct PictureFrame {
    PXPixelBufferRef pixels;
    TLTimeRange range;
};

/// Reads and scales the pictures on one thread, and encodes them on another. Nothing is read in the
/// `gaps`: the recording begins after one at the start, and the picture before any other ends where
/// it begins, for the edits to leave it empty.
void makePicture(const Composition& movie, const ExportPreset::Video& settings, std::span<const TLTimeRange> gaps,
    TLTime duration, Shared& shared, std::stop_token reads)
{
    DWSize natural = VideoReader::sizeOf(movie);
    if (natural.isEmpty())
        return;
    auto [width, height] = fittedPictureSize(settings, natural.width, natural.height);
    // The media's own clock keeps every frame's time exact.
    std::int32_t timescale = 90000;
    Dictionary properties {{kCXCompressionPropertyKey_Quality, settings.quality}};
    for (const Track& track : movie.tracks)
        if (track.isEnabled && track.media->nominalFrameRate() > 0) {
            properties.set(kCXCompressionPropertyKey_ExpectedFrameRate, track.media->nominalFrameRate());
            timescale = track.media->timescale() >= 600 ? track.media->timescale() : timescale;
            break;
        }
    if (settings.maxKeyFrameInterval > 0)
        properties.set(kCXCompressionPropertyKey_MaxKeyFrameInterval, settings.maxKeyFrameInterval);
    std::shared_ptr<ZKError> error;
    auto encoder = VideoEncoder::create(
        {.codec = settings.codec, .width = width, .height = height, .timescale = timescale, .properties = properties},
        &error);
    if (!encoder)
        return shared.fail(error);

    // Pictures with alpha keep it where the codec can.
    const bool keepsAlpha = settings.codec == fourCC("ap4h");
    const PixelFormat pixelFormat = keepsAlpha ? kPXPixelFormatType_32BGRA : kPXPixelFormatType_420YpCbCr8Planar;
    Handover<PictureFrame> frames(6);
    std::thread reading([&] {
        ByteSource::Cancellation cancellation(reads);
        DecodingDamage::Collector damage;
        VideoReader reader(movie, {.keepsAlpha = keepsAlpha});
        const TLTime shortest
            = settings.maxFrameRate > 0 ? TLTimeMakeWithSeconds(0.999 / settings.maxFrameRate, 90000) : kTLTimeZero;
        std::optional<PictureFrame> pending;
        // Where the sound goes on past the picture, the last picture is held by one long sample.
        const TLTime pictureEnd = std::min(duration, movie.duration());
        auto gap = gaps.begin();
        for (TLTime time = kTLTimeZero; time < pictureEnd && shared.shouldGoOn();) {
            while (gap != gaps.end() && gap->end() <= time)
                ++gap;
            if (gap != gaps.end() && gap->start <= time) {
                time = gap->end();
                continue;
            }
            const TLTime until = gap != gaps.end() ? std::min(gap->start, pictureEnd) : pictureEnd;
            std::shared_ptr<ZKError> failure;
            auto frame = reader.imageAt(time, pixelFormat, {double(width), double(height)}, &failure);
            if (!frame) {
                shared.fail(readFailureOf(movie, failure));
                break;
            }
            TLTimeRange range = frame->range.intersection({kTLTimeZero, until});
            if (range.isEmpty() || range.end() <= time)
                range = TLTimeRange::between(
                    time, std::min(std::max(frame->range.end(), time + TLTimeMake(1, 600)), until));
            time = range.end();
            // Pictures closer than the rate allows become one, but never across a gap.
            if (pending && pending->range.end() >= range.start && range.start - pending->range.start < shortest) {
                pending->range.duration = range.end() - pending->range.start;
                continue;
            }
            if (pending && !frames.give(*std::exchange(pending, std::nullopt)))
                break;
            pending = PictureFrame {frame->pixels, range};
        }
        // Pictures that were made up where the source's couldn't be read would pass for its own.
        if (auto damaged = damageIn(movie, damage))
            shared.fail(damaged);
        if (pending && shared.shouldGoOn()) {
            pending->range.duration = std::max(pending->range.end(), duration) - pending->range.start;
            frames.give(*pending);
        }
        frames.end();
    });

    TrackID track = 0;
    while (auto frame = frames.take()) {
        std::shared_ptr<ZKError> failure;
        if (!encoder->send(frame->pixels, frame->range.start, frame->range.duration, &failure)) {
            shared.fail(failure);
            break;
        }
        if (!drain(*encoder, shared, track, timescale))
            break;
        shared.setDone(picturePart, frame->range.end().seconds());
    }
    // The reader may still be waiting to give.
    frames.close();
    reading.join();
    if (shared.shouldGoOn()) {
        encoder->finish();
        drain(*encoder, shared, track, timescale);
    }
}

void makeSound(const Composition& movie, const ExportPreset::Sound& settings, TLTime duration, Shared& shared)
{
    auto natural = AudioMixer::naturalFormat(movie);
    if (!natural)
        return;
    SoundFormat format {settings.sampleRate, std::clamp(natural->channelCount, 1, settings.maxChannels)};
    AudioStreamBasicDescription stream {.mSampleRate = double(format.sampleRate),
        .mFormatID = settings.format,
        .mChannelsPerFrame = std::uint32_t(format.channelCount)};
    if (settings.format == kAudioFormatLinearPCM) {
        stream.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        stream.mBitsPerChannel = 16;
        stream.mBytesPerFrame = stream.mBytesPerPacket = 2 * stream.mChannelsPerFrame;
        stream.mFramesPerPacket = 1;
    }
    Dictionary properties;
    if (settings.bitRate > 0)
        properties.set(kCXCompressionPropertyKey_AverageBitRate,
            settings.bitRate * std::min(format.channelCount, 2) / std::max(2, std::min(format.channelCount, 2)));
    std::shared_ptr<ZKError> error;
    auto encoder = AudioEncoder::create(stream, properties, &error);
    if (!encoder)
        return shared.fail(error);

    DecodingDamage::Collector damage;
    AudioMixer mixer(movie, format);
    const std::int64_t total = duration.ticks(format.sampleRate);
    constexpr std::int64_t chunk = 8192;
    TrackID track = 0;
    for (std::int64_t first = 0; first < total && shared.shouldGoOn(); first += chunk) {
        AudioFrames frames;
        frames.sampleRate = format.sampleRate;
        frames.channelCount = format.channelCount;
        frames.time = TLTimeMake(first, format.sampleRate);
        frames.samples.resize(std::size_t(std::min(chunk, total - first) * format.channelCount));
        if (!mixer.render(frames.time, 1, frames.samples, &error))
            return shared.fail(readFailureOf(movie, error));
        if (!encoder->send(std::move(frames), &error))
            return shared.fail(error);
        if (!drain(*encoder, shared, track, format.sampleRate))
            return;
        shared.setDone(soundPart, TLTimeMake(first + chunk, format.sampleRate).seconds());
    }
    // Silence in place of sound that couldn't be decoded would pass for the source's own.
    if (auto damaged = damageIn(movie, damage))
        return shared.fail(damaged);
    if (!shared.shouldGoOn())
        return;
    if (!encoder->finish(&error))
        return shared.fail(error);
    drain(*encoder, shared, track, format.sampleRate);
}

/// Whether every sample that the index names is there to be read. Readers take what is missing
/// for silence or a held picture, which suits playing but would make a damaged copy look whole.
bool hasAllSamples(const Composition& movie)
{
    for (const Track& track : movie.tracks)
        for (const MediaRef& media : track.allMedia()) {
            if (media->demuxedStream())
                continue;
            const auto* samples = media->samples();
            if (!samples)
                return false;
            for (const Sample& sample : *samples) {
                if (sample.formatIndex >= media->storage().size())
                    return false;
                const auto& source = media->storage()[sample.formatIndex].source;
                auto size = source ? source->size() : std::nullopt;
                if (source && !source->isRemote() && size && sample.offset + sample.size > *size)
                    return false;
            }
        }
    return true;
}

/// The status of a failure, whose error goes to the caller too.
WPStatus failedWith(std::shared_ptr<ZKError>* out, const std::shared_ptr<ZKError>& error)
{
    failWith(out, error);
    return WPStatusForError(error.get());
}

/// The recording, with what is carried over and the metadata, written with its index first.
WPStatus finishFile(const std::string& recording, const Plan& plan, const WPExport& exportRef, std::stop_token stop,
    const std::function<bool(double)>& progress, std::shared_ptr<ZKError>* error)
{
    std::shared_ptr<ZKError> failure;
    auto opened = openMovie(ZKURL::fileURLWithPath(recording), {}, &failure);
    if (!opened)
        return failedWith(error, failure);
    Composition movie = std::move(opened->composition);
    movie.metadata = plan.metadata;
    std::optional<TrackID> pictureTrack;
    for (const Track& track : movie.tracks) {
        const std::optional<Composition>& from = track.type() == kTLMediaType_Video ? plan.picture : plan.sound;
        if (from && !from->tracks.empty())
            movie.track(track.id)->language = from->tracks.front().language;
        if (track.type() == kTLMediaType_Audio)
            movie.track(track.id)->volume = plan.soundVolume;
        if (track.type() == kTLMediaType_Video && !pictureTrack)
            pictureTrack = track.id;
    }
    // The recording holds the picture before a gap over it, and only an edit can leave it empty.
    if (Track* picture = pictureTrack ? movie.track(*pictureTrack) : nullptr)
        for (const TLTimeRange& gap : plan.pictureGaps)
            picture->edits = picture->edits.removing(gap).insertingEmpty(gap);
    // Picture first, as players list it.
    std::ranges::stable_partition(movie.tracks, [](const Track& track) { return track.type() == kTLMediaType_Video; });
    std::vector<TrackID> carried;
    for (Track track : plan.carried) {
        track.id = 0;
        carried.push_back(movie.addTrack(std::move(track)).id);
    }
    if (plan.chapters) {
        TrackID chapters = carried.at(*plan.chapters);
        for (Track& track : movie.tracks)
            if (track.id != chapters && (track.type() == kTLMediaType_Video || track.type() == kTLMediaType_Audio))
                track.references.push_back({TrackReference::chapters, chapters});
    }
    SaveOptions options {.type = exportRef.preset->fileType,
        .progress = [&](double fraction) { return !stop.stop_requested() && progress(0.95 + fraction * 0.05); },
        .isPrivate = exportRef.options[kWPExportOption_PrivateDestination].boolValue()};
    if (!saveMovie(movie, *exportRef.destination, options, &failure))
        return stop.stop_requested() ? kWPStatusCancelled : failedWith(error, failure);
    return stop.stop_requested() ? kWPStatusCancelled : WPStatus(noErr);
}

/// The first of the plan's sources that is a file, to name in a fault of the whole movie.
const ByteSource* firstFileOf(const Plan& plan)
{
    for (const auto& source : plan.sources())
        if (auto url = source ? source->url() : std::nullopt; url && url->isFileURL())
            return source.get();
    return nullptr;
}

/// Why a track that the export would read can't be read, naming the track and its file; null when
/// all can be. Nothing is made up in place of what can't be decoded.
std::shared_ptr<ZKError> unreadableTrack(const Plan& plan)
{
    for (const auto& [movie, type] :
        {std::pair(&plan.picture, kTLMediaType_Video), std::pair(&plan.sound, kTLMediaType_Audio)}) {
        for (const Track* track : *movie ? presentedTracks(**movie, type) : std::vector<const Track*>()) {
            for (const MediaRef& media : track->allMedia()) {
                for (const auto& [format, source] : media->storage()) {
                    if (format->isProtected())
                        return sourceFault(errNoCodec,
                            formatString(
                                "The movie is protected: the samples of track %u are encrypted.", unsigned(track->id)),
                            source.get());
                    if (!canDecode(*format))
                        return sourceFault(errNoCodec,
                            formatString("There is no decoder for the %@ of track %u (%@).",
                                type == kTLMediaType_Audio ? "sound" : "picture", unsigned(track->id),
                                codecDisplayName(*format).value_or(printableFourCC(format->mediaSubType))),
                            source.get());
                }
            }
        }
    }
    return nullptr;
}

/// Why the plan can't be written to the destination, or noErr when it can.
WPStatus checkPlan(const Plan& plan, const std::string& destination, std::shared_ptr<ZKError>* error)
{
    if (!plan.picture && !plan.sound)
        return failedWith(error,
            sourceFault(kWPStatusInvalidSource, "The movie has no picture or sound to export.", firstFileOf(plan)));
    if (plan.duration <= kTLTimeZero)
        return failedWith(error,
            sourceFault(kWPStatusInvalidSource, "The movie is 0 s long: it holds no picture or sound to export.",
                firstFileOf(plan)));
    // Replacing a source while reading it would lose both.
    for (const auto& source : plan.sources())
        if (source->isFile(destination))
            return kWPStatusInvalidSource;
    for (const auto* movie : {&plan.picture, &plan.sound})
        if (*movie && !hasAllSamples(**movie))
            return kWPStatusInputOutput;
    std::error_code ignored;
    auto folder = std::filesystem::path(destination).parent_path();
    if (!std::filesystem::is_directory(folder.empty() ? "." : folder, ignored))
        return kWPStatusNoSuchFile;
    return noErr;
}

/// How much of the whole work the parts have done, recording being 95% of it.
double recordedFraction(const Plan& plan, const Shared& shared)
{
    return 0.95 * std::min(1.0, shared.leastDone() / std::max(plan.duration.seconds(), 1e-6));
}

/// Makes the picture and the sound side by side, each on a thread of its own, telling the progress until both end.
/// A caller that declines to go on stops the reads.
void recordParts(const WPExport& exportRef, const Plan& plan, Shared& shared, std::stop_source& cancelReads,
    const std::function<bool(double)>& progress)
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    auto onThread = [&](auto make) {
        ++running;
        return std::jthread([&, make] {
            {
                ByteSource::Cancellation cancellation(cancelReads.get_token());
                make();
            }
            std::lock_guard lock(mutex);
            --running;
            ended.notify_all();
        });
    };
    std::vector<std::jthread> parts;
    if (plan.picture)
        parts.push_back(onThread([&] {
            makePicture(*plan.picture, *exportRef.preset->video, plan.pictureGaps, plan.duration, shared,
                cancelReads.get_token());
        }));
    if (plan.sound)
        parts.push_back(onThread([&] { makeSound(*plan.sound, *exportRef.preset->sound, plan.duration, shared); }));
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
        lock.unlock();
        if (!progress(recordedFraction(plan, shared)))
            cancelReads.request_stop();
        lock.lock();
    }
}

} // namespace

WPStatus transcode(const WPExport& exportRef, std::stop_token stop, const std::function<bool(double)>& progress,
    std::shared_ptr<ZKError>* error)
{
    if (!exportRef.preset || !exportRef.destination)
        return errInvalidArgument;
    const std::string& destination = *exportRef.destination;
    Plan plan(exportRef);
    if (WPStatus status = checkPlan(plan, destination, error))
        return status;
    if (auto unreadable = unreadableTrack(plan))
        return failedWith(error, unreadable);

    std::shared_ptr<ZKError> failure;
    // The recording is read back into the destination and never gets a name of its own, so nothing
    // of it stays, whatever ends the export.
    auto interim = ReplacingFile::create(
        destination, &failure, exportRef.options[kWPExportOption_PrivateDestination].boolValue());
    if (!interim)
        return failedWith(error, failure);
    auto recorder = MovieRecorder::create(*interim, MovieFileType::MOV, &failure);
    if (!recorder)
        return failedWith(error, failure);

    std::stop_source cancelReads;
    std::stop_callback forward(stop, [&] { cancelReads.request_stop(); });
    Shared shared(*recorder, cancelReads.get_token());
    shared.setTakesPart(picturePart, bool(plan.picture));
    shared.setTakesPart(soundPart, bool(plan.sound));
    recordParts(exportRef, plan, shared, cancelReads, progress);
    if (WPStatus status = shared.status()) {
        failWith(error, shared.error());
        return status;
    }
    for (const auto& source : plan.sources())
        if (auto broken = source->failure()) {
            failWith(error, namingItsFile(broken, *source));
            return kWPStatusInputOutput;
        }
    progress(recordedFraction(plan, shared));
    if (!recorder->finish(plan.duration, &failure))
        return failedWith(error, failure);
    recorder.reset();
    return finishFile(interim->reopenablePath(), plan, exportRef, cancelReads.get_token(), progress, error);
}

} // namespace lumavex
