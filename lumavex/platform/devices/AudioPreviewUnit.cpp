/*
 * Plays incoming sound through an output device on a thread that may block. receive() only queues
 * a buffer; play(), on that thread, opens the output when needed, converts the sound to its
 * format, scales it and writes it. The output and converter have no lock, so other code may touch
 * them only once the thread has ended.
 */
#include <lumavex/platform/devices/BufferThread.h>
#include <lumavex/platform/devices/DeviceRegistry.h>
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/AudioConverter.h>
#include <lumavex/platform/playback/SoundOutput.h>

namespace lumavex {
namespace {

/// Plays sound on the output of property DeviceObject (the sound layer's device, 0 for the
/// default output) at PreviewVolume, on a thread of its own that may wait for the device. It holds
/// back no more than a fraction of a second, so a stalled device never grows its memory.
class AudioPreviewUnit final : public MediaUnit {
public:
    AudioPreviewUnit()
        : MediaUnit(graph::AudioPreviewUnit)
        , _thread("audio preview", [this](std::uint32_t, const TLSampleBuffer& buffer, std::uint32_t) { play(buffer); })
    {
        declareProperties({{graph::DeviceObject}, {graph::PreviewVolume}});
        storeProperty({graph::PreviewVolume}, 1.0);
        _thread.setLimit(16);
    }

    // _thread is declared first and so destroyed last; it must end here, before the output and
    // converter that play() uses are gone.
    ~AudioPreviewUnit() override { stop(); }

    Errstat start() override
    {
        _thread.start();
        return noErr;
    }

    void stop() override
    {
        // The order matters: the request frees play() from a wait for the device, the thread then
        // ends, and only then may the output go. A requested stop can't be taken back, so a new
        // source is needed before another start().
        _stop.request_stop();
        _thread.stop(true);
        _output.reset();
        _stop = {};
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override { _thread.push(0, buffer); }

protected:
    Errstat propertyWillChange(GraphProperty property, const Value& value) override
    {
        // 0 passes unchecked, as it stands for the default output.
        if (property.number == graph::DeviceObject && value.unsignedValue()
            && !DeviceRegistry::shared().device(DeviceLayer::Kind::Sound, DeviceObjectID(value.unsignedValue())))
            return kGraphInvalidPropertyValue;
        // Written as a negation so that NaN is refused along with negative values.
        if (property.number == graph::PreviewVolume && !(value.doubleValue() >= 0))
            return kGraphInvalidPropertyValue;
        return noErr;
    }
    void propertyDidChange(GraphProperty property, const Value&) override
    {
        if (property.number == graph::DeviceObject)
            _deviceChanged = true;
    }

private:
    void play(const TLSampleBuffer& buffer)
    {
        auto frames = soundFrames(buffer);
        if (!frames || !frames->frameCount())
            return;
        // The exchange comes first so that the flag is taken down whenever it's seen. The device
        // is read afterwards, so a change in between costs at most one more reopening.
        if (_deviceChanged.exchange(false) || !_output || _rate != frames->sampleRate) {
            auto object = DeviceObjectID(property({graph::DeviceObject}).unsignedValue());
            auto device = object ? DeviceRegistry::shared().device(DeviceLayer::Kind::Sound, object) : nullptr;
            _output = SoundOutput::open(
                device ? device->description().uniqueID : "", frames->sampleRate, _stop.get_token());
            _rate = frames->sampleRate;
            // This buffer is dropped, and as _output stays empty, the next one tries again.
            if (!_output) {
                storeProperty({graph::LastRenderError}, Value(kGraphDeviceUnavailable));
                return;
            }
            _converter = std::make_unique<AudioConverter>(_output->format().sampleRate, _output->format().channelCount);
        }
        auto converted = _converter->convert(std::move(*frames));
        // Read for each buffer, so a new volume is heard from the next one played.
        float volume = property({graph::PreviewVolume}).floatValue();
        for (float& sample : converted.samples)
            sample *= volume;
        // After a failed write the next buffer opens the output anew.
        if (!_output->write(converted.samples, _stop.get_token()))
            _output.reset();
    }

    BufferThread _thread;
    std::stop_source _stop;
    std::unique_ptr<SoundOutput> _output;
    std::unique_ptr<AudioConverter> _converter;
    std::atomic<bool> _deviceChanged = false;
    // The rate of the sound that the output was opened for, which may differ from the rate in the
    // output's own format.
    int _rate = 0;
};

} // namespace

std::shared_ptr<MediaUnit> makeAudioPreviewUnit() { return std::make_shared<AudioPreviewUnit>(); }

} // namespace lumavex
