/*
 * Converts or encodes incoming sound to the wanted stream format and passes on buffers that hold
 * no sound frames. receive() compares the wanted format with the one in use and, when they differ,
 * drains the old converter or encoder before making its successor. _lock keeps receive() and
 * stop() from using either at the same time.
 */
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/Encoder.h>

namespace lumavex {
namespace {

/// Brings sound to the format of its OutputFormatOptions (scope 2): another rate or number of
/// channels, or a compressed format such as AAC, which it encodes. Without options, or with a rate
/// of 0, it keeps the rate of what comes in.
class AudioConverterUnit final : public MediaUnit {
public:
    AudioConverterUnit()
        : MediaUnit(graph::AudioConverterUnit)
    {
        declareProperties({{graph::OutputFormatOptions, 1u << kGraphOutputScope}});
    }

    void stop() override
    {
        std::lock_guard lock(_lock);
        drain();
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        auto frames = soundFrames(buffer);
        if (!frames) {
            emit(0, buffer);
            return;
        }
        auto options = property({graph::OutputFormatOptions, kGraphOutputScope, 0}).dictionaryValue();
        auto wanted = options[kGraphAudioFormatKey_Stream].to<AudioStreamBasicDescription>();
        // The gaps are filled before the comparison below, so when the options leave the rate or
        // channels open, a change in the incoming sound also counts as a new format.
        if (!wanted.mSampleRate)
            wanted.mSampleRate = frames->sampleRate;
        if (!wanted.mChannelsPerFrame)
            wanted.mChannelsPerFrame = std::uint32_t(frames->channelCount);
        if (!wanted.mFormatID)
            wanted.mFormatID = kAudioFormatLinearPCM;

        std::lock_guard lock(_lock);
        if (!(wanted == _stream)) {
            drain();
            // Stored before the encoder is made, so a refused format is tried once: later buffers
            // in it are dropped until the format changes or stop() clears it.
            _stream = wanted;
            if (wanted.mFormatID == kAudioFormatLinearPCM)
                _converter = std::make_unique<AudioConverter>(int(wanted.mSampleRate), int(wanted.mChannelsPerFrame));
            else {
                std::shared_ptr<ZKError> error;
                _encoder = AudioEncoder::create(wanted, {}, &error);
                if (!_encoder) {
                    storeProperty({graph::LastRenderError},
                        Value(error ? error->code() : std::int64_t(kGraphFormatNotSupported)));
                    return;
                }
            }
        }
        if (_converter) {
            auto converted = _converter->convert(std::move(*frames));
            if (converted.frameCount())
                emit(0, soundBuffer(converted));
        } else if (_encoder) {
            if (_encoder->send(std::move(*frames)))
                collect();
        }
    }

private:
    void drain()
    {
        // Both kinds may hold back sound between calls; finishing them first sends that on ahead
        // of anything in a new format.
        if (_converter) {
            auto rest = _converter->finish();
            if (rest.frameCount())
                emit(0, soundBuffer(rest));
        }
        if (_encoder && _encoder->finish())
            collect();
        _converter.reset();
        _encoder.reset();
        // An empty description matches no filled one, so the next sound buffer builds afresh.
        _stream = {};
    }

    void collect()
    {
        // One send may yield no packet or several, so this asks until nothing comes.
        while (auto sample = _encoder->receive())
            emit(0, *sample);
    }

    std::mutex _lock;
    AudioStreamBasicDescription _stream;
    std::unique_ptr<AudioConverter> _converter;
    std::unique_ptr<AudioEncoder> _encoder;
};

} // namespace

std::shared_ptr<MediaUnit> makeAudioConverterUnit() { return std::make_shared<AudioConverterUnit>(); }

} // namespace lumavex
