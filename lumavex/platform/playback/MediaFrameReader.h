#pragma once

#include <lumavex/platform/container/Media.h>
#include <lumavex/platform/media/Decoder.h>

#include <deque>

namespace lumavex {

/// Decodes the frames of one video media in any order, doing as little as it can: it goes on from
/// where it is when that is nearer than a key frame, and skips frames that nothing depends on.
/// One thread at a time may use it.
class MediaFrameReader {
public:
    struct Frame {
        PXPixelBufferRef pixels;
        /// In media time. The first and last frames may reach to infinity.
        TLTime start;
        TLTime end;
    };

    explicit MediaFrameReader(MediaRef media, VideoDecoder::Purpose purpose = VideoDecoder::Purpose::Throughput);

    [[nodiscard]] const MediaRef& media() const { return _media; }

    /// A frame that is damaged beyond decoding is stood in for by its neighbour, and the damage is
    /// reported to the thread's DecodingDamage collector.
    [[nodiscard]] std::optional<Frame> frameAt(TLTime time, std::shared_ptr<ZKError>* error = nullptr);
    /// The frame that holds the moment just before `time`. Earlier frames are kept as they are passed,
    /// within a bound on memory, so that going on backwards seldom has to decode.
    [[nodiscard]] std::optional<Frame> frameBefore(TLTime time, std::shared_ptr<ZKError>* error = nullptr);

private:
    [[nodiscard]] std::optional<Frame> read(TLTime time, bool isGoingBack, std::shared_ptr<ZKError>* error);
    void aimAt(TLTime time, bool isGoingBack);
    void restartAt(TLTime time);
    [[nodiscard]] bool decodePast(TLTime time, std::shared_ptr<ZKError>* error);
    [[nodiscard]] bool decodeNextSample(std::shared_ptr<ZKError>* error);
    void collectFrames();
    void dropFramesBefore(TLTime time);
    [[nodiscard]] TLTime spanKeptGoingBack() const;
    /// Of a picture at the media's nominal rate, to tell how long damage lasts.
    [[nodiscard]] TLTime frameDuration() const;

    const MediaRef _media;
    const VideoDecoder::Purpose _purpose;
    std::unique_ptr<SampleCursor> _cursor;
    std::unique_ptr<VideoDecoder> _decoder;
    /// In presentation order, up to the last that the decoder gave. None is missing from `_wantedFrom` on.
    std::deque<VideoFrame> _frames;
    /// Invalid until decoding has started, and after a failure.
    TLTime _wantedFrom;
    TLTime _latestSent;
    TLTime _lastAsked;
    bool _isAtEnd = false;
};

} // namespace lumavex
