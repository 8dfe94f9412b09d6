/*
 * Lists the sinks of a PulseAudio server and plays on one of them. `SoundOutput::open` uses a
 * single connection to find the device, learn its channel count and carry the stream. The stream
 * begins corked; the first `write` uncorks it, and `silence` corks and empties it until the next
 * one. Nothing moves between calls, so each method waits until the server has what it needs.
 */
#include <lumavex/platform/playback/SoundOutput.h>

#include <lumavex/platform/playback/PulseConnection.h>

#include <algorithm>

namespace lumavex {
namespace {

/// How much the device itself is asked to hold, which is also how long it takes to start and stop.
constexpr double deviceSeconds = 0.02;

std::vector<SoundDevice> devicesOf(PulseConnection& connection, const std::stop_token& stop = {})
{
    std::string defaultName;
    // The library takes plain function pointers, so results travel through the last argument.
    // Pointing at locals works because `complete` cancels whatever hasn't finished.
    auto noteDefault = [](pa_context*, const pa_server_info* server, void* name) {
        if (server && server->default_sink_name)
            *static_cast<std::string*>(name) = server->default_sink_name;
    };
    // If this fails, the name stays empty and no named sink is marked as the default.
    connection.complete(pa_context_get_server_info(connection.context(), noteDefault, &defaultName), stop);

    std::vector<SoundDevice> devices;
    auto add = [](pa_context*, const pa_sink_info* sink, int, void* list) {
        // The list ends with a call that has no sink.
        if (sink)
            static_cast<std::vector<SoundDevice>*>(list)->push_back(
                {sink->name, sink->description ? sink->description : sink->name, sink->sample_spec.channels});
    };
    connection.complete(pa_context_get_sink_info_list(connection.context(), add, &devices), stop);
    for (SoundDevice& device : devices)
        device.isDefault = device.identifier == defaultName;
    return devices;
}

std::optional<SoundDevice> pick(const std::vector<SoundDevice>& devices, std::string_view identifier)
{
    auto found = std::ranges::find_if(devices, [&](const SoundDevice& device) {
        return identifier.empty() ? device.isDefault : device.identifier == identifier;
    });
    return found == devices.end() ? std::nullopt : std::optional(*found);
}

class PulseOutput final : public SoundOutput {
public:
    PulseOutput(std::unique_ptr<PulseConnection> connection, SoundFormat format)
        : _connection(std::move(connection))
        , _format(format)
        , _spec {PA_SAMPLE_FLOAT32NE, std::uint32_t(format.sampleRate), std::uint8_t(format.channelCount)}
    {
    }

    bool connect(const std::string& device, const std::stop_token& stop)
    {
        pa_channel_map speakers;
        // Channel counts without a standard layout get auxiliary positions, where a plain lookup
        // would fail.
        pa_channel_map_init_extend(&speakers, _spec.channels, PA_CHANNEL_MAP_WAVEEX);
        _stream.reset(pa_stream_new(_connection->context(), "Movie", &_spec, &speakers));
        if (!_stream)
            return false;
        constexpr std::uint32_t serversChoice = UINT32_MAX;
        auto bytesIn
            = [this](double seconds) { return std::uint32_t(pa_usec_to_bytes(pa_usec_t(seconds * 1e6), &_spec)); };
        // For stereo at 48000 Hz, a second is 384000 bytes: the target is 61440, playing starts at
        // half of that, and the server asks for at least 7680 at a time.
        pa_buffer_attr buffer {.maxlength = serversChoice,
            .tlength = bytesIn(bufferSeconds),
            .prebuf = bytesIn(bufferSeconds / 2),
            .minreq = bytesIn(deviceSeconds),
            .fragsize = serversChoice};
        // Starting corked matches `_isResting`, so that the first write sets the stream going.
        auto flags = pa_stream_flags_t(PA_STREAM_EARLY_REQUESTS | PA_STREAM_START_CORKED);
        const char* sink = device.empty() ? nullptr : device.c_str();
        return pa_stream_connect_playback(_stream.get(), sink, &buffer, flags, nullptr, nullptr) >= 0
            && _connection->waitUntilReady(_stream, stop);
    }

    SoundFormat format() const override { return _format; }

    bool write(std::span<const float> samples, const std::stop_token& stop) override
    {
        // The outcome isn't checked here, as a broken stream fails the steps below.
        if (std::exchange(_isResting, false))
            _connection->complete(pa_stream_cork(_stream.get(), false, nullptr, nullptr), stop);
        // A stream that has failed also claims to have room, and then refuses the write.
        return _connection->waitUntil([this] { return pa_stream_writable_size(_stream.get()) > 0; }, stop)
            && pa_stream_write(_stream.get(), samples.data(), samples.size_bytes(), nullptr, 0, PA_SEEK_RELATIVE) >= 0
            && _connection->waitUntil([this] { return pa_context_is_pending(_connection->context()) <= 0; }, stop);
    }

    std::optional<Latency> latency(const std::stop_token& stop) override
    {
        // An answer that was slow to come doesn't say when it was true.
        constexpr double slowestAnswer = 0.02;
        const HostTime asked = currentHostTime();
        if (!_connection->complete(pa_stream_update_timing_info(_stream.get(), nullptr, nullptr), stop))
            return std::nullopt;
        const HostTime wait = currentHostTime() - asked;
        const pa_timing_info* timing = pa_stream_get_timing_info(_stream.get());
        if (!timing || !timing->playing || timing->read_index_corrupt || timing->write_index_corrupt
            || secondsFromHostTicks(wait) > slowestAnswer)
            return std::nullopt;
        double queued = double(timing->write_index - timing->read_index) / double(pa_bytes_per_second(&_spec));
        // The server is taken to have answered halfway through the wait. With 38400 bytes queued
        // at 384000 a second and 20000 microseconds in the sink, the latency is 0.12 seconds.
        return Latency {queued + double(timing->sink_usec) / 1e6, asked + wait / 2};
    }

    void silence() override
    {
        // Set before asking, so that the next write uncorks whatever the outcome. No stop is
        // passed on, because this is also called after a stop has ended the writing.
        _isResting = true;
        if (_connection->complete(pa_stream_cork(_stream.get(), true, nullptr, nullptr)))
            _connection->complete(pa_stream_flush(_stream.get(), nullptr, nullptr));
    }

private:
    // Declared before the stream, and so destroyed after it; closing a stream needs a living
    // context.
    const std::unique_ptr<PulseConnection> _connection;
    const SoundFormat _format;
    const pa_sample_spec _spec;
    PulseConnection::Stream _stream;
    bool _isResting = true;
};

} // namespace

std::vector<SoundDevice> SoundDevice::all()
{
    auto connection = PulseConnection::open();
    return connection ? devicesOf(*connection) : std::vector<SoundDevice>();
}

std::optional<SoundDevice> SoundDevice::withIdentifier(std::string_view identifier) { return pick(all(), identifier); }

std::unique_ptr<SoundOutput> SoundOutput::open(const std::string& device, int sampleRate, const std::stop_token& stop)
{
    auto connection = PulseConnection::open(stop);
    // The device is looked up first because the stream's format takes its channel count.
    auto found = connection ? pick(devicesOf(*connection, stop), device) : std::nullopt;
    if (!found)
        return nullptr;
    auto output = std::make_unique<PulseOutput>(std::move(connection), SoundFormat {sampleRate, found->channelCount});
    return output->connect(device, stop) ? std::move(output) : nullptr;
}

} // namespace lumavex
