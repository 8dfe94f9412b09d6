/*
 * Loads a null sink into the sound server under a name taken from the private directory, records
 * its monitor to a raw file, and turns host times into offsets in that file. The constructor
 * starts the recorder and then a thread that keeps lowering the estimate of when the first sample
 * was heard. Once the device has settled, that estimate starts over. heardBetween relies on it to
 * wait until the file reaches the later time and to read the samples between the two.
 */
#include <tests/support/SoundRecorder.h>

#include <tests/support/Wait.h>

#include <fstream>

namespace lumavex::test {

SoundRecorder::SoundRecorder()
    : _device(_directory.path().filename())
    , _path(_directory.file("heard"))
{
    auto loaded
        = run({"pactl", "load-module", "module-null-sink", "sink_name=" + _device, "rate=48000", "norewinds=1"});
    if (loaded.status != 0)
        throw std::runtime_error("No sound device could be made: " + loaded.errors);
    // Parsing the module's number drops the line end that pactl prints, and throws if it printed
    // no number.
    _module = std::to_string(std::stoul(loaded.output));
    _recorder.emplace(std::vector<std::string> {"parec", "--raw", "--device=" + _device + ".monitor",
        "--format=float32ne", "--rate=48000", "--channels=1", "--latency-msec=10", _path});
    _timekeeper = std::jthread([this](const std::stop_token& stop) {
        for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
            if (double seconds = recordedSeconds(); seconds > 0)
                _origin = std::min<HostTime>(_origin, currentHostTime() - hostTicksFromSeconds(seconds));
        }
    });
    // The device's first block is a long one, and is recorded before its time.
    constexpr double settlingSeconds = 0.2;
    if (!waitUntil([this] { return recordedSeconds() > settlingSeconds; }))
        throw std::runtime_error("Nothing is being recorded.");
    // Now is later than the true start, so the timekeeper lowers this again from the samples that
    // follow.
    _origin = currentHostTime();
}

SoundRecorder::~SoundRecorder() { unplug(); }

void SoundRecorder::unplug()
{
    _recorder.reset();
    // The exchange empties the module's number, so a second call, such as the destructor's after
    // an explicit unplug, unloads nothing.
    if (!_module.empty())
        run({"pactl", "unload-module", std::exchange(_module, {})});
}

double SoundRecorder::recordedSeconds() const
{
    std::error_code error;
    auto size = std::filesystem::file_size(_path, error);
    return error ? 0 : double(size) / sizeof(float) / sampleRate;
}

std::vector<float> SoundRecorder::heardBetween(HostTime start, HostTime end) const
{
    // A time before the origin counts as 0, the start of the file.
    auto secondsAt = [this](HostTime time) { return secondsFromHostTicks(time - std::min<HostTime>(time, _origin)); };
    if (!waitUntil([&] { return recordedSeconds() >= secondsAt(end); }))
        throw std::runtime_error("The recording has stopped.");
    std::vector<float> samples(std::size_t(secondsFromHostTicks(end - start) * sampleRate));
    std::ifstream file(_path, std::ios::binary);
    // The position is cut to a whole sample before it is multiplied by the sample's size;
    // otherwise the read could begin in the middle of a float.
    file.seekg(std::streamoff(secondsAt(start) * sampleRate) * std::streamoff(sizeof(float)));
    file.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    return samples;
}

} // namespace lumavex::test
