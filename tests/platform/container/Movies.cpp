/*
 * Opens, saves and plays back movies for the container tests, turning a failure to open, save or
 * read samples into an exception. Playback goes through the main video track edit by edit: the
 * media of an edit is decoded into a map from media time to bar code. The edit is then looked up
 * in that map at the middle of each thirtieth of a second.
 */
#include <tests/platform/container/Movies.h>

#include <lumavex/platform/media/Decoder.h>
#include <tests/support/Frames.h>

namespace lumavex::test {
namespace {

/// By media time.
std::map<TLTime, int> barCodesOf(const Edit& edit)
{
    std::map<TLTime, int> codes;
    std::unique_ptr<VideoDecoder> decoder;
    TLFormatDescriptionRef format;
    auto collect = [&](bool finishes) {
        if (decoder && finishes)
            decoder->finish();
        while (auto frame = decoder ? decoder->receive() : std::nullopt)
            codes[frame->time] = readBarCode(*frame->pixels);
    };
    auto cursor = edit.media->cursor();
    cursor->seek(edit.mediaRange.start);
    while (auto buffer = cursor->nextBuffer()) {
        // Buffers come in decoding order, so the stop goes by decode time; a picture stored after
        // one that is shown later is still reached.
        if (buffer->decodeTime > edit.mediaRange.end())
            break;
        if (buffer->format != format) {
            // A decoder may hold pictures back for reordering, so the old one is drained before
            // another takes its place.
            collect(true);
            decoder = VideoDecoder::create(format = buffer->format, VideoDecoder::Purpose::Throughput);
        }
        decoder->send(*buffer);
        collect(false);
    }
    collect(true);
    return codes;
}

} // namespace

Composition opened(const std::string& path, const OpenOptions& options)
{
    std::shared_ptr<ZKError> error;
    auto movie = openMovie(ZKURL::fileURLWithPath(path), options, &error);
    if (!movie)
        throw std::runtime_error(error->description());
    return movie->composition;
}

std::string saved(const Composition& movie, const std::string& path, const SaveOptions& options)
{
    if (std::shared_ptr<ZKError> error; !saveMovie(movie, path, options, &error))
        throw std::runtime_error(error->description());
    return path;
}

std::vector<Data> sampleBytes(const Media& media)
{
    std::vector<Data> all;
    auto cursor = media.cursor();
    while (auto buffer = cursor->nextBuffer())
        all.push_back(buffer->data.contiguous());
    if (cursor->error())
        throw std::runtime_error(cursor->error()->description());
    return all;
}

TLTimeRange frames(int first, int last) { return {TLTimeMake(first, 30), TLTimeMake(last - first + 1, 30)}; }

std::vector<int> joined(std::initializer_list<std::vector<int>> lists)
{
    std::vector<int> all;
    for (const auto& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

std::vector<int> presentedBarCodes(const Composition& movie)
{
    std::vector<int> shown;
    for (const PlacedEdit& edit : movie.mainTrack(kTLMediaType_Video)->edits.edits()) {
        auto codes = edit.isEmpty() ? std::map<TLTime, int>() : barCodesOf(edit);
        // The count of entries so far doubles as the clock. With 4 shown, the next moment is 9/60
        // s, the middle of the thirtieth from 8/60 to 10/60, which keeps clear of rounding at
        // picture bounds.
        for (TLTime middle; (middle = TLTimeMake(2 * std::ssize(shown) + 1, 60)) < edit.end();) {
            auto next = codes.upper_bound(edit.toMediaTime(middle));
            // The picture on show is the last that starts at or before the moment; a moment before
            // the first picture takes the first.
            shown.push_back(codes.empty() ? -1 : (next == codes.begin() ? next : std::prev(next))->second);
        }
    }
    return shown;
}

} // namespace lumavex::test
