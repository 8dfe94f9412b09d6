#pragma once

#include <lumavex/platform/media/AudioConverter.h>
#include <lumavex/platform/media/PXPixelBufferPool.h>
#include <lumavex/platform/media/PixelTransfer.h>

#include <deque>

namespace lumavex {

// Compression properties. One that an encoder has no use for is ignored.
/// Bits per second. Without it the encoder keeps a constant quality.
inline constexpr std::string_view kCXCompressionPropertyKey_AverageBitRate = "AverageBitRate";
/// From 0 to 1.
inline constexpr std::string_view kCXCompressionPropertyKey_Quality = "Quality";
inline constexpr std::string_view kCXCompressionPropertyKey_MaxKeyFrameInterval = "MaxKeyFrameInterval";
inline constexpr std::string_view kCXCompressionPropertyKey_AllowFrameReordering = "AllowFrameReordering";
inline constexpr std::string_view kCXCompressionPropertyKey_ExpectedFrameRate = "ExpectedFrameRate";
/// Whether frames arrive live, so that speed counts for more than size.
inline constexpr std::string_view kCXCompressionPropertyKey_RealTime = "RealTime";

// Decompression properties.
inline constexpr std::string_view kCXDecompressionPropertyKey_FieldMode = "FieldMode";
inline constexpr std::string_view kCXDecompressionProperty_FieldMode_BothFields = "BothFields";
inline constexpr std::string_view kCXDecompressionProperty_FieldMode_TopFieldOnly = "TopFieldOnly";
inline constexpr std::string_view kCXDecompressionProperty_FieldMode_BottomFieldOnly = "BottomFieldOnly";
inline constexpr std::string_view kCXDecompressionProperty_FieldMode_DeinterlaceFields = "DeinterlaceFields";

// Encoders give samples in decode order, some time after they take their input: after each `send`,
// and after `finish`, call `receive` until it has nothing. One thread at a time may use an encoder.

class VideoEncoder {
public:
    struct Settings {
        /// The codec's tag in a movie file.
        Tetrakind codec = 0;
        /// Rounded down to what the codec's colour sampling allows.
        int width = 0;
        int height = 0;
        std::int32_t timescale = 90000;
        Dictionary properties;
    };

    [[nodiscard]] static std::unique_ptr<VideoEncoder> create(
        const Settings& settings, std::shared_ptr<ZKError>* error = nullptr);
    ~VideoEncoder();

    [[nodiscard]] const TLFormatDescriptionRef& format() const { return _format; }
    /// Describes the buffers that need no conversion.
    [[nodiscard]] Dictionary pixelBufferAttributes() const;

    /// Takes any format and size. Times must rise.
    bool send(const PXPixelBufferRef& pixels, TLTime time, TLTime duration, std::shared_ptr<ZKError>* error = nullptr);
    void finish();
    [[nodiscard]] std::optional<TLSampleBuffer> receive();

private:
    explicit VideoEncoder(std::unique_ptr<CodecSession> session);
    [[nodiscard]] PXPixelBufferRef conformed(const PXPixelBufferRef& pixels);

    const std::unique_ptr<CodecSession> _session;
    const TLFormatDescriptionRef _format;
    PixelTransfer _transfer;
    PXPixelBufferPool _pool;
    std::map<TLTime, TLTime> _durationsByTime;
};

/// The stream has no gaps: it starts at the time of its first frames, after the codec's priming,
/// whose samples come with earlier times.
class AudioEncoder {
public:
    /// Of the stream, the format identifier, rate and channels count, and the layout of uncompressed sound.
    [[nodiscard]] static std::unique_ptr<AudioEncoder> create(const AudioStreamBasicDescription& stream,
        const Dictionary& properties = {}, std::shared_ptr<ZKError>* error = nullptr);
    ~AudioEncoder();

    [[nodiscard]] const TLFormatDescriptionRef& format() const { return _format; }

    /// Takes any rate and number of channels.
    bool send(AudioFrames frames, std::shared_ptr<ZKError>* error = nullptr);
    bool finish(std::shared_ptr<ZKError>* error = nullptr);
    [[nodiscard]] std::optional<TLSampleBuffer> receive();

private:
    explicit AudioEncoder(std::unique_ptr<CodecSession> session);
    bool append(const AudioFrames& frames, bool isLast, std::shared_ptr<ZKError>* error);
    bool encode(std::span<const float> samples, std::shared_ptr<ZKError>* error);
    void collect();

    const std::unique_ptr<CodecSession> _session;
    const TLFormatDescriptionRef _format;
    AudioConverter _converter;
    std::vector<float> _waiting;
    std::optional<std::int64_t> _nextFrame;
    std::deque<TLSampleBuffer> _encoded;
};

} // namespace lumavex
