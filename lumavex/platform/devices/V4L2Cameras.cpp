/*
 * Finds video4linux2 cameras and offers them as capture devices. A watcher thread compares the
 * device folder with the cameras it knows, probes new video nodes, and plugs or unplugs cameras to
 * match. A started camera runs a capture thread of its own, which owns the open node and the
 * mapped buffers and copies each frame into a sample before the buffer goes back to the driver.
 * Changing the mode or rate of a running camera restarts that thread. Camera nodes are reached
 * through a copy of the installed V4L2System, so a capture keeps the calls it began with when
 * others are installed.
 */
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/DeviceRegistry.h>
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/V4L2System.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace lumavex {
namespace {

// Guards the object that installedSystem returns. It is held only to copy or replace that object,
// not while a camera is being used.
std::mutex systemLock;

V4L2System& installedSystem()
{
    static V4L2System system = V4L2System::real();
    return system;
}

// Returns a copy, so that slow device calls run without systemLock and a node is closed by the
// same set of calls that opened it.
V4L2System currentSystem()
{
    std::lock_guard lock(systemLock);
    return installedSystem();
}

/// Retries a call that a signal interrupted, as every caller of these must.
int call(const V4L2System& system, int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = system.ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

/// The pixel formats we take from cameras, with what we call them.
std::optional<PixelFormat> pixelFormatOf(std::uint32_t fourcc)
{
    switch (fourcc) {
    case V4L2_PIX_FMT_YUYV:
        return kPXPixelFormatType_422YpCbCr8_yuvs;
    case V4L2_PIX_FMT_UYVY:
        return kPXPixelFormatType_422YpCbCr8;
    // Both kinds of JPEG get the same code, so two modes of equal size may look alike from
    // outside; setFormat then takes the first.
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
        return fourCC("jpeg");
    default:
        return std::nullopt;
    }
}

// One pixel format at one size. The rates are in frames per second, ascending and not empty, as
// frameRatesOf returns them; other code takes rates.back() as the fastest.
struct CameraMode {
    std::uint32_t fourcc = 0;
    int width = 0, height = 0;
    std::vector<double> rates;
};

/// The switches between automatic and manual adjustment, by the class of feature that they adjust.
struct FeatureSwitch {
    Tetrakind featureClass;
    std::uint32_t control;
};
constexpr FeatureSwitch featureSwitches[] = {
    {fourCC("fcus"), V4L2_CID_FOCUS_AUTO},
    {fourCC("whbu"), V4L2_CID_AUTO_WHITE_BALANCE},
    {fourCC("xpsr"), V4L2_CID_EXPOSURE_AUTO},
};

/// What a camera can do besides delivering, found when it is probed.
struct CameraControls {
    std::vector<FeatureSwitch> features;
    /// A privacy switch, which the user closes to keep the camera from seeing.
    bool hasPrivacy = false;
    bool isPrivate = false;
};

// The kernel fails the query for a control the camera doesn't have. One that exists but is flagged
// as disabled counts as missing too.
bool hasControl(const V4L2System& system, int fd, std::uint32_t control)
{
    v4l2_queryctrl query {};
    query.id = control;
    return call(system, fd, VIDIOC_QUERYCTRL, &query) == 0 && !(query.flags & V4L2_CTRL_FLAG_DISABLED);
}

std::optional<std::int32_t> controlValue(const V4L2System& system, int fd, std::uint32_t control)
{
    v4l2_control value {};
    value.id = control;
    if (call(system, fd, VIDIOC_G_CTRL, &value) < 0)
        return std::nullopt;
    return value.value;
}

bool setControl(const V4L2System& system, int fd, std::uint32_t control, std::int32_t to)
{
    v4l2_control value {};
    value.id = control;
    value.value = to;
    return call(system, fd, VIDIOC_S_CTRL, &value) == 0;
}

CameraControls controlsOf(const V4L2System& system, int fd)
{
    CameraControls controls;
    for (auto& feature : featureSwitches)
        if (hasControl(system, fd, feature.control))
            controls.features.push_back(feature);
    controls.hasPrivacy = hasControl(system, fd, V4L2_CID_PRIVACY);
    // The switch is read only if there is one, and a failed read counts as not private.
    controls.isPrivate = controls.hasPrivacy && controlValue(system, fd, V4L2_CID_PRIVACY).value_or(0) != 0;
    return controls;
}

// The kernel's text fields have a fixed size. Bounding the search by that size keeps the read
// inside the array even when no terminating zero is found.
std::string textOf(const std::uint8_t* bytes, std::size_t size)
{
    auto* characters = reinterpret_cast<const char*>(bytes);
    return std::string(characters, strnlen(characters, size));
}

/// A camera of the kernel's video4linux2 interface, opened only while it delivers.
class V4L2Camera final : public DeviceSource {
public:
    V4L2Camera(std::string path, std::string uniqueID, std::string name, std::vector<CameraMode> modes,
        const CameraControls& controls)
        : _path(std::move(path))
        , _uniqueID(std::move(uniqueID))
        , _name(std::move(name))
        , _modes(std::move(modes))
        , _features(controls.features)
        , _hasPrivacy(controls.hasPrivacy)
        , _isPrivate(controls.isPrivate)
    {
        // Starts with the first mode at its fastest rate: with rates {15, 30} that is 30. This
        // needs at least one mode, which probe ensures by making no camera without one.
        _rate = _modes.front().rates.back();
    }
    // The capture thread uses this object, so it has to end before the members go.
    ~V4L2Camera() override { stop(); }

    [[nodiscard]] const std::string& path() const { return _path; }

    Description description() const override
    {
        // The transport is read out of the unique ID, which contains the bus address: an ID
        // beginning "v4l2:usb-" gives "usb ", and one without "usb" anywhere gives "bltn".
        return {_uniqueID, _name, _name, _uniqueID.find("usb") != std::string::npos ? fourCC("usb ") : fourCC("bltn"),
            kTLMediaType_Video};
    }

    std::vector<TLFormatDescriptionRef> formats() const override
    {
        std::vector<TLFormatDescriptionRef> formats;
        formats.reserve(_modes.size());
        for (auto& mode : _modes)
            formats.push_back(formatOf(mode));
        return formats;
    }

    TLFormatDescriptionRef currentFormat() const override
    {
        std::lock_guard lock(_lock);
        return formatOf(_modes[_current]);
    }

    // Looks for the mode whose description equals the given one. The present rate is kept if the
    // new mode has it, otherwise the mode's fastest is taken: at 30, a mode with {15, 30, 60}
    // stays at 30, while one with {5, 10} goes to 10.
    Errstat setFormat(const TLFormatDescriptionRef& format) override
    {
        if (!format)
            return kDeviceIllegalOperationError;
        for (std::size_t index = 0; index < _modes.size(); ++index)
            if (*formatOf(_modes[index]) == *format) {
                double rate = _modes[index].rates.back();
                {
                    // Released again before choose, which takes the same lock itself.
                    std::lock_guard lock(_lock);
                    if (std::ranges::count(_modes[index].rates, _rate))
                        rate = _rate;
                }
                if (auto status = choose(index, rate))
                    return status;
                // Announced without _lock held, so a listener can ask for the new format straight
                // away.
                announceChange();
                return noErr;
            }
        return kDeviceIllegalOperationError;
    }

    std::vector<double> frameRates() const override
    {
        std::lock_guard lock(_lock);
        return _modes[_current].rates;
    }
    double frameRate() const override
    {
        std::lock_guard lock(_lock);
        return _rate;
    }
    Errstat setFrameRate(double rate) override
    {
        std::size_t current;
        {
            std::lock_guard lock(_lock);
            // The rate must equal a listed one exactly. If the camera lists 30000/1001, a request
            // for 29.97 is refused, so callers should pass back a value from frameRates.
            if (!std::ranges::count(_modes[_current].rates, rate))
                return kDeviceIllegalOperationError;
            current = _current;
        }
        return choose(current, rate);
    }

    Errstat start(Delivery deliver) override
    {
        std::lock_guard lock(_lock);
        return startLocked(std::move(deliver));
    }

    // Must be called without _lock, because the helper is handed the mutex along with the thread.
    void stop() override { stopCaptureThread(_lock, _thread); }

    std::vector<Tetrakind> featureControls() const override
    {
        std::vector<Tetrakind> classes;
        for (auto& feature : _features)
            classes.push_back(feature.featureClass);
        return classes;
    }

    Errstat automaticFeature(Tetrakind featureClass, bool& automatic) const override
    {
        auto control = switchOf(featureClass);
        if (!control)
            return kDeviceUnknownPropertyError;
        return withNode([&](const V4L2System& system, int fd) {
            auto value = controlValue(system, fd, *control);
            if (!value)
                return kDeviceIllegalOperationError;
            // Exposure is a menu, not a switch: its automatic entry is 0 and its manual entry is
            // 1. Testing for nonzero, as for focus and white balance, would give the opposite
            // answer.
            automatic = *control == V4L2_CID_EXPOSURE_AUTO ? *value != V4L2_EXPOSURE_MANUAL : *value != 0;
            return noErr;
        });
    }

    Errstat setAutomaticFeature(Tetrakind featureClass, bool automatic) override
    {
        auto control = switchOf(featureClass);
        if (!control)
            return kDeviceUnknownPropertyError;
        return withNode([&](const V4L2System& system, int fd) {
            bool done;
            if (*control != V4L2_CID_EXPOSURE_AUTO)
                done = setControl(system, fd, *control, automatic ? 1 : 0);
            else if (!automatic)
                done = setControl(system, fd, *control, V4L2_EXPOSURE_MANUAL);
            else
                // Many cameras choose only the exposure time themselves, not the aperture.
                done = setControl(system, fd, *control, V4L2_EXPOSURE_AUTO)
                    || setControl(system, fd, *control, V4L2_EXPOSURE_APERTURE_PRIORITY);
            return done ? noErr : kDeviceIllegalOperationError;
        });
    }

    std::optional<bool> isSuspended() const override
    {
        // No value means that the camera has no privacy switch, which differs from having one that
        // is open.
        if (!_hasPrivacy)
            return std::nullopt;
        std::lock_guard lock(_lock);
        return _isPrivate;
    }

    /// Reads the privacy switch again, which the kernel can't be asked to watch without keeping the
    /// camera open.
    void refreshSuspension()
    {
        if (!_hasPrivacy)
            return;
        std::optional<std::int32_t> value;
        // A node that can't be opened leaves the value unknown, and the suspension as it was.
        (void)withNode([&](const V4L2System& system, int fd) {
            value = controlValue(system, fd, V4L2_CID_PRIVACY);
            return noErr;
        });
        if (!value)
            return;
        {
            std::lock_guard lock(_lock);
            // Exchange stores the new state and returns the old, so an unchanged switch ends here
            // and listeners hear only of real changes.
            if (std::exchange(_isPrivate, *value != 0) == (*value != 0))
                return;
        }
        // Called after _lock is released, since a listener that asks isSuspended would otherwise
        // wait for a lock its own thread holds.
        announceSuspension();
    }

private:
    [[nodiscard]] std::optional<std::uint32_t> switchOf(Tetrakind featureClass) const
    {
        for (auto& feature : _features)
            if (feature.featureClass == featureClass)
                return feature.control;
        return std::nullopt;
    }

    /// Controls can be used on a node of their own while another delivers.
    Errstat withNode(const std::function<Errstat(const V4L2System&, int)>& use) const
    {
        auto system = currentSystem();
        int fd = system.open(_path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return kDeviceNotRunningError;
        auto status = use(system, fd);
        system.close(fd);
        return status;
    }

    /// Takes a mode and a rate. The kernel fixes both when streaming starts, so a camera that is
    /// delivering starts again with them, and goes back to what it had when it can't.
    Errstat choose(std::size_t mode, double rate)
    {
        // Taken before _lock, and kept across the stop and the restart, during which _lock is let
        // go. Keep this order wherever both are needed.
        std::lock_guard changing(_choosing);
        std::size_t previousMode;
        double previousRate;
        bool isRunning;
        {
            std::lock_guard lock(_lock);
            // Delivery can't wait for its own end: from there, the mode stays as it is.
            if (_thread.joinable() && _thread.get_id() == std::this_thread::get_id())
                return kDeviceIllegalOperationError;
            // The new choice is stored even when the camera is idle, and the next start picks it
            // up. The old pair is kept for going back.
            previousMode = std::exchange(_current, mode);
            previousRate = std::exchange(_rate, rate);
            // A capture that ended by itself, for example after unplugging, leaves a joinable
            // thread and so still counts as running.
            isRunning = _thread.joinable();
        }
        if (!isRunning || (mode == previousMode && rate == previousRate))
            return noErr;
        // Has to come before _lock is taken again, because stop works with that lock itself.
        stop();
        std::lock_guard lock(_lock);
        auto status = startLocked(_deliver);
        if (status) {
            _current = previousMode;
            _rate = previousRate;
            // The caller hears why the new mode failed; if the old one won't start again either, the camera stays
            // stopped.
            (void)startLocked(_deliver);
        }
        return status;
    }

    // Opens the node, sets it up for streaming and hands it to a new capture thread. The caller
    // holds _lock. On failure everything acquired so far is released and no thread exists, so
    // choose can call it again with the old mode.
    Errstat startLocked(Delivery deliver)
    {
        if (_thread.joinable())
            return kDeviceIllegalOperationError;
        // Kept so that choose can restart the capture with the same receiver; the thread gets its
        // own copy and needn't lock to use it.
        _deliver = deliver;
        auto system = currentSystem();
        int fd = system.open(_path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno == EBUSY ? kDevicePermissionsError : kDeviceNotRunningError;
        auto mode = _modes[_current];
        v4l2_format format {};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = std::uint32_t(mode.width);
        format.fmt.pix.height = std::uint32_t(mode.height);
        format.fmt.pix.pixelformat = mode.fourcc;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        v4l2_streamparm parameters {};
        parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The kernel wants the time per frame as a fraction, so the rate is scaled by 1000 to keep
        // three decimals: 30 becomes 1000/30000 s and 29.97 becomes 1000/29970 s.
        parameters.parm.capture.timeperframe = {1000, std::uint32_t(std::lround(_rate * 1000))};
        v4l2_requestbuffers request {};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        std::vector<std::span<std::uint8_t>> buffers;
        // Undoes a partial setup: buffers holds just the mappings made so far. It serves only
        // until the thread starts, after which capture releases the same things.
        auto fail = [&](Errstat status) {
            for (auto& buffer : buffers)
                system.munmap(buffer.data(), buffer.size());
            system.close(fd);
            return status;
        };
        // The format comes first, since the size of the buffers depends on it. The driver may
        // grant another number of buffers than the 4 asked for and writes it to request.count.
        // With fewer than 2 it would have nothing to fill while a frame is being copied.
        if (call(system, fd, VIDIOC_S_FMT, &format) < 0 || call(system, fd, VIDIOC_REQBUFS, &request) < 0
            || request.count < 2)
            return fail(kDeviceNotRunningError);
        // Not every camera lets its rate be chosen.
        (void)call(system, fd, VIDIOC_S_PARM, &parameters);
        for (std::uint32_t index = 0; index < request.count; ++index) {
            v4l2_buffer buffer {};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = index;
            if (call(system, fd, VIDIOC_QUERYBUF, &buffer) < 0)
                return fail(kDeviceNotRunningError);
            void* address = system.mmap(buffer.length, fd, buffer.m.offset);
            if (address == MAP_FAILED || !address)
                return fail(kDeviceNotRunningError);
            buffers.emplace_back(static_cast<std::uint8_t*>(address), buffer.length);
            // Each buffer is queued before streaming starts, so the driver has somewhere to put
            // the first frames.
            if (call(system, fd, VIDIOC_QBUF, &buffer) < 0)
                return fail(kDeviceNotRunningError);
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (call(system, fd, VIDIOC_STREAMON, &type) < 0)
            return fail(kDeviceNotRunningError);
        // The camera may have settled on another size than asked.
        mode.width = int(format.fmt.pix.width);
        mode.height = int(format.fmt.pix.height);
        // Everything the thread needs is copied into it. From here on it owns the descriptor and
        // the mappings.
        _thread = std::jthread(
            [this, system, fd, buffers, mode, bytesPerLine = format.fmt.pix.bytesperline, deliver = std::move(deliver)](
                std::stop_token stop) { capture(system, fd, buffers, mode, bytesPerLine, deliver, stop); });
        return noErr;
    }

    static TLFormatDescriptionRef formatOf(const CameraMode& mode)
    {
        // The fallback of 0 isn't reached for probed modes, as probe keeps only formats that
        // pixelFormatOf knows.
        return pictureFormat(mode.width, mode.height, pixelFormatOf(mode.fourcc).value_or(0));
    }

    // The body of the capture thread: wait, dequeue, deliver, queue again, until a stop is
    // requested or the device fails. It works only from its arguments and takes no lock, so it
    // can't block a caller that holds _lock while waiting for it to end.
    void capture(const V4L2System& system, int fd, const std::vector<std::span<std::uint8_t>>& buffers,
        const CameraMode& mode, std::uint32_t bytesPerLine, const Delivery& deliver, const std::stop_token& stop)
    {
        ZKThread::setCurrentName("camera");
        auto format = formatOf(mode);
        auto pixelFormat = format->mediaSubType;
        while (!stop.stop_requested()) {
            // The limit of 100 ms bounds how long a stop request goes unnoticed when no frames
            // come.
            int ready = system.poll(fd, 100);
            if (ready < 0 && errno != EINTR)
                break; // Unplugged.
            if (ready <= 0)
                continue;
            v4l2_buffer buffer {};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (call(system, fd, VIDIOC_DQBUF, &buffer) < 0) {
                // The node is non-blocking, so EAGAIN just means that no frame was there after
                // all.
                if (errno == EAGAIN)
                    continue;
                break;
            }
            // The index and the byte count come from the driver, so both are checked against the
            // mapped buffers. A frame flagged as damaged is dropped, but its buffer is still
            // queued again below.
            if (buffer.index < buffers.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR))
                deliverFrame(
                    buffers[buffer.index].first(std::min<std::size_t>(buffer.bytesused, buffers[buffer.index].size())),
                    buffer, format, mode, bytesPerLine, pixelFormat, deliver);
            // Only after deliverFrame has returned, because the driver may overwrite the buffer
            // from now on. Without this step the driver would run out of buffers after a few
            // frames.
            if (call(system, fd, VIDIOC_QBUF, &buffer) < 0)
                break;
        }
        // Streaming ends before the mappings go, so the driver isn't filling buffers that are
        // being released.
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        (void)call(system, fd, VIDIOC_STREAMOFF, &type);
        for (auto& buffer : buffers)
            system.munmap(buffer.data(), buffer.size());
        system.close(fd);
    }

    // Copies one frame out of the driver's buffer into a sample of its own, so the receiver may
    // keep it after the buffer is reused. JPEG stays compressed; the other formats become a pixel
    // buffer.
    static void deliverFrame(std::span<const std::uint8_t> bytes, const v4l2_buffer& buffer,
        const TLFormatDescriptionRef& format, const CameraMode& mode, std::uint32_t bytesPerLine,
        PixelFormat pixelFormat, const Delivery& deliver)
    {
        // Host ticks are counted as nanoseconds here: 500 microseconds add 500,000 ticks.
        HostTime captured = std::uint64_t(buffer.timestamp.tv_sec) * hostTicksPerSecond
            + std::uint64_t(buffer.timestamp.tv_usec) * 1000;
        // Drivers stamp with the monotonic clock, which is ours; some stamp nothing.
        if ((buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) != V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC || !captured)
            captured = currentHostTime();
        // On a scale of 90000, a frame at 30 per second lasts 3000 units.
        auto time = TLTimeConvertScale(hostTimeAsMediaTime(captured), 90000);
        TLSampleBuffer sample;
        if (pixelFormat == fourCC("jpeg")) {
            sample.format = format;
            sample.data = TLBlockBuffer(Data(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
            sample.presentationTime = sample.decodeTime = time;
        } else if (auto pixels = PXPixelBuffer::create(mode.width, mode.height, pixelFormat)) {
            std::size_t row = std::size_t(mode.width) * 2;
            // Drivers may pad their rows, so the distance between rows can exceed the bytes
            // copied. At a width of 640 a row has 1280 bytes, which is also the distance when the
            // driver reports 0.
            std::size_t stride = bytesPerLine ? bytesPerLine : row;
            // A short frame keeps the rows that came.
            for (int y = 0; y < mode.height && std::size_t(y) * stride + row <= bytes.size(); ++y)
                std::memcpy(pixels->baseAddress() + std::size_t(y) * pixels->bytesPerRow(),
                    bytes.data() + std::size_t(y) * stride, row);
            sample = pictureBuffer(std::move(pixels), time, kTLTimeInvalid);
        } else
            return;
        // Keeps the exact capture time, which the 90000 scale rounds. VideoPreviewUnit reads it
        // from here.
        sample.attachments.set(kTLIOSampleBufferAttachmentKey_HostTime, std::uint64_t(captured));
        deliver(sample);
    }

    const std::string _path;
    const std::string _uniqueID;
    const std::string _name;
    const std::vector<CameraMode> _modes;
    const std::vector<FeatureSwitch> _features;
    const bool _hasPrivacy;
    /// Held while the mode or rate changes, so that two changes don't restart the camera at once.
    std::mutex _choosing;
    /// Guards _current, _rate, _deliver, _thread and _isPrivate.
    mutable std::mutex _lock;
    bool _isPrivate;
    // An index into _modes, which never changes after construction, so the index stays valid.
    std::size_t _current = 0;
    double _rate = 30;
    /// Where the running capture delivers, for starting it again in another mode.
    Delivery _deliver;
    std::jthread _thread;
};

// Collects the rates for one pixel format and size, ascending. The kernel lists intervals, so each
// is inverted: 1/30 s gives 30, and 1001/30000 s gives about 29.97.
std::vector<double> frameRatesOf(
    const V4L2System& system, int fd, std::uint32_t pixelFormat, const v4l2_frmsizeenum& size)
{
    std::vector<double> rates;
    for (std::uint32_t index = 0;; ++index) {
        v4l2_frmivalenum interval {};
        interval.index = index;
        interval.pixel_format = pixelFormat;
        interval.width = size.discrete.width;
        interval.height = size.discrete.height;
        // A range of intervals instead of single ones also ends the loop, as does a zero
        // numerator, which can't be a frame time.
        if (call(system, fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) < 0 || interval.type != V4L2_FRMIVAL_TYPE_DISCRETE
            || !interval.discrete.numerator)
            break;
        rates.push_back(double(interval.discrete.denominator) / interval.discrete.numerator);
    }
    std::ranges::sort(rates);
    // Callers take the last element without checking, so the list must not be empty.
    if (rates.empty())
        rates = {30};
    return rates;
}

/// What a device node offers, or nothing when it is no camera we can use.
std::shared_ptr<V4L2Camera> probe(const V4L2System& system, const std::string& path)
{
    int fd = system.open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    v4l2_capability capability {};
    std::vector<CameraMode> modes;
    std::string name, uniqueID;
    CameraControls controls;
    if (call(system, fd, VIDIOC_QUERYCAP, &capability) == 0) {
        auto capabilities
            = capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps : capability.capabilities;
        // Streaming is required as well, because startLocked works with mapped buffers only.
        if (capabilities & V4L2_CAP_VIDEO_CAPTURE && capabilities & V4L2_CAP_STREAMING) {
            name = textOf(capability.card, sizeof capability.card);
            // The bus address stays the same while the camera stays in the same port.
            uniqueID = "v4l2:" + textOf(capability.bus_info, sizeof capability.bus_info) + ":" + name;
            for (std::uint32_t index = 0;; ++index) {
                v4l2_fmtdesc description {};
                description.index = index;
                description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
                if (call(system, fd, VIDIOC_ENUM_FMT, &description) < 0)
                    break;
                if (!pixelFormatOf(description.pixelformat))
                    continue;
                for (std::uint32_t sizeIndex = 0;; ++sizeIndex) {
                    v4l2_frmsizeenum size {};
                    size.index = sizeIndex;
                    size.pixel_format = description.pixelformat;
                    // Sizes given as a range end the loop too, so a format described only that way
                    // adds no modes.
                    if (call(system, fd, VIDIOC_ENUM_FRAMESIZES, &size) < 0 || size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                        break;
                    modes.push_back({description.pixelformat, int(size.discrete.width), int(size.discrete.height),
                        frameRatesOf(system, fd, description.pixelformat, size)});
                }
            }
            controls = controlsOf(system, fd);
        }
    }
    system.close(fd);
    // This also covers nodes that failed the checks above, and it upholds the constructor's need
    // for a first mode.
    if (modes.empty())
        return nullptr;
    return std::make_shared<V4L2Camera>(path, uniqueID, name, std::move(modes), controls);
}

/// Follows the device folder: cameras come as video nodes appear and go as they vanish.
class V4L2Watcher {
public:
    static V4L2Watcher& shared()
    {
        static V4L2Watcher watcher;
        return watcher;
    }

    void start()
    {
        std::lock_guard lock(_startLock);
        // Assigning an empty jthread asks the old thread to stop and waits for it, so two watcher
        // threads don't run at once. The wait can last a poll round of 200 ms, plus any work in
        // progress.
        _thread = {};
        // Runs on the caller's thread, so the cameras present now are plugged in before start
        // returns.
        rescan();
        auto directory = currentSystem().deviceDirectory;
        int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Without notifications the cameras just found remain, but no thread follows later changes
        // or the privacy switches.
        if (inotify < 0)
            return;
        if (inotify_add_watch(
                inotify, directory.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM)
            < 0) {
            ::close(inotify);
            return;
        }
        _thread = std::jthread([this, inotify](std::stop_token stop) {
            ZKThread::setCurrentName("camera watcher");
            // 1000 / 200 makes 5 rounds, so the switches are read about once a second while the
            // folder is quiet.
            constexpr int wait = 200, privacyChecks = 1000 / wait;
            for (int round = 1; !stop.stop_requested(); ++round) {
                pollfd watched {inotify, POLLIN, 0};
                if (::poll(&watched, 1, wait) > 0) {
                    char events[4096];
                    // Events are only drained, not interpreted, since rescan compares the whole
                    // folder anyway. The descriptor is non-blocking, so the loop ends when nothing
                    // is left.
                    while (::read(inotify, events, sizeof events) > 0) { }
                    rescan();
                }
                if (round % privacyChecks == 0)
                    refreshSuspensions();
            }
            ::close(inotify);
        });
    }

    // Brings the list in line with the folder. Nodes that probe refused aren't remembered and are
    // tried again on each scan, so one whose permissions are set after it appears is picked up at
    // the attribute event.
    void rescan()
    {
        auto system = currentSystem();
        std::vector<std::string> paths;
        std::error_code error;
        // With an error code the iterator doesn't throw: a folder that can't be opened reads as
        // empty, and all known cameras then count as gone.
        for (auto& entry : std::filesystem::directory_iterator(system.deviceDirectory, error))
            if (entry.path().filename().string().starts_with("video"))
                paths.push_back(entry.path().string());
        // Folder order is arbitrary; sorting makes the order in which cameras are added
        // repeatable.
        std::ranges::sort(paths);
        std::vector<std::shared_ptr<V4L2Camera>> gone, added;
        {
            std::lock_guard lock(_lock);
            std::erase_if(_cameras, [&](const std::shared_ptr<V4L2Camera>& camera) {
                if (std::ranges::count(paths, camera->path()))
                    return false;
                gone.push_back(camera);
                return true;
            });
            for (auto& path : paths)
                if (std::ranges::none_of(_cameras, [&](auto& camera) { return camera->path() == path; }))
                    if (auto camera = probe(system, path)) {
                        _cameras.push_back(camera);
                        added.push_back(camera);
                    }
        }
        // Stopping and announcing happen after _lock is released, so other threads can use the
        // list meanwhile. Cameras that went are unplugged before new ones are plugged in.
        for (auto& camera : gone) {
            camera->stop();
            unplugDevice(camera);
        }
        for (auto& camera : added)
            plugDevice(camera);
    }

    void refreshSuspensions()
    {
        std::vector<std::shared_ptr<V4L2Camera>> cameras;
        {
            std::lock_guard lock(_lock);
            // Works on a copy, because each refresh opens a node and may call listeners, which
            // shouldn't happen under _lock. The shared pointers keep the cameras alive meanwhile.
            cameras = _cameras;
        }
        for (auto& camera : cameras)
            camera->refreshSuspension();
    }

    void forgetAll()
    {
        std::vector<std::shared_ptr<V4L2Camera>> cameras;
        {
            std::lock_guard lock(_lock);
            // Empties the list in one step, so the next rescan knows no camera and probes every
            // node afresh.
            cameras = std::exchange(_cameras, {});
        }
        for (auto& camera : cameras) {
            camera->stop();
            unplugDevice(camera);
        }
    }

private:
    std::mutex _startLock;
    std::mutex _lock;
    std::vector<std::shared_ptr<V4L2Camera>> _cameras;
    // Declared last and so destroyed first: the thread is stopped and joined while the locks and
    // the list it uses still exist.
    std::jthread _thread;
};

} // namespace

V4L2System V4L2System::real()
{
    V4L2System system;
    system.open = [](const std::string& path, int flags) { return ::open(path.c_str(), flags); };
    system.close = [](int fd) { return ::close(fd); };
    system.ioctl = [](int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); };
    system.mmap = [](std::size_t length, int fd, std::int64_t offset) {
        // The mapping is shared, since the driver writes the frames into this same memory.
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    };
    system.munmap = [](void* address, std::size_t length) { return ::munmap(address, length); };
    system.poll = [](int fd, int milliseconds) {
        pollfd watched {fd, POLLIN, 0};
        int ready = ::poll(&watched, 1, milliseconds);
        // poll counts a vanished device as ready. It is turned into a failure here, with errno set
        // because the call itself succeeded and a leftover EINTR would keep capture looping.
        if (ready > 0 && watched.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            errno = ENODEV;
            return -1;
        }
        return ready;
    };
    return system;
}

void setV4L2System(V4L2System system)
{
    {
        // The lock ends with this block, because the rescan in start calls currentSystem, which
        // takes it again.
        std::lock_guard lock(systemLock);
        installedSystem() = std::move(system);
    }
    // Cameras found through the old calls go first; otherwise a node with the same path would
    // count as known and not be probed with the new ones.
    V4L2Watcher::shared().forgetAll();
    V4L2Watcher::shared().start();
}

void startV4L2Cameras() { V4L2Watcher::shared().start(); }

} // namespace lumavex
