/*
 * Records samples into a movie file that can be read as fragments before it is finished. append
 * hands samples to their tracks, where they wait until a fragment is due; then writeFragment puts
 * all the waiting ones at the end of the file, after renewing the heading if formats have changed.
 * finish writes the last fragment and the index. begin has to come first, as it places the spare
 * header that finishing overwrites. The first error is kept in _failure, stops further recording
 * and is what later calls report.
 */
#include <lumavex/platform/container/MovieRecorder.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/MovieIndex.h>
#include <lumavex/platform/container/RecordedTrack.h>

#include <deque>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace lumavex {
namespace {

constexpr double fragmentSeconds = 1;
constexpr std::size_t largestFragment = 16 << 20;
/// Room for the heading to grow, as formats and tracks are added.
constexpr std::size_t headingSlack = 4096;

Data freeBox(std::size_t size)
{
    BoxWriter writer;
    writer.box("free", [&] { writer.zeros(size - BoxHeader::shortest); });
    return writer.take();
}

/// The file is its type, a spare header, a heading that describes the tracks, and then fragments.
/// Finishing appends the whole index, and has the spare header swallow all that lies between.
class FragmentedRecorder final : public MovieRecorder {
public:
    FragmentedRecorder(FileDescriptor file, std::string path, MovieFileType type)
        : _file(std::move(file))
        , _path(std::move(path))
        , _type(type)
    {
        _movie.creationTime = _movie.modificationTime = ZKDate::now();
    }

    // After a finish by the caller the file is already closed, and this writes nothing.
    ~FragmentedRecorder() override { finish(kTLTimeInvalid, nullptr); }

    bool begin(std::shared_ptr<ZKError>* error)
    {
        Data fileType = fileTypeBox(_type);
        _spareHeaderOffset = fileType.size();
        return appendToFile({fileType, freeBox(BoxHeader::longest)}) || failWith(error, _failure);
    }

    TrackID addTrack(const TLFormatDescriptionRef& format, std::int32_t timescale) override
    {
        // Sound is timed in its sample frames whatever scale is asked for, so 44.1 kHz gives
        // 44100.
        if (format->mediaType == kTLMediaType_Audio)
            timescale = saturatingCast<std::int32_t>(format->audio.stream.mSampleRate + 0.5);
        timescale = std::max(timescale, 1);
        TrackID id = _movie.addTrack(Track::withMedia(IndexedMedia::inMemory(format, timescale, {}))).id;
        _tracks.insert_or_assign(id, RecordedTrack(id, format->mediaType, timescale));
        return id;
    }

    Composition& movie() override { return _movie; }

    bool append(TrackID id, const TLSampleBuffer& buffer, std::shared_ptr<ZKError>* error) override
    {
        auto found = _tracks.find(id);
        if (!_file || found == _tracks.end() || !buffer.format || !buffer.presentationTime.isNumeric()) {
            return failWith(error,
                ZKError::errorWithStatus(
                    errInvalidArgument, "A sample needs a format, a time, and a track of an unfinished file."));
        }
        RecordedTrack& track = found->second;
        // Samples waiting in the earlier format are written first, so that no fragment of the
        // track mixes the two. The heading is then renewed before the next fragment.
        if (!track.hasFormat(buffer.format)) {
            if (track.hasSamples())
                writeFragment();
            _isHeadingStale = true;
        }
        if (!_failure)
            track.append(buffer, _type);
        if (track.waitingSeconds() >= fragmentSeconds || track.waitingSize() >= largestFragment)
            writeFragment();
        return !_failure || failWith(error, _failure);
    }

    bool finish(TLTime endTime, std::shared_ptr<ZKError>* error) override
    {
        if (_file) {
            if (writeFragment())
                writeIndex(endTime);
            _file.reset();
        }
        return !_failure || failWith(error, _failure);
    }

    TLTime duration() const override
    {
        TLTime longest = kTLTimeZero;
        for (const auto& [id, track] : _tracks)
            longest = std::max(longest, track.end());
        return longest;
    }

    std::uint64_t fileSize() const override { return _size + waitingSize(); }

private:
    std::uint64_t waitingSize() const
    {
        std::uint64_t size = 0;
        for (const auto& [id, track] : _tracks)
            size += track.waitingSize();
        return size;
    }

    Composition recordedMovie() const
    {
        Composition recorded = _movie;
        for (const Track& track : _movie.tracks) {
            if (auto found = _tracks.find(track.id); found == _tracks.end() || !found->second.hasSamples())
                recorded.removeTrack(track.id);
        }
        return recorded;
    }

    bool check(bool succeeded)
    {
        // Reads errno, so nothing may come between the failed call and this. A later error doesn't
        // replace the first.
        if (!succeeded && !_failure)
            _failure = ZKError::errorWithErrno(errno, _path);
        return succeeded;
    }

    bool overwrite(Bytes bytes, std::uint64_t offset) { return check(writeFully(_file.get(), bytes, offset)); }

    /// All of the parts or none.
    bool appendToFile(const std::vector<Data>& parts)
    {
        // _size moves only once everything is written. Until then a failure can cut the file back
        // to it.
        std::uint64_t end = _size;
        for (const Data& part : parts) {
            if (!overwrite(part.bytes(), std::exchange(end, end + part.size()))) {
                check(ftruncate(_file.get(), off_t(_size)) == 0);
                return false;
            }
        }
        _size = end;
        return true;
    }

    bool writeHeading()
    {
        Composition movie = recordedMovie();
        // The index points at these, and a deque doesn't move its elements as it grows at the end.
        std::deque<StoredTrack> headings;
        MovieIndex index {.movie = movie, .isFragmented = true};
        for (const Track& track : movie.tracks)
            index.tracks.push_back(&headings.emplace_back(_tracks.at(track.id).heading()));
        Data box = index.box();

        ByteRange old = _heading;
        // A heading is replaced in place only if at least the header of a free box still fits
        // behind it. A first box of 1000 bytes reserves 5096, so later ones of up to 5088 bytes
        // stay there. A larger one is appended, and the old one is blanked only after that, so
        // that the file isn't left without a heading.
        bool fits = box.size() + BoxHeader::shortest <= old.length;
        if (!fits)
            _heading = {_size, box.size() + headingSlack};
        ByteWriter padded;
        padded.bytes(box.bytes());
        padded.bytes(freeBox(_heading.length - box.size()).bytes());
        if (fits)
            return overwrite(padded.take().bytes(), old.offset);
        return appendToFile({padded.take()}) && (old.length == 0 || overwrite(freeBox(old.length).bytes(), old.offset));
    }

    Data fragmentBox(std::uint64_t dataOffset) const
    {
        BoxWriter writer;
        writer.box("moof", [&] {
            writer.versionedBox("mfhd", [&] { writer.u32(_fragmentCount); });
            // Tracks go in the order of the map, the same in which writeFragment adds their
            // samples.
            for (const auto& [id, track] : _tracks)
                track.writeFragment(writer, std::exchange(dataOffset, dataOffset + track.waitingSize()));
        });
        return writer.take();
    }

    bool writeFragment()
    {
        // The heading comes first because it may be appended, which moves _size and with it the
        // place of the fragment.
        if (_failure || (std::exchange(_isHeadingStale, false) && !writeHeading()))
            return false;
        ++_fragmentCount;
        // Measured with an offset of 0, which needs the box to have the same size whatever the
        // offset. If it has 200 bytes, the first track's samples start at 216, and after 5000
        // bytes of them the next track's start at 5216.
        std::uint64_t dataOffset = fragmentBox(0).size() + BoxHeader::longest;
        std::vector<Data> parts {fragmentBox(dataOffset), mediaDataHeader(waitingSize())};
        for (auto& [id, track] : _tracks) {
            std::uint64_t size = track.waitingSize();
            // The tracks are given absolute positions in the file, while the offsets in the
            // fragment count from its start. The box and header above had to be made first, as
            // this takes the waiting samples away.
            std::ranges::move(track.takeWaiting(_size + dataOffset), std::back_inserter(parts));
            dataOffset += size;
        }
        return appendToFile(parts);
    }

    bool writeIndex(TLTime endTime)
    {
        Composition movie = recordedMovie();
        MovieIndex index {movie};
        for (const Track& track : movie.tracks)
            index.tracks.push_back(&_tracks.at(track.id).finish(endTime));
        // Made before the index is appended, so that the box ends where the index begins. With a
        // file type of 28 bytes and a _size of 1000000, it holds 1000000 - 28 - 16 = 999956 bytes,
        // headings and fragments included. No sample moves, so positions already recorded still
        // hold.
        Data header = mediaDataHeader(_size - _spareHeaderOffset - BoxHeader::longest);
        // The fragments stay the way in until the index is safely on the disk.
        return appendToFile({index.box()}) && check(fdatasync(_file.get()) == 0)
            && overwrite(header.bytes(), _spareHeaderOffset) && check(fdatasync(_file.get()) == 0);
    }

    FileDescriptor _file;
    std::string _path;
    MovieFileType _type;
    Composition _movie;
    std::map<TrackID, RecordedTrack> _tracks;
    std::uint64_t _size = 0;
    std::uint64_t _spareHeaderOffset = 0;
    ByteRange _heading;
    bool _isHeadingStale = true;
    std::uint32_t _fragmentCount = 0;
    std::shared_ptr<ZKError> _failure;
};

} // namespace

std::unique_ptr<MovieRecorder> MovieRecorder::create(
    const std::string& path, std::optional<MovieFileType> type, std::shared_ptr<ZKError>* error)
{
    // O_NONBLOCK makes opening a pipe that has no reader fail instead of waiting.
    FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!file)
        return failWith(error, ZKError::errorWithErrno(errno, path));
    auto recorder
        = std::make_unique<FragmentedRecorder>(std::move(file), path, type.value_or(movieFileTypeForPath(path)));
    return recorder->begin(error) ? std::move(recorder) : nullptr;
}

std::unique_ptr<MovieRecorder> MovieRecorder::create(
    const ReplacingFile& file, MovieFileType type, std::shared_ptr<ZKError>* error)
{
    // The recorder closes its descriptor when it finishes, so it gets a duplicate and the caller's
    // stays open.
    FileDescriptor own(fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0));
    if (!own)
        return failWith(error, ZKError::errorWithErrno(errno, file.path()));
    auto recorder = std::make_unique<FragmentedRecorder>(std::move(own), file.path(), type);
    return recorder->begin(error) ? std::move(recorder) : nullptr;
}

} // namespace lumavex
