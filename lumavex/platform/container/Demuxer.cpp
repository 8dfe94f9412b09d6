/*
 * Reads containers through libavformat while supplying the bytes itself, from a ByteSource wrapped
 * in an AVIOContext. Opening picks a format, by probing or by recognising a playlist, then creates
 * the context and collects the stream information; a playlist's further addresses come back
 * through openPart. Seeking and reading move one position shared by all streams, and select which
 * streams libavformat may deliver. Errors from the callbacks and from libavformat meet in
 * _failure, where the first one stays and stops later reads.
 */
#include <lumavex/platform/container/Demuxer.h>

namespace lumavex {
namespace {

/// These follow names that they find in the data, take any text for a picture, or are ours to read.
constexpr std::string_view refusedFormats[]
    = {"concat", "dash", "hls", "imf", "sdp", "vobsub", "avisynth", "vapoursynth", "tty", "bin", "lrc"};
/// Lower scores are guesses that random bytes can earn.
constexpr int leastProbeScore = 5;

bool isCancelled() { return ByteSource::Cancellation::current().stop_requested(); }

} // namespace

// Belongs to one AVIOContext: makeInput allocates it and closeInput deletes it. It refers back to
// the demuxer so that a failed read can leave its error there, and so must not outlive it.
struct Demuxer::Input {
    std::shared_ptr<const ByteSource> source;
    std::uint64_t position;
    Demuxer& owner;

    static int read(void* opaque, std::uint8_t* bytes, int size)
    {
        auto& input = *static_cast<Input*>(opaque);
        auto count = input.source->readSome(input.position, {bytes, std::size_t(size)}, &input.owner._failure);
        if (!count)
            return AVERROR(EIO);
        input.position += *count;
        return *count ? int(*count) : AVERROR_EOF;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto& input = *static_cast<Input*>(opaque);
        // AVSEEK_SIZE asks for the length and must not move the position. With no known size it
        // drops through to the refusal below.
        if (auto size = input.source->size(); size && whence == AVSEEK_SIZE)
            return std::int64_t(*size);
        if ((whence & ~AVSEEK_FORCE) != SEEK_SET || offset < 0)
            return AVERROR(ENOSYS);
        input.position = offset;
        return offset;
    }
};

bool isPlaylist(const ByteSource& source)
{
    constexpr std::string_view signature = "#EXTM3U";
    auto start = source.readAtMost({0, signature.size()});
    return start && start->text() == signature;
}

bool beginsKnownContainer(Bytes start)
{
    quietenFFmpeg();
    std::vector<std::uint8_t> padded(start.begin(), start.end());
    // Probes may read past the bytes they are given, so zeros follow them; buf_size leaves this
    // padding out.
    padded.resize(start.size() + AVPROBE_PADDING_SIZE);
    AVProbeData probe {.filename = "", .buf = padded.data(), .buf_size = int(start.size()), .mime_type = nullptr};
    int score = 0;
    const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
    return format && score >= leastProbeScore && !std::ranges::count(refusedFormats, std::string_view(format->name));
}

std::unique_ptr<Demuxer> Demuxer::open(
    const std::shared_ptr<const ByteSource>& source, PartOpener openPart, std::shared_ptr<ZKError>* error)
{
    quietenFFmpeg();
    std::unique_ptr<Demuxer> demuxer(new Demuxer);
    demuxer->_openPart = std::move(openPart);
    demuxer->_input = demuxer->makeInput(source, 0);
    if (!demuxer->openContext(*source))
        return failWith(error, demuxer->_failure);
    return demuxer;
}

Demuxer::~Demuxer()
{
    // The context goes first, as closing it can still use the input. It doesn't free an input that
    // was supplied to it, so that follows. After a failed open the context is already null, which
    // is accepted.
    avformat_close_input(&_context);
    closeInput(_input);
}

bool Demuxer::openContext(const ByteSource& source)
{
    // Only a playlist is told its address, which its parts are relative to.
    std::string address;
    const AVInputFormat* format = nullptr;
    if (isPlaylist(source)) {
        format = av_find_input_format("hls");
        address = source.url().value_or(ZKURL()).absoluteString();
    } else if (av_probe_input_buffer2(_input, &format, "", nullptr, 0, 0) < leastProbeScore
        || std::ranges::count(refusedFormats, std::string_view(format->name))) {
        // If a read failed during probing, _failure already holds that error and this one is
        // dropped.
        fail(AVERROR_INVALIDDATA, errNotAMovie, "The file isn't a movie");
        return false;
    } else {
        // An empty opener marks a plain file: openPart then refuses every address, and read may
        // take an error at the end of the input for a file cut short.
        _openPart = nullptr;
    }

    _context = avformat_alloc_context();
    _context->pb = _input;
    _context->opaque = this;

    _context->interrupt_callback = {[](void*) -> int { return isCancelled(); }, nullptr};
    _context->io_open = openPart;
    _context->io_close2 = [](AVFormatContext*, AVIOContext* input) {
        closeInput(input);
        return 0;
    };
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    // The playlist reader can reuse only HTTP connections that libavformat made, but its inputs
    // here come from openPart.
    av_dict_set_int(&options, "http_persistent", 0, 0);
    av_dict_set_int(&options, "http_multiple", 0, 0);
    int result = avformat_open_input(&_context, address.c_str(), format, &options);
    av_dict_free(&options);
    if (result >= 0)
        result = avformat_find_stream_info(_context, nullptr);
    if (result < 0)
        fail(result, errDamagedMovie, "The movie can't be read");
    // Tests _failure rather than the result, since libavformat can succeed in spite of a read that
    // failed.
    return !_failure;
}

AVIOContext* Demuxer::makeInput(std::shared_ptr<const ByteSource> source, std::uint64_t position)
{
    constexpr int bufferSize = 64 << 10;
    bool hasEnd = source->size().has_value();
    AVIOContext* input = avio_alloc_context(static_cast<std::uint8_t*>(av_malloc(bufferSize)), bufferSize, 0,
        new Input {std::move(source), position, *this}, Input::read, nullptr, Input::seek);
    input->seekable = hasEnd ? AVIO_SEEKABLE_NORMAL : 0;
    return input;
}

void Demuxer::closeInput(AVIOContext* input)
{
    if (!input)
        return;
    delete static_cast<Input*>(input->opaque);
    av_freep(static_cast<void*>(&input->buffer));
    avio_context_free(&input);
}

int Demuxer::openPart(AVFormatContext* context, AVIOContext** input, const char* address, int, AVDictionary** options)
{
    auto& demuxer = *static_cast<Demuxer*>(context->opaque);
    auto url = ZKURL::URLWithString(address);
    auto source = url && demuxer._openPart ? demuxer._openPart(*url, &demuxer._failure) : nullptr;
    if (!source)
        return AVERROR(EPERM);
    // For a part that is a range of a file the playlist reader seeks by itself, except on the web.
    const AVDictionaryEntry* offset
        = options && source->isRemote() ? av_dict_get(*options, "offset", nullptr, 0) : nullptr;
    *input = demuxer.makeInput(std::move(source), offset ? std::strtoull(offset->value, nullptr, 10) : 0);
    return 0;
}

void Demuxer::fail(int code, Errstat status, std::string_view what)
{
    // Keeps the first error, which is nearest to the cause. After a cancellation the caller's
    // status gives way to errCancelled.
    if (!_failure)
        _failure = errorFromFFmpeg(code, isCancelled() ? errCancelled : status, what);
}

void Demuxer::select(int stream, int other)
{
    // av_read_frame leaves out the packets of discarded streams. As `stream`, anyStream enables
    // them all; as `other` it matches none, since indexes start at 0.
    for (AVStream* each : std::span(_context->streams, _context->nb_streams))
        each->discard
            = stream == anyStream || each->index == stream || each->index == other ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

bool Demuxer::seek(int stream, std::int64_t time)
{
    // The cast turns a negative index, anyStream included, into a huge one, so one comparison
    // refuses both.
    if (unsigned(stream) >= _context->nb_streams)
        return false;
    // Matroska lists only the places of its video's key frames; seeking by another stream would scan.
    int guide = stream;
    if (std::string_view(_context->iformat->name).starts_with("matroska")
        && _context->streams[stream]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        // The search for a default stream marks down discarded ones, so those that an earlier
        // select left out must be enabled first.
        select(anyStream, anyStream);
        guide = av_find_default_stream_index(_context);
    }
    select(stream, guide);
    // Cleared even if the seek then fails, so the pool won't lend this demuxer as one at its
    // start.
    _isAtStart = false;
    // The guide may count in other units: 96000 in a time base of 1/48000 becomes 2000 in one of
    // 1/1000.
    time = av_rescale_q(time, _context->streams[stream]->time_base, _context->streams[guide]->time_base);
    return av_seek_frame(_context, guide, time, AVSEEK_FLAG_BACKWARD) >= 0;
}

PacketHandle Demuxer::read(int stream)
{
    select(stream, stream);
    // libavformat's way of filling in missing presentation times is right only for reordered pictures.
    bool isReordered = unsigned(stream) < _context->nb_streams && _context->streams[stream]->codecpar->video_delay > 0;
    _context->flags = isReordered ? _context->flags | AVFMT_FLAG_GENPTS : _context->flags & ~AVFMT_FLAG_GENPTS;
    _isAtStart = false;
    PacketHandle packet(av_packet_alloc());
    while (!_failure) {
        int result = isCancelled() ? AVERROR_EXIT : av_read_frame(_context, packet.get());
        // Damage at the very end is a file that was cut short.
        if (result == AVERROR_EOF || (result < 0 && result != AVERROR_EXIT && !_openPart && avio_feof(_input)))
            break;
        if (result < 0 && result != AVERROR(EAGAIN))
            fail(result, errBadMediaData, "The movie's samples can't be read");
        else if (result >= 0 && !_failure && (stream == anyStream || packet->stream_index == stream)
            && packet->size > 0)
            return packet;
        av_packet_unref(packet.get());
    }
    return nullptr;
}

} // namespace lumavex
