#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/DeviceRegistry.h>
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/playback/PulseConnection.h>

#include <cstring>
#include <thread>

namespace lumavex {
namespace {

struct PulseEndpoint {
    std::string name;
    std::string description;
    std::uint32_t rate = 48000;
    std::uint32_t channels = 2;
    bool isOutput = false;
    Tetrakind transport = fourCC("bltn");

    bool operator==(const PulseEndpoint&) const = default;
};

Tetrakind transportOf(pa_proplist* properties)
{
    const char* bus = properties ? pa_proplist_gets(properties, PA_PROP_DEVICE_BUS) : nullptr;
    if (bus && std::string_view(bus) == "usb")
        return fourCC("usb ");
    if (bus && std::string_view(bus) == "bluetooth")
        return fourCC("blue");
    return fourCC("bltn");
}

/// The server's sources that hear something (not the monitors of its outputs) and its outputs.
std::vector<PulseEndpoint> endpointsOf(PulseConnection& connection, const std::stop_token& stop)
{
    std::vector<PulseEndpoint> endpoints;
    auto addSource = [](pa_context*, const pa_source_info* source, int, void* list) {
        if (source && source->monitor_of_sink == PA_INVALID_INDEX)
            static_cast<std::vector<PulseEndpoint>*>(list)->push_back(
                {source->name, source->description ? source->description : source->name, source->sample_spec.rate,
                    source->sample_spec.channels, false, transportOf(source->proplist)});
    };
    connection.complete(pa_context_get_source_info_list(connection.context(), addSource, &endpoints), stop);
    auto addSink = [](pa_context*, const pa_sink_info* sink, int, void* list) {
        if (sink)
            static_cast<std::vector<PulseEndpoint>*>(list)->push_back(
                {sink->name, sink->description ? sink->description : sink->name, sink->sample_spec.rate,
                    sink->sample_spec.channels, true, transportOf(sink->proplist)});
    };
    connection.complete(pa_context_get_sink_info_list(connection.context(), addSink, &endpoints), stop);
    return endpoints;
}

/// A microphone or output of the sound server. Capture runs on a connection and thread of its own
/// and times each buffer by the server's latency, so that it lines up with the host clock.
class PulseDevice final : public DeviceSource {
public:
    explicit PulseDevice(PulseEndpoint endpoint)
        : _endpoint(std::move(endpoint))
        , _format(floatSoundFormat(_endpoint.rate, _endpoint.channels))
    {
    }
    ~PulseDevice() override { stop(); }

    [[nodiscard]] const PulseEndpoint& endpoint() const { return _endpoint; }

    Description description() const override
    {
        return {_endpoint.name, _endpoint.description, _endpoint.description, _endpoint.transport, kTLMediaType_Audio,
            _endpoint.isOutput};
    }
    std::vector<TLFormatDescriptionRef> formats() const override { return {_format}; }
    TLFormatDescriptionRef currentFormat() const override { return _format; }

    Errstat start(Delivery deliver) override
    {
        if (_endpoint.isOutput)
            return kDeviceIllegalOperationError;
        std::lock_guard lock(_lock);
        if (_thread.joinable())
            return kDeviceIllegalOperationError;
        auto connection = PulseConnection::open();
        if (!connection)
            return kDeviceNotRunningError;
        auto stream = connect(*connection);
        if (!stream)
            return kDeviceNotRunningError;
        _thread = std::jthread(
            [this, connection = std::move(connection), stream = std::move(stream), deliver = std::move(deliver)](
                std::stop_token stop) mutable { capture(*connection, stream, deliver, stop); });
        return noErr;
    }

    void stop() override { stopCaptureThread(_lock, _thread); }

private:
    PulseConnection::Stream connect(PulseConnection& connection)
    {
        pa_sample_spec spec {PA_SAMPLE_FLOAT32NE, _endpoint.rate, std::uint8_t(_endpoint.channels)};
        PulseConnection::Stream stream(pa_stream_new(connection.context(), "Capture", &spec, nullptr));
        if (!stream)
            return nullptr;
        pa_buffer_attr buffering {};
        buffering.maxlength = UINT32_MAX;
        buffering.fragsize = std::uint32_t(pa_usec_to_bytes(20'000, &spec));
        auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE
            | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream.get(), _endpoint.name.c_str(), &buffering, flags) < 0
            || !connection.waitUntilReady(stream) || pa_stream_get_state(stream.get()) != PA_STREAM_READY)
            return nullptr;
        return stream;
    }

    void capture(PulseConnection& connection, const PulseConnection::Stream& stream, const Delivery& deliver,
        const std::stop_token& stop)
    {
        ZKThread::setCurrentName("sound capture");
        const double rate = _endpoint.rate;
        const std::size_t channels = _endpoint.channels;
        std::optional<HostTime> anchor;
        std::int64_t framesSinceAnchor = 0;
        while (!stop.stop_requested()) {
            bool ready = connection.waitUntil(
                [&] { return pa_stream_readable_size(stream.get()) > 0; }, stop, PulseConnection::patienceSeconds);
            if (stop.stop_requested())
                return;
            if (!ready || pa_stream_get_state(stream.get()) != PA_STREAM_READY)
                return; // The server or the source went away.
            const void* data = nullptr;
            std::size_t size = 0;
            if (pa_stream_peek(stream.get(), &data, &size) < 0)
                return;
            if (!size)
                continue;
            std::size_t frameCount = size / (sizeof(float) * channels);
            AudioFrames frames;
            frames.channelCount = int(channels);
            frames.sampleRate = int(rate);
            frames.samples.assign(frameCount * channels, 0);
            if (data)
                std::memcpy(frames.samples.data(), data, frameCount * channels * sizeof(float));
            pa_stream_drop(stream.get());

            // What was just read ended this long ago at the microphone.
            pa_usec_t latency = 0;
            int negative = 0;
            double behind
                = pa_stream_get_latency(stream.get(), &latency, &negative) == 0 && !negative ? latency / 1e6 : 0;
            HostTime now = currentHostTime();
            double expectedEnd = anchor
                ? secondsFromHostTicks(*anchor) + double(framesSinceAnchor + std::int64_t(frameCount)) / rate
                : 0;
            double heardEnd = secondsFromHostTicks(now) - behind;
            // The device's clock and ours drift apart slowly; start over when they are far apart.
            if (!anchor || std::abs(expectedEnd - heardEnd) > 0.03) {
                anchor = hostTicksFromSeconds(heardEnd - frameCount / rate);
                framesSinceAnchor = 0;
            }
            HostTime begins = *anchor + hostTicksFromSeconds(framesSinceAnchor / rate);
            framesSinceAnchor += std::int64_t(frameCount);
            frames.time = TLTimeMakeWithSeconds(secondsFromHostTicks(begins), std::int32_t(rate));
            auto sample = soundBuffer(frames);
            sample.attachments.set(kTLIOSampleBufferAttachmentKey_HostTime, std::uint64_t(begins));
            deliver(sample);
        }
    }

    const PulseEndpoint _endpoint;
    const TLFormatDescriptionRef _format;
    std::mutex _lock;
    std::jthread _thread;
};

/// Follows the server's devices as they come and go, for the life of the process.
class PulseWatcher {
public:
    static PulseWatcher& shared()
    {
        static PulseWatcher watcher;
        return watcher;
    }

    void start()
    {
        auto connection = PulseConnection::open();
        if (!connection)
            return;
        refresh(*connection, {});
        _thread = std::jthread([this, connection = std::move(connection)](std::stop_token stop) mutable {
            ZKThread::setCurrentName("sound devices");
            watch(*connection, stop);
        });
    }

private:
    void refresh(PulseConnection& connection, const std::stop_token& stop)
    {
        auto endpoints = endpointsOf(connection, stop);
        std::vector<std::shared_ptr<PulseDevice>> gone, added;
        {
            std::lock_guard lock(_lock);
            std::erase_if(_devices, [&](const std::shared_ptr<PulseDevice>& device) {
                if (std::ranges::find(endpoints, device->endpoint()) != endpoints.end())
                    return false;
                gone.push_back(device);
                return true;
            });
            for (auto& endpoint : endpoints)
                if (std::ranges::none_of(_devices, [&](auto& device) { return device->endpoint() == endpoint; })) {
                    added.push_back(std::make_shared<PulseDevice>(endpoint));
                    _devices.push_back(added.back());
                }
        }
        for (auto& device : gone) {
            device->stop();
            unplugDevice(device);
        }
        for (auto& device : added)
            plugDevice(device);
    }

    void watch(PulseConnection& connection, const std::stop_token& stop)
    {
        bool changed = false;
        pa_context_set_subscribe_callback(
            connection.context(),
            [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* flag) {
                *static_cast<bool*>(flag) = true;
            },
            &changed);
        connection.complete(
            pa_context_subscribe(connection.context(),
                pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK), nullptr, nullptr),
            stop);
        while (!stop.stop_requested()) {
            bool woke = connection.waitUntil([&] { return changed; }, stop, 3600);
            if (stop.stop_requested() || (!woke && !PA_CONTEXT_IS_GOOD(pa_context_get_state(connection.context()))))
                return;
            if (std::exchange(changed, false))
                refresh(connection, stop);
        }
    }

    std::mutex _lock;
    std::vector<std::shared_ptr<PulseDevice>> _devices;
    std::jthread _thread;
};

} // namespace

void startPulseDevices() { PulseWatcher::shared().start(); }

} // namespace lumavex
