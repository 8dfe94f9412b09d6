/*
 * Turns the buffers given to a writer input into encoded samples. `make` picks one of two encoders
 * by media type; their constructors reject bad settings by throwing, while later trouble comes
 * back as false with an error. Pictures go straight to a video encoder, whereas sound is first
 * decoded to frames, which then go to an audio encoder. Both make their encoder when the first
 * buffer arrives, since a size, rate or channel count left out of the settings is taken from it.
 * `finish` has to follow the last `encode`, or samples that the encoder still holds are lost.
 */
#include <lumavex/platform/authoring/SRInputEncoder.h>
#include <lumavex/platform/authoring/SRMediaTypes.h>
#include <lumavex/platform/authoring/SROutputSettings.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/media/Codecs.h>
#include <lumavex/platform/media/Decoder.h>
#include <lumavex/platform/media/Encoder.h>

namespace lumavex {
namespace {

[[noreturn]] void refuse(std::string_view why) { throw ZKException(ZKInvalidArgumentException, why); }

class PictureEncoder final : public SRInputEncoder {
public:
    explicit PictureEncoder(const Dictionary& settings)
        : _codec(SRTetrakindFromMediaType(settings[SRVideoCodecKey].stringValue()))
        , _width(settings[SRVideoWidthKey].intValue())
        , _height(settings[SRVideoHeightKey].intValue())
    {
        if (auto properties = settings[SRVideoCompressionPropertiesKey].as<Dictionary>())
            _properties = *properties;
        // A codec string that isn't four characters long has become 0 by now, so it is refused
        // here together with codecs that can't be encoded.
        if (!_codec || !canEncode(kTLMediaType_Video, _codec))
            refuse("There is no encoder for that video codec.");
        // A width or height of 0 is let through, because `encode` reads it as a request for the
        // first picture's size.
        if (_width < 0 || _height < 0)
            refuse("A picture's size can't be negative.");
    }

    bool encode(const TLSampleBuffer& buffer, std::int32_t timescale, std::vector<TLSampleBuffer>& encoded,
        std::shared_ptr<ZKError>* error) override
    {
        auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(buffer.imageBuffer);
        if (!pixels || !buffer.presentationTime.isNumeric()) {
            if (error)
                *error = ZKError::errorWithStatus(
                    errInvalidArgument, "An encoded input takes decoded pictures with times.");
            return false;
        }
        // Made once, from the first picture; later sizes and timescales don't change it. Width and
        // height fall back separately, so a width of 1280 with a height of 0 and a first picture
        // of 1920 by 1080 asks for 1280 by 1080.
        if (!_encoder) {
            _encoder = VideoEncoder::create({.codec = _codec,
                                                .width = _width ? _width : pixels->width(),
                                                .height = _height ? _height : pixels->height(),
                                                .timescale = timescale > 0 ? timescale : 90000,
                                                .properties = _properties},
                error);
            if (!_encoder)
                return false;
        }
        // A picture whose duration is invalid, zero or negative is taken to last a thirtieth of a
        // second.
        TLTime duration
            = buffer.duration.isNumeric() && buffer.duration > kTLTimeZero ? buffer.duration : TLTimeMake(1, 30);
        if (!_encoder->send(pixels, buffer.presentationTime, duration, error))
            return false;
        collect(encoded);
        return true;
    }

    bool finish(std::vector<TLSampleBuffer>& encoded, std::shared_ptr<ZKError>*) override
    {
        // Without an encoder no picture was ever sent, so there is nothing to flush and the call
        // succeeds.
        if (_encoder) {
            _encoder->finish();
            collect(encoded);
        }
        return true;
    }

private:
    void collect(std::vector<TLSampleBuffer>& encoded)
    {
        // One picture sent may give no sample or several, so this takes samples until the encoder
        // has none ready.
        while (auto sample = _encoder->receive())
            encoded.push_back(std::move(*sample));
    }

    Tetrakind _codec;
    int _width;
    int _height;
    Dictionary _properties;
    std::unique_ptr<VideoEncoder> _encoder;
};

// Decodes whatever sound comes in and encodes it again, so PCM and compressed input take the same
// path. `_firstTime` and `_inputEnd` hold the bounds of the current unbroken run of sound, and
// `collect` trims against them.
class SoundEncoder final : public SRInputEncoder {
public:
    explicit SoundEncoder(const Dictionary& settings)
        : _settings(settings)
        , _format(Tetrakind(settings[SRFormatIDKey].unsignedValue()))
    {
        if (_format != SRAudioFormatAAC && _format != SRAudioFormatLinearPCM)
            refuse("A writer input encodes sound as AAC or linear PCM.");
        // A rate or channel count given as 0 passes here, but `makeEncoder` turns it down when the
        // first buffer comes.
        if (settings[SRSampleRateKey].doubleValue() < 0 || settings[SRNumberOfChannelsKey].integerValue() < 0)
            refuse("Sound needs a positive rate and number of channels.");
        if (settings.contains(SRChannelLayoutKey)
            && !AudioChannelLayout::fromBytes(settings[SRChannelLayoutKey].dataValue().bytes()))
            refuse("The channel layout can't be read.");
    }

    bool encode(const TLSampleBuffer& buffer, std::int32_t, std::vector<TLSampleBuffer>& encoded,
        std::shared_ptr<ZKError>* error) override
    {
        if (!buffer.format || buffer.format->mediaType != kTLMediaType_Audio) {
            if (error)
                *error = ZKError::errorWithStatus(errInvalidArgument, "A sound input takes sound.");
            return false;
        }
        // An encoder's stream has no gaps, so a gap starts a new one.
        if (_inputEnd && buffer.presentationTime - *_inputEnd > shortestBreakInSound) {
            // With a limit of a tenth of a second, sound at 2.05 s after an end at 2 s joins the
            // run, and sound at 2.2 s starts a new one. The old run is finished first, so that its
            // last samples come out ahead of the new ones and are trimmed while `_inputEnd` still
            // holds the old end.
            if (!finish(encoded, error))
                return false;
            _decoder.reset();
            _encoder.reset();
            _firstTime.reset();
        }
        // A change of format within a run replaces the decoder only. The old one is drained first,
        // or the frames it still holds would be lost; the encoder carries on with the rate and
        // channels it was made with.
        if (!_decoder || _decoder->format() != buffer.format) {
            if (_decoder && !drainDecoder(error))
                return false;
            _decoder = AudioDecoder::create(buffer.format, error);
            if (!_decoder)
                return false;
        }
        if (!_encoder && !makeEncoder(*buffer.format, error))
            return false;
        if (!_firstTime)
            _firstTime = buffer.presentationTime;
        _decoder->send(buffer);
        // This has to move on before `collect` runs, which would otherwise hide this buffer's own
        // sound as padding.
        if (buffer.duration.isNumeric())
            _inputEnd = buffer.presentationTime + buffer.duration;
        return sendDecoded(error) && collect(encoded);
    }

    bool finish(std::vector<TLSampleBuffer>& encoded, std::shared_ptr<ZKError>* error) override
    {
        if (!_encoder)
            return true;
        // The order counts: the decoder's last frames must reach the encoder before the encoder is
        // told that no more will come, and only then are its last samples ready to collect.
        return drainDecoder(error) && _encoder->finish(error) && collect(encoded);
    }

private:
    bool makeEncoder(const TLFormatDescription& input, std::shared_ptr<ZKError>* error)
    {
        const AudioStreamBasicDescription& source = input.audio.stream;
        // The settings win over the source, for the rate and the channels alike.
        double rate
            = _settings.contains(SRSampleRateKey) ? _settings[SRSampleRateKey].doubleValue() : source.mSampleRate;
        auto channels
            = std::uint32_t(_settings.contains(SRNumberOfChannelsKey) ? _settings[SRNumberOfChannelsKey].integerValue()
                                                                      : source.mChannelsPerFrame);
        if (rate <= 0 || channels == 0) {
            if (error)
                *error = ZKError::errorWithStatus(
                    errInvalidArgument, "Sound needs a positive rate and number of channels.");
            return false;
        }
        AudioStreamBasicDescription stream {.mSampleRate = rate, .mFormatID = _format, .mChannelsPerFrame = channels};
        if (_format == SRAudioFormatLinearPCM) {
            auto bits = std::uint32_t(
                _settings.contains(SRLinearPCMBitDepthKey) ? _settings[SRLinearPCMBitDepthKey].integerValue() : 16);
            bool isFloat = _settings[SRLinearPCMIsFloatKey].boolValue();
            std::uint32_t flags = isFloat ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger;
            if (_settings[SRLinearPCMIsBigEndianKey].boolValue())
                flags |= kAudioFormatFlagIsBigEndian;
            stream = AudioStreamBasicDescription::linearPCM(rate, channels, bits, flags);
        }
        Dictionary properties;
        if (_settings.contains(SREncoderBitRateKey))
            properties.set(kCXCompressionPropertyKey_AverageBitRate, _settings[SREncoderBitRateKey]);
        _encoder = AudioEncoder::create(stream, properties, error);
        return bool(_encoder);
    }

    bool drainDecoder(std::shared_ptr<ZKError>* error)
    {
        _decoder->finish();
        return sendDecoded(error);
    }

    bool sendDecoded(std::shared_ptr<ZKError>* error)
    {
        // Runs without frames are skipped, and the first failure to encode stops the loop.
        while (auto frames = _decoder->receive())
            if (frames->frameCount() && !_encoder->send(std::move(*frames), error))
                return false;
        return true;
    }

    /// The codec's priming comes before the first sound given, and its padding after the last; both
    /// are hidden.
    bool collect(std::vector<TLSampleBuffer>& encoded)
    {
        while (auto sample = _encoder->receive()) {
            // A sample without a valid duration has no known end, so it goes out untrimmed.
            if (sample->duration.isNumeric()) {
                TLTime end = sample->presentationTime + sample->duration;
                // The trim is capped at the sample's length. At 44100 Hz, for sound given from 0,
                // a 1024-frame sample at frame -1088 is hidden whole, and the next one, at -64,
                // loses its first 64 frames.
                if (_firstTime && sample->presentationTime < *_firstTime) {
                    sample->attachments.set(SRSampleBufferAttachmentTrimDurationAtStart,
                        std::min(*_firstTime - sample->presentationTime, sample->duration));
                }
                // Sound that ends at frame 5000 and a last sample that covers 4096 to 5120 give a
                // trim of 120 frames. A short run can get both trims on one sample.
                if (_inputEnd && end > *_inputEnd) {
                    sample->attachments.set(
                        SRSampleBufferAttachmentTrimDurationAtEnd, std::min(end - *_inputEnd, sample->duration));
                }
            }
            encoded.push_back(std::move(*sample));
        }
        return true;
    }

    Dictionary _settings;
    Tetrakind _format;
    std::unique_ptr<AudioDecoder> _decoder;
    std::unique_ptr<AudioEncoder> _encoder;
    std::optional<TLTime> _firstTime;
    std::optional<TLTime> _inputEnd;
};

} // namespace

std::unique_ptr<SRInputEncoder> SRInputEncoder::make(std::string_view mediaType, const Dictionary& settings)
{
    if (mediaType == SRMediaTypeVideo)
        return std::make_unique<PictureEncoder>(settings);
    if (mediaType == SRMediaTypeAudio)
        return std::make_unique<SoundEncoder>(settings);
    // `refuse` throws and doesn't return, so no result is needed after it.
    refuse("Only pictures and sound can be encoded.");
}

} // namespace lumavex
