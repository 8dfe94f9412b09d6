/*
 * Answers the system calls of a V4L2 capture client from memory. `system` hands out functions
 * bound to this object, and the ioctls all end in `handle`, which keeps the format, buffers, queue
 * and controls under one lock, as client and test may be on different threads. A client sets the
 * format first, since that sizes the buffers, then requests, maps and queues them. Each buffer it
 * dequeues is filled at that moment with the next numbered frame.
 */
#include <tests/support/FakeCamera.h>
#include <tests/support/Frames.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <linux/videodev2.h>
#include <thread>

namespace lumavex::test {
namespace {

// Every successful open gives this number, and the other calls ignore it, so nothing is ever
// really opened.
constexpr int descriptor = 77;

// Fails as a system call does, with the reason in `errno` and -1 as the result.
int fail(int number)
{
    errno = number;
    return -1;
}

} // namespace

FakeCamera::FakeCamera(std::string directory, Options options)
    : _directory(std::move(directory))
    , _options(std::move(options))
{
    // A control exists if it has an entry in `_controls`; the control requests refuse any other.
    // Exposure starts at aperture priority because `VIDIOC_S_CTRL` refuses the fully automatic
    // mode.
    if (_options.hasFeatureSwitches) {
        _controls[V4L2_CID_FOCUS_AUTO] = 1;
        _controls[V4L2_CID_AUTO_WHITE_BALANCE] = 1;
        _controls[V4L2_CID_EXPOSURE_AUTO] = V4L2_EXPOSURE_APERTURE_PRIORITY;
    }
    // Unset means no privacy switch at all, while false means one that is there and off.
    if (_options.privacy)
        _controls[V4L2_CID_PRIVACY] = *_options.privacy ? 1 : 0;
}

V4L2System FakeCamera::system()
{
    // The functions capture `this`, so the camera must outlive the system it returns.
    V4L2System system;
    system.deviceDirectory = _directory;
    system.open = [this](const std::string& path, int) {
        // The node must exist as a file, though nothing is read from it. A test can make later
        // opens fail by removing it.
        if (path != _directory + "/video0" || !std::filesystem::exists(path)) {
            errno = ENOENT;
            return -1;
        }
        return descriptor;
    };
    system.close = [](int) { return 0; };
    system.ioctl = [this](int, unsigned long request, void* argument) { return handle(request, argument); };
    system.mmap = [this](std::size_t length, int, std::int64_t offset) -> void* {
        std::lock_guard lock(_lock);
        // Undoes the offset that `VIDIOC_QUERYBUF` gave out: at 320 × 240 a buffer has 153600
        // bytes, so offset 307200 is buffer 2. The pointer is good until buffers are requested
        // again.
        auto index = std::size_t(offset) / length;
        return index < _buffers.size() ? _buffers[index].data() : nullptr;
    };
    system.munmap = [](void*, std::size_t) { return 0; };
    system.poll = [this](int, int) {
        // Sleeps before taking the lock, so that other threads can go on meanwhile. The pause also
        // paces the frames, whatever interval was set.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(_lock);
        return _queued.empty() ? 0 : 1;
    };
    return system;
}

std::vector<unsigned long> FakeCamera::requests()
{
    std::lock_guard lock(_lock);
    return _requests;
}

std::int32_t FakeCamera::control(std::uint32_t id)
{
    std::lock_guard lock(_lock);
    return _controls[id];
}

void FakeCamera::setPrivacy(bool isPrivate)
{
    // Also adds the switch if the options left it out.
    std::lock_guard lock(_lock);
    _controls[V4L2_CID_PRIVACY] = isPrivate ? 1 : 0;
}

int FakeCamera::handle(unsigned long request, void* argument)
{
    std::lock_guard lock(_lock);
    // Noted before it is handled, so refused requests are in the list too.
    _requests.push_back(request);
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto& capability = *static_cast<v4l2_capability*>(argument);
        std::strcpy(reinterpret_cast<char*>(capability.card), "Fake Camera");
        std::snprintf(
            reinterpret_cast<char*>(capability.bus_info), sizeof capability.bus_info, "%s", _options.busInfo.c_str());
        capability.capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto& description = *static_cast<v4l2_fmtdesc*>(argument);
        if (description.index > 0)
            return fail(EINVAL);
        description.pixelformat = V4L2_PIX_FMT_YUYV;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto& size = *static_cast<v4l2_frmsizeenum*>(argument);
        if (size.index > 1)
            return fail(EINVAL);
        size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
        size.discrete = size.index ? v4l2_frmsize_discrete {640, 480} : v4l2_frmsize_discrete {320, 240};
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto& interval = *static_cast<v4l2_frmivalenum*>(argument);
        if (interval.index > 1)
            return fail(EINVAL);
        interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
        // Seconds per frame, as a fraction: 1/30 first, then 1/15, for either size.
        interval.discrete = {1, interval.index ? 15u : 30u};
        return 0;
    }
    case VIDIOC_S_FMT: {
        auto& format = *static_cast<v4l2_format*>(argument);
        _width = int(format.fmt.pix.width);
        _height = int(format.fmt.pix.height);
        // YUYV takes two bytes a pixel, so 320 pixels make rows of 640 bytes.
        format.fmt.pix.bytesperline = std::uint32_t(_width * 2);
        return 0;
    }
    // Accepted without effect: frames depend only on queued buffers, not on streaming having been
    // started.
    case VIDIOC_S_PARM:
    case VIDIOC_STREAMON:
    case VIDIOC_STREAMOFF:
        return 0;
    case VIDIOC_REQBUFS: {
        auto& buffers = *static_cast<v4l2_requestbuffers*>(argument);
        // Always three, whatever number was asked for. Indices queued earlier are dropped along
        // with the old buffers.
        buffers.count = 3;
        _queued.clear();
        _buffers.assign(3, std::vector<std::uint8_t>(std::size_t(_width * _height * 2)));
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto& buffer = *static_cast<v4l2_buffer*>(argument);
        buffer.length = std::uint32_t(_buffers.at(buffer.index).size());
        buffer.m.offset = buffer.index * buffer.length;
        return 0;
    }
    case VIDIOC_QBUF:
        _queued.push_back(static_cast<v4l2_buffer*>(argument)->index);
        return 0;
    case VIDIOC_DQBUF: {
        if (_queued.empty())
            return fail(EAGAIN);
        auto& buffer = *static_cast<v4l2_buffer*>(argument);
        buffer.index = _queued.front();
        _queued.pop_front();
        // Numbers count dequeued frames, so none is skipped however slow the client is, and they
        // run on after a restart.
        auto frame = barCodeFrame(_frame++, kPXPixelFormatType_422YpCbCr8_yuvs, _width, _height);
        // Copies row by row, since the frame's rows may be padded while the camera's are packed.
        for (int y = 0; y < _height; ++y)
            std::memcpy(_buffers[buffer.index].data() + std::size_t(y) * _width * 2,
                frame->baseAddress() + std::size_t(y) * frame->bytesPerRow(), std::size_t(_width) * 2);
        buffer.bytesused = std::uint32_t(_buffers[buffer.index].size());
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Nanoseconds become the microseconds of a `timeval`.
        buffer.timestamp = {now.tv_sec, now.tv_nsec / 1000};
        buffer.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
        return 0;
    }
    case VIDIOC_QUERYCTRL: {
        auto& query = *static_cast<v4l2_queryctrl*>(argument);
        return _controls.contains(query.id) ? 0 : fail(EINVAL);
    }
    case VIDIOC_G_CTRL: {
        auto& value = *static_cast<v4l2_control*>(argument);
        auto found = _controls.find(value.id);
        if (found == _controls.end())
            return fail(EINVAL);
        value.value = found->second;
        return 0;
    }
    case VIDIOC_S_CTRL: {
        // Clients can't set the privacy switch; only `setPrivacy` moves it.
        auto& value = *static_cast<v4l2_control*>(argument);
        // Like many cameras, it leaves the aperture to the user.
        if (!_controls.contains(value.id) || value.id == V4L2_CID_PRIVACY
            || (value.id == V4L2_CID_EXPOSURE_AUTO && value.value == V4L2_EXPOSURE_AUTO))
            return fail(EINVAL);
        _controls[value.id] = value.value;
        return 0;
    }
    default:
        // The usual answer of a driver to a request it doesn't know.
        return fail(ENOTTY);
    }
}

} // namespace lumavex::test
