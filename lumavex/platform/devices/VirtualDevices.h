#pragma once

#include <lumavex/platform/devices/DeviceSource.h>

#include <lumavex/platform/base/HostClock.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace lumavex {

/// A device that exists only in this process, for tests and demonstrations. It runs on the host
/// clock, or faster with `speed`, so that a minute of media may take less. Tests unplug it, stall
/// it (it then delivers nothing until resumed) and change its format while it runs.
class VirtualDevice : public DeviceSource {
public:
    friend class VirtualTapeDevice;
    ~VirtualDevice() override;

    void unplug();
    void plug();
    void stall(bool stalls);
    [[nodiscard]] Description description() const final { return _description; }
    [[nodiscard]] bool isRunning() const { return _running.load(); }

    Errstat start(Delivery deliver) final;
    void stop() final;

protected:
    VirtualDevice(Description description, double speed);
    /// Delivers what is due at `mediaTime` seconds after the start, or passes over it while stalled
    /// (no `deliver`); answers when to be called next. `start` is the host time of media time 0.
    virtual double deliverDue(double mediaTime, HostTime start, const Delivery* deliver) = 0;
    virtual void restarted(double) { }

    /// Media time 0 of every virtual device.
    [[nodiscard]] static HostTime epoch();

    mutable std::mutex _lock;
    const double _speed;

private:
    void run(Delivery deliver);

    const Description _description;
    std::atomic<bool> _running = false;
    std::atomic<bool> _stalled = false;
    std::atomic<bool> _stopping = false;
    std::thread _thread;
    std::mutex _wakeLock;
    std::condition_variable _wake;
};

/// A camera whose frames show their own number as a bar code (the layout of the tests' clips: half
/// the height of bars that spell the number in binary, a quarter of them inverted, a quarter of
/// colour patches), in "2vuy" or 32-bit "BGRA".
class VirtualCamera final : public VirtualDevice {
public:
    struct Options {
        std::string uniqueID = "org.lumavex.virtual.camera";
        std::string name = "Lumavex Virtual Camera";
        int width = 640;
        int height = 480;
        double frameRate = 30;
        Tetrakind pixelFormat = fourCC("2vuy");
        /// Unique identifier of a virtual microphone that goes with it.
        std::string linkedMicrophone;
        double speed = 1;
    };
    [[nodiscard]] static std::shared_ptr<VirtualCamera> install(Options options);

    /// Takes effect with the next frame; listeners of the stream's format hear of it.
    void reformat(int width, int height);

    [[nodiscard]] std::vector<TLFormatDescriptionRef> formats() const override;
    [[nodiscard]] TLFormatDescriptionRef currentFormat() const override;
    Errstat setFormat(const TLFormatDescriptionRef& format) override;
    [[nodiscard]] std::vector<double> frameRates() const override;
    [[nodiscard]] double frameRate() const override;
    Errstat setFrameRate(double rate) override;

    explicit VirtualCamera(Options options);

private:
    double deliverDue(double mediaTime, HostTime start, const Delivery* deliver) override;
    void restarted(double mediaTime) override;

    Options _options;
    TLFormatDescriptionRef _format;
    std::int64_t _frame = 0;
    std::int64_t _frameTimeIndex = 0;
    double _rateStart = 0;
    bool _rateChanged = false;
};

/// A microphone that plays a steady sine tone, in 32-bit float samples.
class VirtualMicrophone final : public VirtualDevice {
public:
    struct Options {
        std::string uniqueID = "org.lumavex.virtual.microphone";
        std::string name = "Lumavex Virtual Microphone";
        double sampleRate = 48000;
        std::uint32_t channels = 2;
        double frequency = 440;
        /// Of each buffer.
        double bufferSeconds = 0.02;
        double speed = 1;
        /// Outputs are listed by the sound layer's output devices.
        bool isOutput = false;
    };
    [[nodiscard]] static std::shared_ptr<VirtualMicrophone> install(Options options);

    [[nodiscard]] std::vector<TLFormatDescriptionRef> formats() const override;
    [[nodiscard]] TLFormatDescriptionRef currentFormat() const override;
    [[nodiscard]] std::vector<SoundInputSource> inputSources() const override;
    [[nodiscard]] std::uint32_t currentInputSource() const override;
    Errstat setInputSource(std::uint32_t identifier) override;

    explicit VirtualMicrophone(Options options);

private:
    double deliverDue(double mediaTime, HostTime start, const Delivery* deliver) override;
    void restarted(double mediaTime) override;

    Options _options;
    TLFormatDescriptionRef _format;
    std::int64_t _frames = 0;
    double _rateStart = 0;
    std::uint32_t _inputSource = 1;
};

/// A tape deck: a muxed device whose buffers are bar-coded frames and a tone together, with the
/// transport controlled by AV/C commands.
class VirtualTapeDevice final : public VirtualDevice {
public:
    struct Options {
        std::string uniqueID = "org.lumavex.virtual.tape";
        std::string name = "Lumavex Virtual Tape Deck";
        int width = 720;
        int height = 480;
        double frameRate = 30000.0 / 1001;
        double sampleRate = 48000;
        double speed = 1;
    };
    [[nodiscard]] static std::shared_ptr<VirtualTapeDevice> install(Options options);

    [[nodiscard]] std::vector<TLFormatDescriptionRef> formats() const override;
    [[nodiscard]] TLFormatDescriptionRef currentFormat() const override;
    Errstat processAVCCommand(std::span<const std::uint8_t> command, std::vector<std::uint8_t>& response) override;
    /// The transport's mode byte (0xC1 stopped, 0xC3 playing, 0xC4 winding) and state byte.
    [[nodiscard]] std::pair<std::uint8_t, std::uint8_t> transport() const;

    explicit VirtualTapeDevice(Options options);

private:
    void restarted(double mediaTime) override;
    double deliverDue(double mediaTime, HostTime start, const Delivery* deliver) override;

    Options _options;
    std::shared_ptr<VirtualCamera> _picture;
    std::shared_ptr<VirtualMicrophone> _sound;
    std::uint8_t _mode = 0xC3;
    std::uint8_t _state = 0x38;
};

/// Installs one camera, one microphone linked to it and one tape deck, once; nothing unless
/// LUMAVEX_VIRTUAL_DEVICES is 1. The layers call it before they first list their devices.
void installVirtualDevicesFromEnvironment();

} // namespace lumavex
