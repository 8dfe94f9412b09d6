#pragma once

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/media/TLSampleBuffer.h>

#include <deque>

namespace lumavex {

class CodecSession;
class DecodedFramePool;

// Decoders take samples in decode order and give results in presentation order, some time later:
// after each `send`, call `receive` until it has nothing. One thread at a time may use a decoder.

struct VideoFrame {
    PXPixelBufferRef pixels;
    /// The presentation time of the sample that it came from.
    TLTime time;
    /// The decoder met damage in it, or in a picture that it refers to, and made up what it couldn't read.
    bool isDamaged = false;
};

class VideoDecoder {
public:
    enum class Purpose {
        /// Works on several frames at once, at the price of delay and memory.
        Throughput,
        /// Keeps pace with a clock, as a player must: works on several frames at once, but on no more
        /// than keeping pace with room to spare needs, since each one in flight holds a picture.
        Playing,
        /// Gives each frame as soon as it can.
        LowDelay,
        /// Gives one frame that someone waits for, which may lie many frames after its key frame:
        /// works on twice as many frames at once as for throughput, since nothing else decodes then.
        Still,
    };
    enum class Need {
        Picture,
        /// Only later frames are wanted, so this one is skipped if they don't depend on it.
        ReferenceOnly,
    };

    /// `reorderDepth` is how many pictures the stream may hold back between decoding and showing them,
    /// as its index tells: streams of some codecs need not say, and a decoder that expects fewer than
    /// there are drops the pictures that come later than it thought they could.
    [[nodiscard]] static std::unique_ptr<VideoDecoder> create(TLFormatDescriptionRef format,
        Purpose purpose = Purpose::Throughput, int reorderDepth = 0, std::shared_ptr<ZKError>* error = nullptr);
    ~VideoDecoder();

    [[nodiscard]] const TLFormatDescriptionRef& format() const { return _format; }

    /// What the decoder holds: the threads that decode, and the pictures' buffers that it has made for
    /// the current size. A picture that is given back serves a later one, whichever thread decodes it.
    struct Resources {
        int threadCount = 0;
        int pictureBufferCount = 0;
    };
    [[nodiscard]] Resources resources() const;

    /// False for a damaged sample; decoding can go on with the next.
    bool send(const TLSampleBuffer& sample, Need need = Need::Picture);
    /// Says that no sample follows, which releases the frames that are held back.
    void finish();
    /// The pixels are the decoder's own, not a copy, and must not be written to.
    [[nodiscard]] std::optional<VideoFrame> receive();
    /// Forgets everything sent, to start again at a sync sample.
    void reset();

private:
    VideoDecoder(
        TLFormatDescriptionRef format, std::unique_ptr<DecodedFramePool> pool, std::unique_ptr<CodecSession> session);

    const TLFormatDescriptionRef _format;
    /// Before the session, which uses it until it ends.
    const std::unique_ptr<DecodedFramePool> _pool;
    const std::unique_ptr<CodecSession> _session;
    /// Where samples can be told apart without decoding them, as H.264's can, those that no later
    /// picture needs are never sent: with frames decoded on several threads, each one sent takes a
    /// thread's turn even when the decoder skips it.
    const std::optional<int> _unitLengthSize;
};

/// Decoded sound: interleaved 32-bit floats.
struct AudioFrames {
    std::vector<float> samples;
    int channelCount = 0;
    int sampleRate = 0;
    /// Of the first frame.
    TLTime time;

    [[nodiscard]] std::size_t frameCount() const { return channelCount ? samples.size() / channelCount : 0; }
};

/// Gives every frame that the samples hold, priming included: hiding that is the edit list's job.
class AudioDecoder {
public:
    [[nodiscard]] static std::unique_ptr<AudioDecoder> create(
        TLFormatDescriptionRef format, std::shared_ptr<ZKError>* error = nullptr);
    ~AudioDecoder();

    [[nodiscard]] const TLFormatDescriptionRef& format() const { return _format; }

    /// What the decoder holds: the threads that decode, and the pictures' buffers that it has made for
    /// the current size. A picture that is given back serves a later one, whichever thread decodes it.
    struct Resources {
        int threadCount = 0;
        int pictureBufferCount = 0;
    };
    [[nodiscard]] Resources resources() const;

    /// False when the sample, or a frame of it, is damaged; decoding can go on with the next.
    bool send(const TLSampleBuffer& sample);
    void finish();
    [[nodiscard]] std::optional<AudioFrames> receive();
    void reset();

private:
    AudioDecoder(TLFormatDescriptionRef format, std::unique_ptr<CodecSession> session);

    [[nodiscard]] std::optional<AudioFrames> decodedFrames();
    /// Sends each frame of a sample that holds several in a row, which the codec takes one by one.
    bool sendFrames(const TLSampleBuffer& sample);

    const TLFormatDescriptionRef _format;
    const std::unique_ptr<CodecSession> _session;
    /// For codecs whose samples may hold several frames, each of a size that its first byte gives: of
    /// each frame's type, its size with that byte.
    const std::span<const std::uint8_t> _frameSizes;
    /// What the frames of a sample so far decoded to, while its other frames were sent.
    std::deque<AudioFrames> _decoded;
    TLTime _nextTime;
};

} // namespace lumavex
