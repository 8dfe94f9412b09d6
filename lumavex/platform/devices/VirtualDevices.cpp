/*
 * Makes camera, microphone and tape-deck devices that deliver numbered pictures and a sine tone
 * without hardware. start() resets the counters through restarted() and begins a thread in run(),
 * which calls deliverDue() with the present media time, then sleeps until the time it answers or
 * until stop() wakes it. deliverDue() hands over what has fallen due, or just moves its counters
 * on when the delivery is null. Media time counts from one epoch for the process, scaled by the
 * device's speed. The tape deck's thread drives an inner camera and microphone.
 */
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/VirtualDevices.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace lumavex {
namespace {

constexpr int barCount = 16;

struct RGB {
    int red, green, blue;
};
constexpr RGB patchColors[] = {{200, 40, 40}, {40, 180, 60}, {40, 60, 200}, {220, 200, 50}};

/// Video-range BT.601, as the cameras that give "2vuy" send it.
std::array<std::uint8_t, 3> yuvOf(RGB color)
{
    // White sums to 219 and gives luma 235, black gives 16; for any grey the chroma terms cancel
    // and leave 128.
    double y = 16 + (65.481 * color.red + 128.553 * color.green + 24.966 * color.blue) / 255;
    double u = 128 + (-37.797 * color.red - 74.203 * color.green + 112.0 * color.blue) / 255;
    double v = 128 + (112.0 * color.red - 93.786 * color.green - 18.214 * color.blue) / 255;
    auto clamp = [](double value) { return std::uint8_t(std::clamp(std::lround(value), 0L, 255L)); };
    return {clamp(y), clamp(u), clamp(v)};
}

/// The colour at a place of a frame that shows `number`: half its height of bars that spell the
/// number in binary, a quarter of the same bars inverted, and a quarter of colour patches.
RGB barCodeColor(std::int64_t number, double x, double y)
{
    if (y >= 0.75)
        return patchColors[std::min<std::size_t>(std::size_t(x * 4), 3)];
    // The leftmost bar is bit 15. Number 5 sets bits 2 and 0, so bars 13 and 15 are white in the
    // top half: x = 0.85 falls in bar 13, which shifts by 2. Higher bits aren't shown, so 65536
    // looks like 0.
    bool isSet = number >> (barCount - 1 - std::min(int(x * barCount), barCount - 1)) & 1;
    return isSet == (y < 0.5) ? RGB {255, 255, 255} : RGB {0, 0, 0};
}

/// Paints the frame a row at a time: the rows of each band are alike.
PXPixelBufferRef paintBarCode(std::int64_t number, int width, int height, PixelFormat format)
{
    auto pixels = PXPixelBuffer::create(width, height, format);
    if (!pixels)
        return nullptr;
    std::vector<std::uint8_t> row;
    // Matches no band, so the first row is always built.
    double lastBand = -1;
    for (int y = 0; y < height; ++y) {
        // Measured at the row's centre: of 480 rows, 239 gives 0.499 and is still in the first
        // band, 240 gives 0.501 and begins the second.
        double fraction = (y + 0.5) / height;
        double band = fraction >= 0.75 ? 2 : fraction >= 0.5 ? 1 : 0;
        if (band != lastBand) {
            lastBand = band;
            // As long as a whole row of the buffer, padding included, because the copy below takes
            // all of it.
            row.assign(pixels->bytesPerRow(), 0);
            for (int x = 0; x < width; ++x) {
                RGB color = barCodeColor(number, (x + 0.5) / width, fraction);
                if (format == kPXPixelFormatType_422YpCbCr8) {
                    auto [luma, blue, red] = yuvOf(color);
                    // Two pixels share their chroma: the bytes run Cb, Y, Cr, Y, so even pixels
                    // carry blue and odd ones red.
                    row[std::size_t(x) * 2 + 1] = luma;
                    row[std::size_t(x) * 2] = x % 2 ? red : blue;
                } else {
                    auto* pixel = &row[std::size_t(x) * 4];
                    pixel[0] = std::uint8_t(color.blue);
                    pixel[1] = std::uint8_t(color.green);
                    pixel[2] = std::uint8_t(color.red);
                    pixel[3] = 0xFF;
                }
            }
        }
        std::memcpy(pixels->baseAddress() + std::size_t(y) * pixels->bytesPerRow(), row.data(), row.size());
    }
    return pixels;
}

TLTime mediaTimeAt(HostTime start, double seconds, std::int32_t timescale)
{
    // The start is converted to the timescale before the sum, so that both terms count in the same
    // units.
    return TLTimeConvertScale(hostTimeAsMediaTime(start), timescale) + TLTimeMakeWithSeconds(seconds, timescale);
}

} // namespace

// The running of all virtual devices.

HostTime VirtualDevice::epoch()
{
    static const HostTime first = currentHostTime();
    return first;
}

// Speed is a divisor when media time is turned back into host time, so zero, negative and NaN
// speeds become 1.
VirtualDevice::VirtualDevice(Description description, double speed)
    : _speed(speed > 0 ? speed : 1)
    , _description(std::move(description))
{
}

VirtualDevice::~VirtualDevice() { stop(); }

// Stops first, so that the thread has been joined before the device is withdrawn, unless the call
// comes from that thread itself.
void VirtualDevice::unplug()
{
    stop();
    unplugDevice(std::static_pointer_cast<DeviceSource>(shared_from_this()));
}

// shared_from_this() needs a shared_ptr that already owns the device. A constructor therefore
// can't plug it in; the install() functions do so once the object is made.
void VirtualDevice::plug() { plugDevice(std::static_pointer_cast<DeviceSource>(shared_from_this())); }

// Takes effect at the thread's next round. Time goes on meanwhile, so what fell due during a stall
// is not delivered afterwards.
void VirtualDevice::stall(bool stalls) { _stalled = stalls; }

Errstat VirtualDevice::start(Delivery deliver)
{
    std::lock_guard lock(_wakeLock);
    if (_thread.joinable())
        return kDeviceIllegalOperationError;
    _stopping = false;
    _running = true;
    HostTime origin = epoch();
    // The device joins the common time where it now stands: 10 seconds after the epoch at speed 2,
    // it starts at media time 20. This must come before the thread is made, or deliverDue() could
    // run with old counters.
    restarted(secondsFromHostTicks(currentHostTime() - origin) * _speed);
    _thread = std::thread([this, deliver = std::move(deliver)] { run(deliver); });
    return noErr;
}

void VirtualDevice::stop()
{
    {
        // Setting the flag under the lock keeps it from falling between the thread's test of the
        // flag and its sleep, where the notification would be lost.
        std::lock_guard lock(_wakeLock);
        _stopping = true;
    }
    _wake.notify_all();
    // A delivery may call stop() on the device's own thread, which can't join itself; run() then
    // returns when it next tests the flag.
    if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id())
        _thread.join();
    _running = false;
}

void VirtualDevice::run(Delivery deliver)
{
    ZKThread::setCurrentName("virtual device");
    // All virtual devices keep one time, so that they stay together however fast they run.
    HostTime start = epoch();
    for (;;) {
        double mediaTime = secondsFromHostTicks(currentHostTime() - start) * _speed;
        // Called without _wakeLock, so that stop() can set its flag while a delivery is under way.
        double next = deliverDue(mediaTime, start, _stalled ? nullptr : &deliver);
        std::unique_lock lock(_wakeLock);
        // The answer is in media seconds: 30 at speed 2 means 15 seconds of host time after the
        // start. It is then read as nanoseconds of the steady clock, so the host clock must count
        // from the same origin. A time already past ends the wait at once.
        auto wakeAt = start + hostTicksFromSeconds(next / _speed);
        _wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wakeAt)),
            [this] { return _stopping.load(); });
        if (_stopping)
            return;
    }
}

// The camera.

VirtualCamera::VirtualCamera(Options options)
    : VirtualDevice({options.uniqueID, options.name, "Lumavex Virtual Camera", fourCC("virt"), kTLMediaType_Video,
                        false, options.linkedMicrophone},
          options.speed)
    , _options(std::move(options))
    , _format(pictureFormat(_options.width, _options.height, _options.pixelFormat))
{
}

std::shared_ptr<VirtualCamera> VirtualCamera::install(Options options)
{
    auto camera = std::make_shared<VirtualCamera>(std::move(options));
    camera->plug();
    return camera;
}

void VirtualCamera::reformat(int width, int height)
{
    {
        // Size and format change together, so that no frame is painted between the two. The
        // announcement waits until the lock is released, since a listener may ask for
        // currentFormat(), which takes it.
        std::lock_guard lock(_lock);
        _options.width = width;
        _options.height = height;
        _format = pictureFormat(width, height, _options.pixelFormat);
    }
    announceChange();
}

std::vector<TLFormatDescriptionRef> VirtualCamera::formats() const
{
    std::lock_guard lock(_lock);
    // The present format comes first, and a usual size equal to it is left out: at 640 by 480 the
    // list goes on with 320 by 240 and 1280 by 720.
    std::vector<TLFormatDescriptionRef> formats {_format};
    for (auto [width, height] : {std::pair(320, 240), std::pair(640, 480), std::pair(1280, 720)})
        if (width != _options.width || height != _options.height)
            formats.push_back(pictureFormat(width, height, _options.pixelFormat));
    return formats;
}

TLFormatDescriptionRef VirtualCamera::currentFormat() const
{
    std::lock_guard lock(_lock);
    return _format;
}

Errstat VirtualCamera::setFormat(const TLFormatDescriptionRef& format)
{
    // Sizes outside formats() are accepted too, but the pixel format must stay the one the camera
    // was made with.
    if (!format || format->mediaType != kTLMediaType_Video || format->mediaSubType != _options.pixelFormat
        || format->video.width <= 0 || format->video.height <= 0)
        return kDeviceIllegalOperationError;
    reformat(format->video.width, format->video.height);
    return noErr;
}

std::vector<double> VirtualCamera::frameRates() const { return {15, 25, 30, 60}; }

double VirtualCamera::frameRate() const
{
    std::lock_guard lock(_lock);
    return _options.frameRate;
}

// Due times are a start plus index / rate, so the index has to go back to 0 with a new rate: index
// 300 means 10 seconds at 30 frames a second but only 5 at 60. deliverDue() picks the new start
// when it sees _rateChanged.
Errstat VirtualCamera::setFrameRate(double rate)
{
    // Written as a negation so that NaN is refused as well. Rates that frameRates() doesn't list
    // are accepted.
    if (!(rate > 0 && rate <= 240))
        return kDeviceIllegalOperationError;
    {
        std::lock_guard lock(_lock);
        // Frame times go on from where they are.
        _frameTimeIndex = 0;
        _options.frameRate = rate;
        _rateChanged = true;
    }
    announceChange();
    return noErr;
}

// Starting at the present media time spares the camera all the frames since the epoch. _frame is
// left alone, so the numbers in the pictures run on after a restart.
void VirtualCamera::restarted(double mediaTime)
{
    std::lock_guard lock(_lock);
    _frameTimeIndex = 0;
    _rateStart = mediaTime;
    _rateChanged = false;
}

// Loops until the next frame lies in the future, so a late wake-up catches up frame by frame, each
// with its own due time. At 30 frames a second from start 2.0, a call at 2.05 delivers 2.0 and
// 2.033 and answers 2.067.
double VirtualCamera::deliverDue(double mediaTime, HostTime start, const Delivery* deliver)
{
    for (;;) {
        // Lives outside the locked block, so that the receiver is called with _lock free and may
        // use the camera's methods.
        TLSampleBuffer sample;
        {
            std::lock_guard lock(_lock);
            if (std::exchange(_rateChanged, false))
                _rateStart = mediaTime;
            double rate = _options.frameRate;
            double due = _rateStart + double(_frameTimeIndex) / rate;
            if (due > mediaTime)
                return due;
            ++_frameTimeIndex;
            // Only the time index has moved, not _frame: after a stall the times leap but the
            // numbers in the pictures follow on.
            if (!deliver)
                continue;
            auto pixels = paintBarCode(_frame++, _options.width, _options.height, _options.pixelFormat);
            if (!pixels)
                continue;
            constexpr std::int32_t timescale = 90000;
            // At 30 frames a second each frame lasts 3000 units of 1/90000 second.
            sample = pictureBuffer(
                std::move(pixels), mediaTimeAt(start, due, timescale), TLTimeMakeWithSeconds(1 / rate, timescale));
            // The sample's time runs in media seconds, this one in real ones: at speed 2 a frame
            // due at 10 is stamped start + 10 seconds but carries host time start + 5.
            sample.attachments.set(
                kTLIOSampleBufferAttachmentKey_HostTime, std::uint64_t(start + hostTicksFromSeconds(due / _speed)));
        }
        (*deliver)(sample);
    }
}

// The microphone.

VirtualMicrophone::VirtualMicrophone(Options options)
    : VirtualDevice({options.uniqueID, options.name, "Lumavex Virtual Microphone", fourCC("virt"), kTLMediaType_Audio,
                        options.isOutput},
          options.speed)
    , _options(std::move(options))
    , _format(floatSoundFormat(_options.sampleRate, _options.channels))
{
}

std::shared_ptr<VirtualMicrophone> VirtualMicrophone::install(Options options)
{
    auto microphone = std::make_shared<VirtualMicrophone>(std::move(options));
    microphone->plug();
    return microphone;
}

std::vector<TLFormatDescriptionRef> VirtualMicrophone::formats() const
{
    std::lock_guard lock(_lock);
    return {_format};
}

TLFormatDescriptionRef VirtualMicrophone::currentFormat() const
{
    std::lock_guard lock(_lock);
    return _format;
}

std::vector<DeviceSource::SoundInputSource> VirtualMicrophone::inputSources() const
{
    return {{1, "Internal Microphone"}, {2, "Line In"}, {3, "Digital In"}};
}

std::uint32_t VirtualMicrophone::currentInputSource() const
{
    std::lock_guard lock(_lock);
    return _inputSource;
}

Errstat VirtualMicrophone::setInputSource(std::uint32_t identifier)
{
    // The range has to match the identifiers in inputSources(). The choice is stored and
    // announced, but doesn't alter the tone.
    if (identifier < 1 || identifier > 3)
        return kDeviceIllegalOperationError;
    {
        std::lock_guard lock(_lock);
        _inputSource = identifier;
    }
    announceChange();
    return noErr;
}

void VirtualMicrophone::restarted(double mediaTime)
{
    std::lock_guard lock(_lock);
    _frames = 0;
    _rateStart = mediaTime;
}

double VirtualMicrophone::deliverDue(double mediaTime, HostTime start, const Delivery* deliver)
{
    for (;;) {
        AudioFrames frames;
        double begunAt = 0;
        {
            std::lock_guard lock(_lock);
            double rate = _options.sampleRate;
            auto length = std::int64_t(std::lround(rate * _options.bufferSeconds));
            double begins = _rateStart + double(_frames) / rate;
            double due = _rateStart + double(_frames + length) / rate;
            if (due > mediaTime)
                return due;
            // Kept because _frames already points past this buffer when the samples are computed.
            auto first = _frames;
            _frames += length;
            begunAt = begins;
            if (!deliver)
                continue;
            frames.channelCount = int(_options.channels);
            frames.sampleRate = int(rate);
            frames.time = TLTimeMakeWithSeconds(secondsFromHostTicks(start) + begins, std::int32_t(rate));
            frames.samples.resize(std::size_t(length) * _options.channels);
            // The tone's phase follows the host clock, so it never jumps between buffers.
            double phaseStart = (secondsFromHostTicks(start) + _rateStart) * _options.frequency;
            for (std::int64_t frame = 0; frame < length; ++frame) {
                // Counted in whole cycles, of which only the fraction reaches the sine, so that
                // its argument stays small on a long run. At 440 Hz and 48000 Hz, frame 120 lies
                // 1.1 cycles after the start and adds a phase of 0.1.
                double phase = phaseStart + double(first + frame) * _options.frequency / rate;
                float value = float(0.5 * std::sin(2 * std::numbers::pi * (phase - std::floor(phase))));
                for (std::uint32_t channel = 0; channel < _options.channels; ++channel)
                    frames.samples[std::size_t(frame) * _options.channels + channel] = value;
            }
        }
        auto sample = soundBuffer(frames);
        sample.attachments.set(
            kTLIOSampleBufferAttachmentKey_HostTime, std::uint64_t(start + hostTicksFromSeconds(begunAt / _speed)));
        (*deliver)(sample);
    }
}

// The tape deck.

VirtualTapeDevice::VirtualTapeDevice(Options options)
    : VirtualDevice({options.uniqueID, options.name, "Lumavex Virtual Tape Deck", fourCC("1394"), kTLMediaType_Muxed,
                        false, {}, true},
          options.speed)
    , _options(std::move(options))
    , _picture(std::make_shared<VirtualCamera>(VirtualCamera::Options {.uniqueID = _options.uniqueID + ".picture",
          .width = _options.width,
          .height = _options.height,
          .frameRate = _options.frameRate}))
    , _sound(std::make_shared<VirtualMicrophone>(
          VirtualMicrophone::Options {.uniqueID = _options.uniqueID + ".sound", .sampleRate = _options.sampleRate}))
{
}

std::shared_ptr<VirtualTapeDevice> VirtualTapeDevice::install(Options options)
{
    auto tape = std::make_shared<VirtualTapeDevice>(std::move(options));
    tape->plug();
    return tape;
}

std::vector<TLFormatDescriptionRef> VirtualTapeDevice::formats() const { return {currentFormat()}; }

TLFormatDescriptionRef VirtualTapeDevice::currentFormat() const
{
    static const auto format = [] {
        TLFormatDescription description;
        description.mediaType = kTLMediaType_Muxed;
        description.mediaSubType = fourCC("dvc ");
        return std::make_shared<const TLFormatDescription>(std::move(description));
    }();
    return format;
}

std::pair<std::uint8_t, std::uint8_t> VirtualTapeDevice::transport() const
{
    std::lock_guard lock(_lock);
    return {_mode, _state};
}

// The reply repeats the command's second byte and replaces the first with the outcome. Fewer than
// four bytes is an error and leaves `response` untouched; an unknown command returns noErr with a
// rejected reply. Bytes after the fourth are ignored.
Errstat VirtualTapeDevice::processAVCCommand(std::span<const std::uint8_t> command, std::vector<std::uint8_t>& response)
{
    constexpr std::uint8_t control = 0x00, status = 0x01, accepted = 0x09, stable = 0x0C, rejected = 0x0A;
    constexpr std::uint8_t play = 0xC3, wind = 0xC4, transportState = 0xD0;
    if (command.size() < 4)
        return kDeviceIllegalOperationError;
    std::lock_guard lock(_lock);
    auto opcode = command[2], operand = command[3];
    // On a new deck, 01 20 D0 7F is answered 0C 20 C3 38.
    if (command[0] == status && opcode == transportState) {
        response = {stable, command[1], _mode, _state};
        return noErr;
    }
    if (command[0] == control && (opcode == play || opcode == wind)) {
        _mode = opcode;
        _state = operand;
        response = {accepted, command[1], opcode, operand};
        return noErr;
    }
    response = {rejected, command[1], opcode, operand};
    return noErr;
}

void VirtualTapeDevice::restarted(double mediaTime)
{
    // The overrides are private in the camera and microphone, so the calls go through
    // VirtualDevice, which has this class as a friend.
    static_cast<VirtualDevice&>(*_picture).restarted(mediaTime);
    static_cast<VirtualDevice&>(*_sound).restarted(mediaTime);
}

double VirtualTapeDevice::deliverDue(double mediaTime, HostTime start, const Delivery* deliver)
{
    bool isPlaying;
    {
        std::lock_guard lock(_lock);
        // Only forward play at normal speed gives a picture and sound.
        isPlaying = _mode == 0xC3 && _state == 0x38;
    }
    // With no delivery both parts still move their counters on, so that play resumes at the
    // present time without a backlog.
    const Delivery* playing = isPlaying ? deliver : nullptr;
    // Waking at the earlier of the two times serves both; the part that isn't due yet delivers
    // nothing and answers the same time again.
    return std::min(static_cast<VirtualDevice&>(*_picture).deliverDue(mediaTime, start, playing),
        static_cast<VirtualDevice&>(*_sound).deliverDue(mediaTime, start, playing));
}

void installVirtualDevicesFromEnvironment()
{
    static std::once_flag once;
    // The variable is read at the first call only, and just the exact text "1" counts. The
    // microphone comes first because the camera needs its identifier.
    std::call_once(once, [] {
        const char* wanted = std::getenv("LUMAVEX_VIRTUAL_DEVICES");
        if (!wanted || std::string_view(wanted) != "1")
            return;
        // Kept for the life of the process, as real devices are.
        static auto microphone = VirtualMicrophone::install({});
        static auto camera = VirtualCamera::install({.linkedMicrophone = microphone->description().uniqueID});
        static auto tape = VirtualTapeDevice::install({});
    });
}

} // namespace lumavex
