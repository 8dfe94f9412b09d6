#pragma once

#include <lumavex/platform/container/ByteSource.h>
#include <lumavex/platform/media/FFmpeg.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace lumavex {

// Private to the platform layer.

/// One position in a container that libavformat reads, through our own I/O: it can open nothing itself.
class Demuxer {
public:
    /// Opens a playlist's parts.
    using PartOpener = std::function<std::shared_ptr<const ByteSource>(const ZKURL&, std::shared_ptr<ZKError>*)>;

    /// Reads as far as it takes to know the streams.
    [[nodiscard]] static std::unique_ptr<Demuxer> open(
        const std::shared_ptr<const ByteSource>& source, PartOpener openPart, std::shared_ptr<ZKError>* error);
    ~Demuxer();

    [[nodiscard]] const AVFormatContext& context() const { return *_context; }
    /// Whether the next packet is the container's first.
    [[nodiscard]] bool isAtStart() const { return _isAtStart; }
    /// Once set, the demuxer is of no more use.
    [[nodiscard]] const std::shared_ptr<ZKError>& failure() const { return _failure; }

    /// Aims at or before a time in the stream's own time base, but may miss. False if it can't seek.
    bool seek(int stream, std::int64_t time);
    static constexpr int anyStream = -1;
    /// The stream's next packet; null at the end or on failure.
    [[nodiscard]] PacketHandle read(int stream);

private:
    struct Input;

    Demuxer() = default;
    bool openContext(const ByteSource& source);
    [[nodiscard]] AVIOContext* makeInput(std::shared_ptr<const ByteSource> source, std::uint64_t position);
    static void closeInput(AVIOContext* input);
    static int openPart(
        AVFormatContext* context, AVIOContext** input, const char* url, int flags, AVDictionary** options);
    void select(int stream, int other);
    void fail(int code, Errstat status, std::string_view what);

    PartOpener _openPart;
    AVIOContext* _input = nullptr;
    AVFormatContext* _context = nullptr;
    std::shared_ptr<ZKError> _failure;
    bool _isAtStart = true;
};

[[nodiscard]] bool isPlaylist(const ByteSource& source);
/// Whether the bytes at the start of `start` are those of a container that the demuxer reads, as
/// opposed to a text, a key or any other file.
[[nodiscard]] bool beginsKnownContainer(Bytes start);

} // namespace lumavex
