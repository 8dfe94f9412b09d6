#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/MovieRecorder.h>
#include <lumavex/platform/devices/BufferThread.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <ranges>
#include <sys/statvfs.h>

namespace lumavex {
namespace {

/// A file that ends at the next sync sample of its picture: what comes before that still belongs to it,
/// so that the next file starts at that sample and no frame is lost or written twice.
constexpr double longestEnding = 5;
constexpr std::uint64_t defaultMinimumFreeSpace = 16 << 20;
constexpr std::uint32_t endFileInput = 0xFFFFFFFF;

std::mutex probeLock;

FreeDiskSpaceProbe& installedProbe()
{
    static FreeDiskSpaceProbe probe;
    return probe;
}

std::optional<std::uint64_t> freeSpaceAt(const std::string& path)
{
    FreeDiskSpaceProbe probe;
    {
        std::lock_guard lock(probeLock);
        probe = installedProbe();
    }
    if (probe)
        return probe(path);
    // The file itself once it is there, which may be one without a name, reached through its descriptor.
    struct statvfs volume {};
    auto folder = std::filesystem::path(path).parent_path();
    if (statvfs(path.c_str(), &volume) != 0 && statvfs(folder.empty() ? "." : folder.c_str(), &volume) != 0)
        return std::nullopt;
    return std::uint64_t(volume.f_bavail) * volume.f_frsize;
}

bool isVideo(const TLSampleBuffer& buffer)
{
    return buffer.format ? buffer.format->mediaType == kTLMediaType_Video : bool(buffer.imageBuffer);
}

bool isNoData(const TLSampleBuffer& buffer)
{
    return buffer.attachments[kTLIOSampleBufferAttachmentKey_NoDataMarker].boolValue()
        || (TLIOSampleBufferGetDiscontinuityFlags(buffer) & kTLIOSampleBufferDiscontinuityFlag_NoDataMarker);
}

/// An uncompressed picture's rows, without padding, as a movie file holds them.
TLBlockBuffer packedPixels(const PXImageBuffer& image)
{
    auto* pixels = dynamic_cast<const PXPixelBuffer*>(&image);
    if (!pixels)
        return {};
    auto format = pixels->pixelFormat();
    std::size_t bytesPerPixel = format == kPXPixelFormatType_422YpCbCr8 || format == kPXPixelFormatType_422YpCbCr8_yuvs
        ? 2
        : format == kPXPixelFormatType_24RGB                                         ? 3
        : format == kPXPixelFormatType_32BGRA || format == kPXPixelFormatType_32ARGB ? 4
                                                                                     : 0;
    if (!bytesPerPixel)
        return {};
    std::size_t row = bytesPerPixel * std::size_t(pixels->width());
    std::vector<std::uint8_t> bytes(row * std::size_t(pixels->height()));
    for (int y = 0; y < pixels->height(); ++y)
        std::memcpy(
            bytes.data() + row * std::size_t(y), pixels->baseAddress() + pixels->bytesPerRow() * std::size_t(y), row);
    return TLBlockBuffer(Data(std::move(bytes)));
}

/// The description of a time code track's samples: each is the number of the frame at which it
/// starts, counted at `frameDuration` in `timescale`.
Data timeCodeDescription(std::int32_t timescale, std::int64_t frameDuration)
{
    constexpr std::uint32_t dropFrame = 0x1, wrapsAt24Hours = 0x2;
    double rate = double(timescale) / double(frameDuration);
    auto framesPerSecond = std::uint32_t(std::lround(rate));
    // 29.97 and 59.94 a second count as 30 and 60 and skip numbers to keep up with the clock. A rate
    // that is only a little off a whole one (a clock whose timescale doesn't divide evenly) counts
    // whole numbers: it must be nearer the slower rate than the whole one.
    double slower = framesPerSecond * 1000.0 / 1001.0;
    bool dropsFrames = framesPerSecond % 30 == 0 && std::abs(rate - slower) < std::abs(rate - framesPerSecond);
    BoxWriter writer;
    writer.box("tmcd", [&] {
        writer.zeros(6);
        writer.u16(1); // data reference
        writer.u32(0);
        writer.u32(wrapsAt24Hours | (dropsFrames ? dropFrame : 0));
        writer.u32(std::uint32_t(timescale));
        writer.u32(std::uint32_t(frameDuration));
        writer.u8(std::min<std::uint32_t>(framesPerSecond, 255));
        writer.u8(0);
    });
    return writer.take();
}

/// The media header of a time code track: how a player that shows time codes draws them.
Data timeCodeMediaHeader()
{
    BoxWriter writer;
    writer.box("gmhd", [&] {
        writer.versionedBox("gmin", [&] {
            writer.u16(0x40); // copy
            for (int component = 0; component < 3; ++component)
                writer.u16(0x8000);
            writer.u16(0); // balance
            writer.u16(0);
        });
        writer.box("tmcd", [&] {
            writer.versionedBox("tcmi", [&] {
                writer.u16(0); // font
                writer.u16(0); // face
                writer.u16(12); // size
                writer.u16(0);
                for (int component = 0; component < 3; ++component)
                    writer.u16(0xFFFF); // white on
                for (int component = 0; component < 3; ++component)
                    writer.u16(0); // black
                writer.u8(0); // no font name
            });
        });
    });
    return writer.take();
}

/// One file being written.
struct OpenFile {
    std::unique_ptr<MovieRecorder> recorder;
    Dictionary options;
    std::string path;
    std::map<std::uint32_t, TrackID> tracks;
    std::map<std::uint32_t, TLFormatDescriptionRef> formats;
    /// Presentation time of its first buffer, and the time taken out by pauses.
    TLTime start = kTLTimeInvalid;
    TLTime paused = kTLTimeZero;
    TLTime pausedAt = kTLTimeInvalid;
    /// Where each input's media written so far ends.
    std::map<std::uint32_t, TLTime> ends;
    bool isPaused = false;
    bool hasVideo = false;
    /// The picture's track, and how long one of its frames lasts, for the time code.
    std::optional<TrackID> videoTrack;
    TLTime firstPictureTime = kTLTimeInvalid;
    TLTime frameDuration = kTLTimeInvalid;
    Errstat failure = noErr;
    /// Once it is ending: where it ends unless the next file follows on at a sync sample.
    TLTime stopAt = kTLTimeInvalid;
    HostTime endingSince = 0;

    [[nodiscard]] TLTime fileTime(TLTime time) const { return time - start - paused; }
    /// The length that every stream has reached. One stream often runs ahead of another (a picture
    /// encoder holds frames back, sound comes in bursts), and a file that stops now ends where the
    /// stream furthest behind does.
    [[nodiscard]] TLTime writtenDuration() const
    {
        if (!start.isValid() || ends.empty())
            return kTLTimeZero;
        auto reached = ends.begin()->second;
        for (auto& [input, end] : ends)
            if (end < reached)
                reached = end;
        return fileTime(reached);
    }
    /// The length that the stream furthest ahead has reached.
    [[nodiscard]] TLTime furthestDuration() const
    {
        if (!start.isValid() || ends.empty())
            return kTLTimeInvalid;
        return fileTime(std::ranges::max(ends | std::views::values));
    }
    /// The longest it may be, when its options set a limit.
    [[nodiscard]] std::optional<TLTime> longestAllowed() const
    {
        auto longest = options[kTLIOFileWritingOptionsKey_MaximumRecordDuration].as<TLTime>();
        if (!longest || !longest->isNumeric() || *longest <= kTLTimeZero)
            return std::nullopt;
        return longest;
    }
};

/// The movie-file writer. Every buffer, on each input, goes through one thread, on which the
/// input's control callback decides with a token what becomes of it; the writer only carries that
/// out. The files are those of MovieRecorder, which a crash leaves open to all but the last second.
class FileWriterUnit final : public MediaUnit {
public:
    FileWriterUnit()
        : MediaUnit(graph::FileWriterUnit)
        , _thread("file writer",
              [this](std::uint32_t input, const TLSampleBuffer& buffer, std::uint32_t) { work(input, buffer); })
    {
        declareProperties({{graph::WriterControlCallback, 1u << kGraphInputScope}, {graph::WriterIsWriting, 1, true},
            {graph::WriterEndFile}});
        storeProperty({graph::WriterIsWriting}, false);
    }

    ~FileWriterUnit() override { stop(); }

    Errstat start() override
    {
        _thread.start();
        return noErr;
    }

    void stop() override
    {
        _thread.stop();
        // Nothing else runs the writer's work now.
        finishEnding(kTLTimeInvalid);
        if (_file)
            finish(std::move(_file), kTLTimeInvalid);
        reportCompletions();
        storeProperty({graph::WriterIsWriting}, false);
    }

    void receive(std::uint32_t input, const TLSampleBuffer& buffer) override { _thread.push(input, buffer); }

protected:
    void propertyDidChange(GraphProperty property, const Value&) override
    {
        if (property.number == graph::WriterEndFile)
            _thread.push(endFileInput, {});
    }

private:
    class Token;
    friend class Token;

    void work(std::uint32_t input, const TLSampleBuffer& buffer);

    [[nodiscard]] bool canStartWith(std::uint32_t input, const TLSampleBuffer& buffer)
    {
        if (isNoData(buffer))
            return false;
        if (isVideo(buffer)) {
            if (buffer.isSync)
                return true;
            if (auto source = std::dynamic_pointer_cast<KeyFrameSource>(upstream(input)))
                source->requestKeyFrame();
            return false;
        }
        // With a picture, a file starts with it.
        return _videoInputs.empty()
            && !property({graph::WriterControlCallback, kGraphInputScope, 0}).object<GraphFileControl>();
    }

    void append(OpenFile& file, std::uint32_t input, const TLSampleBuffer& buffer)
    {
        if (file.failure || !buffer.format)
            return;
        if (!file.start.isValid())
            file.start = buffer.presentationTime;
        auto track = file.tracks.find(input);
        if (track == file.tracks.end()) {
            std::int32_t timescale = buffer.presentationTime.timescale > 0 ? buffer.presentationTime.timescale : 90000;
            if (buffer.format->mediaType == kTLMediaType_Audio)
                timescale = std::int32_t(buffer.format->audio.stream.mSampleRate);
            track = file.tracks.emplace(input, file.recorder->addTrack(buffer.format, timescale)).first;
            file.hasVideo |= isVideo(buffer);
        }
        file.formats[input] = buffer.format;
        if (isVideo(buffer))
            notePicture(file, track->second, buffer);
        TLSampleBuffer retimed = buffer;
        if (retimed.data.size() == 0 && retimed.imageBuffer)
            retimed.data = packedPixels(*retimed.imageBuffer);
        retimed.presentationTime = file.fileTime(buffer.presentationTime);
        retimed.decodeTime
            = buffer.decodeTime.isNumeric() ? file.fileTime(buffer.decodeTime) : retimed.presentationTime;
        std::shared_ptr<ZKError> error;
        if (!file.recorder->append(track->second, retimed, &error)) {
            file.failure = errno == ENOSPC || (error && error->code() == errDiskFull) ? errDiskFull : errInputOutput;
            logLine("Recording to " + file.path + " failed: " + (error ? error->description() : std::string()));
        }
        auto end = buffer.presentationTime + (buffer.duration.isNumeric() ? buffer.duration : kTLTimeZero);
        auto [reached, isFirst] = file.ends.try_emplace(input, end);
        if (!isFirst && end > reached->second)
            reached->second = end;
    }

    static void notePicture(OpenFile& file, TrackID track, const TLSampleBuffer& buffer)
    {
        file.videoTrack = track;
        if (file.frameDuration.isNumeric())
            return;
        if (buffer.duration.isNumeric() && buffer.duration > kTLTimeZero)
            file.frameDuration = buffer.duration;
        else if (!file.firstPictureTime.isNumeric())
            file.firstPictureTime = buffer.presentationTime;
        else if (buffer.presentationTime > file.firstPictureTime)
            file.frameDuration = buffer.presentationTime - file.firstPictureTime;
    }

    /// A file with a picture gets, when its options ask for one, a time code track that counts its
    /// frames from 00:00:00:00 for as long as the file lasts, and that the picture refers to.
    static void addTimeCode(OpenFile& file, TLTime end)
    {
        if (!file.options[kTLIOFileWritingOptionsKey_TimecodeEnabled].boolValue() || !file.videoTrack || file.failure)
            return;
        if (!end.isNumeric())
            end = file.writtenDuration();
        if (!(end > kTLTimeZero))
            return;
        TLTime frame
            = file.frameDuration.isNumeric() && file.frameDuration.timescale > 0 && file.frameDuration.value > 0
            ? file.frameDuration
            : TLTimeMake(1, 30);
        auto format = std::make_shared<TLFormatDescription>();
        format->mediaType = kTLMediaType_TimeCode;
        format->mediaSubType = fourCC("tmcd");
        format->sampleDescription = timeCodeDescription(frame.timescale, frame.value);
        auto track = file.recorder->addTrack(format, frame.timescale);
        TLSampleBuffer firstFrame;
        firstFrame.format = format;
        firstFrame.data = TLBlockBuffer(Data(std::vector<std::uint8_t>(4)));
        firstFrame.presentationTime = firstFrame.decodeTime = kTLTimeZero;
        firstFrame.duration = end;
        if (!file.recorder->append(track, firstFrame))
            return;
        auto& movie = file.recorder->movie();
        if (auto* timeCode = movie.track(track)) {
            timeCode->mediaHeader = timeCodeMediaHeader();
            timeCode->handlerName = "Time Code";
            // Shown only by players that are asked to show it.
            timeCode->isEnabled = false;
        }
        if (auto* picture = movie.track(*file.videoTrack))
            picture->references.push_back({TrackReference::timeCode, track});
    }

    /// With a time, the next file starts there and the ending one keeps what came before it;
    /// without, the ending one hides what came after its stop.
    /// What it keeps reaches back two seconds, and further to the latest picture when the picture
    /// runs further behind (a slow encoder can hold the first one back for seconds), up to a limit.
    void remember(std::uint32_t input, const TLSampleBuffer& buffer)
    {
        constexpr double kept = 2, longest = 30;
        auto& backlog = _backlog[input];
        backlog.push_back(buffer);
        auto needed = [&](const TLSampleBuffer& oldest) {
            auto span = (backlog.back().presentationTime - oldest.presentationTime).seconds();
            if (span <= kept)
                return true;
            if (span > longest)
                return false;
            auto end = oldest.presentationTime + (oldest.duration.isNumeric() ? oldest.duration : kTLTimeZero);
            // No picture yet: the first one may come for this time.
            return !_latestPicture.isNumeric() || end > _latestPicture;
        };
        while (backlog.size() > 1 && !needed(backlog.front()))
            backlog.pop_front();
    }

    /// Gives a file that starts or goes on at `time` what came for it early.
    void catchUp(OpenFile& file, TLTime time)
    {
        for (auto& [input, backlog] : _backlog)
            for (auto& buffer : backlog) {
                auto end = buffer.presentationTime + (buffer.duration.isNumeric() ? buffer.duration : kTLTimeZero);
                if (end > time)
                    append(file, input, buffer);
            }
    }

    void finishEnding(TLTime nextStart)
    {
        if (!_ending)
            return;
        auto end = nextStart.isNumeric() ? nextStart : _ending->stopAt;
        finish(std::move(_ending), end);
    }

    void finish(std::unique_ptr<OpenFile> file, TLTime at)
    {
        auto status = file->failure;
        TLTime endTime = kTLTimeInvalid;
        if (at.isNumeric() && file->start.isValid())
            endTime = file->fileTime(at);
        // A file stops at its limit once the stream furthest behind has reached it; the others may
        // have run far ahead by then (a slow picture encoder, sound in bursts), and end there too.
        if (auto longest = file->longestAllowed()) {
            TLTime reach = endTime.isNumeric() ? endTime : file->furthestDuration();
            if (reach.isNumeric() && reach > *longest)
                endTime = *longest;
        }
        if (!status)
            addTimeCode(*file, endTime);
        std::shared_ptr<ZKError> error;
        if (!file->recorder->finish(endTime, &error) && !status)
            status = errInputOutput;
        file->recorder.reset();
        if (auto completion
            = file->options[kTLIOFileWritingOptionsKey_FileCompletionCallback].object<GraphFileCompletion>())
            _completions.push_back({completion, file->path, status});
    }

    /// Reports the files that ended, once no control callback runs: the owner may take locks in both.
    void reportCompletions()
    {
        for (auto& [completion, path, status] : std::exchange(_completions, {}))
            if (completion->completed)
                completion->completed({path}, {status});
    }

    /// Looks at the volume a few times a second of the recording, not for every buffer.
    [[nodiscard]] bool isOutOfSpace(TLTime now) const
    {
        if (!_file)
            return false;
        if (_file->failure == errDiskFull)
            return true;
        if (!_spaceCheckedAt.isNumeric() || !now.isNumeric() || (now - _spaceCheckedAt).seconds() >= 0.25
            || now < _spaceCheckedAt) {
            _spaceCheckedAt = now;
            auto minimum = _file->options[kTLIOFileWritingOptionsKey_MinimumFreeDiskSpace].unsignedValue();
            auto free = freeSpaceAt(_file->path);
            _outOfSpace = free && *free < (minimum ? minimum : defaultMinimumFreeSpace);
        }
        return _outOfSpace;
    }

    BufferThread _thread;
    // Only the writer's thread uses these, or stop() once it has ended.
    std::unique_ptr<OpenFile> _file;
    std::unique_ptr<OpenFile> _ending;
    std::set<std::uint32_t> _videoInputs;
    /// The last moments of every input but the picture's, which usually runs behind them: a file
    /// that starts with a picture takes what the others gave for its time before it started.
    std::map<std::uint32_t, std::deque<TLSampleBuffer>> _backlog;
    /// The time of the latest picture that came, which no file can start before.
    TLTime _latestPicture = kTLTimeInvalid;
    bool _handled = false;
    struct Completion {
        std::shared_ptr<GraphFileCompletion> completion;
        std::string path;
        Errstat status;
    };
    std::vector<Completion> _completions;
    mutable TLTime _spaceCheckedAt = kTLTimeInvalid;
    mutable bool _outOfSpace = false;
};

class FileWriterUnit::Token final : public FileWritingControlToken {
public:
    Token(FileWriterUnit& writer, std::uint32_t input, const TLSampleBuffer& buffer)
        : _writer(writer)
        , _input(input)
        , _buffer(buffer)
    {
    }

    const TLSampleBuffer& sampleBuffer() const override { return _buffer; }
    std::uint32_t discontinuityFlags() const override
    {
        auto flags = TLIOSampleBufferGetDiscontinuityFlags(_buffer);
        if (isNoData(_buffer))
            flags |= kTLIOSampleBufferDiscontinuityFlag_NoDataMarker;
        // Pictures that a busy source or fan-out dropped before this one leave a gap, which a file
        // goes on across: they are not a change of media, which ends it.
        return flags;
    }
    bool unitIsWriting() const override { return bool(_writer._file); }
    bool unitIsPaused() const override { return _writer._file && _writer._file->isPaused; }
    bool unitCanStartWriting() const override { return _writer.canStartWith(_input, _buffer); }
    bool bufferIsIncompatibleWithCurrentFile() const override
    {
        if (!_writer._file || !_buffer.format)
            return false;
        auto found = _writer._file->formats.find(_input);
        return found != _writer._file->formats.end()
            && (found->second->mediaType != _buffer.format->mediaType
                || found->second->mediaSubType != _buffer.format->mediaSubType);
    }
    bool allVolumesAreOutOfDiskSpace() const override { return _writer.isOutOfSpace(_buffer.presentationTime); }
    bool currentVolumeIsOutOfDiskSpace() const override { return _writer.isOutOfSpace(_buffer.presentationTime); }
    bool maximumFileSizeHasBeenReached() const override
    {
        if (!_writer._file)
            return false;
        auto maximum = _writer._file->options[kTLIOFileWritingOptionsKey_MaximumFileSize].unsignedValue();
        return maximum && fileSize() >= maximum;
    }
    bool maximumRecordDurationHasBeenReached() const override
    {
        if (!_writer._file)
            return false;
        auto longest = _writer._file->longestAllowed();
        return longest && fileDuration() >= *longest;
    }
    std::optional<Dictionary> fileWriterOptions() const override
    {
        return _writer._file ? std::optional(_writer._file->options) : std::nullopt;
    }
    TLTime fileDuration() const override { return _writer._file ? _writer._file->writtenDuration() : kTLTimeZero; }
    std::uint64_t fileSize() const override { return _writer._file ? _writer._file->recorder->fileSize() : 0; }

    Errstat startWriting(const Dictionary& options) override
    {
        if (_writer._file)
            return kGraphCannotDoInCurrentContext;
        if (!unitCanStartWriting())
            return kGraphCannotDoInCurrentContext;
        auto path = options[kTLIOFileWritingOptionsKey_OutputFilePath].stringValue();
        if (path.empty())
            return kGraphParameterError;
        _writer.finishEnding(_buffer.presentationTime);
        std::shared_ptr<ZKError> error;
        auto recorder = MovieRecorder::create(path, std::nullopt, &error);
        if (!recorder)
            return error && error->code() ? Errstat(error->code()) : errInputOutput;
        auto file = std::make_unique<OpenFile>();
        file->recorder = std::move(recorder);
        file->options = options;
        file->path = path;
        _writer._file = std::move(file);
        _writer._file->start = _buffer.presentationTime;
        _writer.catchUp(*_writer._file, _buffer.presentationTime);
        _writer._outOfSpace = false;
        _writer._spaceCheckedAt = kTLTimeInvalid;
        _writer.storeProperty({graph::WriterIsWriting}, true);
        return noErr;
    }

    Errstat stopWriting(std::uint32_t stopFlags) override
    {
        if (!_writer._file)
            return kGraphCannotDoInCurrentContext;
        auto file = std::move(_writer._file);
        _writer.storeProperty({graph::WriterIsWriting}, false);
        if (stopFlags & kTLIOFileWritingStopFlag_IncludeBuffer && !file->isPaused) {
            _writer.append(*file, _input, _buffer);
            _writer._handled = true;
        }
        _writer.finishEnding(kTLTimeInvalid);
        // A clean stop of a file with a picture keeps it open until the next sync sample, in case
        // the next file starts there; the picture's source is asked to make that soon.
        if (stopFlags & kTLIOFileWritingStopFlag_Clean && file->hasVideo && !file->isPaused && !file->failure) {
            file->endingSince = currentHostTime();
            file->stopAt = stopFlags & kTLIOFileWritingStopFlag_IncludeBuffer
                ? _buffer.presentationTime + (_buffer.duration.isNumeric() ? _buffer.duration : kTLTimeZero)
                : _buffer.presentationTime;
            for (auto input : _writer._videoInputs)
                if (auto source = std::dynamic_pointer_cast<KeyFrameSource>(_writer.upstream(input)))
                    source->requestKeyFrame();
            _writer._ending = std::move(file);
        } else {
            auto end = file->isPaused ? file->pausedAt : kTLTimeInvalid;
            _writer.finish(std::move(file), end);
        }
        return noErr;
    }

    Errstat pauseWriting(std::uint32_t) override
    {
        auto& file = _writer._file;
        if (!file)
            return kGraphCannotDoInCurrentContext;
        if (!file->isPaused) {
            file->isPaused = true;
            file->pausedAt = _buffer.presentationTime;
        }
        _writer._handled = true;
        return noErr;
    }

    Errstat resumeWriting() override
    {
        auto& file = _writer._file;
        if (!file || !file->isPaused)
            return kGraphCannotDoInCurrentContext;
        if (!unitCanStartWriting())
            return kGraphCannotDoInCurrentContext;
        // The file goes on where it paused: the time between is taken out.
        if (file->start.isValid() && file->pausedAt.isNumeric() && _buffer.presentationTime > file->pausedAt)
            file->paused += _buffer.presentationTime - file->pausedAt;
        file->isPaused = false;
        if (!_writer._videoInputs.contains(_input))
            return noErr;
        _writer.catchUp(*file, _buffer.presentationTime);
        return noErr;
    }

private:
    FileWriterUnit& _writer;
    std::uint32_t _input;
    const TLSampleBuffer& _buffer;
};

void FileWriterUnit::work(std::uint32_t input, const TLSampleBuffer& buffer)
{
    if (input == endFileInput) {
        finishEnding(kTLTimeInvalid);
        if (_file)
            finish(std::move(_file), kTLTimeInvalid);
        reportCompletions();
        storeProperty({graph::WriterIsWriting}, false);
        return;
    }
    if (isVideo(buffer))
        _videoInputs.insert(input);
    if (isVideo(buffer) && !isNoData(buffer) && buffer.presentationTime.isNumeric()
        && (!_latestPicture.isNumeric() || buffer.presentationTime > _latestPicture))
        _latestPicture = buffer.presentationTime;
    // An ending file ends at the first sync sample of its picture, from where it stopped on, that
    // starts no file, or after a while. The picture may come well behind the sound that stopped it.
    bool endsHere = _ending && isVideo(buffer) && buffer.isSync && !isNoData(buffer)
        && (!_ending->stopAt.isNumeric() || buffer.presentationTime >= _ending->stopAt);
    if (_ending && secondsFromHostTicks(currentHostTime() - _ending->endingSince) > longestEnding)
        finishEnding(kTLTimeInvalid);

    auto control = property({graph::WriterControlCallback, kGraphInputScope, input}).object<GraphFileControl>();
    _handled = false;
    if (control && control->control) {
        Token token(*this, input, buffer);
        control->control(input, token);
    }
    if (endsHere)
        finishEnding(kTLTimeInvalid);
    if (!_handled && !isNoData(buffer)) {
        if (_file && !_file->isPaused)
            append(*_file, input, buffer);
        else if (_ending)
            append(*_ending, input, buffer);
    }
    if (!isVideo(buffer) && !isNoData(buffer))
        remember(input, buffer);
    reportCompletions();
}

} // namespace

void setFreeDiskSpaceProbe(FreeDiskSpaceProbe probe)
{
    std::lock_guard lock(probeLock);
    installedProbe() = std::move(probe);
}

std::shared_ptr<MediaUnit> makeFileWriterUnit() { return std::make_shared<FileWriterUnit>(); }

} // namespace lumavex
