#include <lumavex/platform/devices/DeviceSource.h>
#include <lumavex/platform/devices/MediaGraph.h>
#include <lumavex/platform/devices/V4L2System.h>
#include <tests/support/Frames.h>
#include <tests/support/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <linux/videodev2.h>
#include <thread>

namespace lumavex::test {
namespace {

/// A camera at the level of its system calls: one node, YUYV at two sizes and two rates, and frames
/// that show their number as a bar code.
class FakeCamera {
public:
    static constexpr int descriptor = 77;

    explicit FakeCamera(std::string directory)
        : _directory(std::move(directory))
    {
    }

    V4L2System system()
    {
        V4L2System system;
        system.deviceDirectory = _directory;
        system.open = [this](const std::string& path, int) {
            if (path != _directory + "/video0" || !std::filesystem::exists(path)) {
                errno = ENOENT;
                return -1;
            }
            return descriptor;
        };
        system.close = [](int) { return 0; };
        system.ioctl = [this](int, unsigned long request, void* argument) { return control(request, argument); };
        system.mmap = [this](std::size_t length, int, std::int64_t offset) -> void* {
            std::lock_guard lock(_lock);
            auto index = std::size_t(offset) / length;
            return index < _buffers.size() ? _buffers[index].data() : nullptr;
        };
        system.munmap = [](void*, std::size_t) { return 0; };
        system.poll = [this](int, int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard lock(_lock);
            return _queued.empty() ? 0 : 1;
        };
        return system;
    }

    std::vector<unsigned long> requests()
    {
        std::lock_guard lock(_lock);
        return _requests;
    }

private:
    int control(unsigned long request, void* argument)
    {
        std::lock_guard lock(_lock);
        _requests.push_back(request);
        switch (request) {
        case VIDIOC_QUERYCAP: {
            auto& capability = *static_cast<v4l2_capability*>(argument);
            std::strcpy(reinterpret_cast<char*>(capability.card), "Fake Camera");
            std::strcpy(reinterpret_cast<char*>(capability.bus_info), "usb-0000:00:14.0-1");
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
            interval.discrete = {1, interval.index ? 15u : 30u};
            return 0;
        }
        case VIDIOC_S_FMT: {
            auto& format = *static_cast<v4l2_format*>(argument);
            _width = int(format.fmt.pix.width);
            _height = int(format.fmt.pix.height);
            format.fmt.pix.bytesperline = std::uint32_t(_width * 2);
            return 0;
        }
        case VIDIOC_S_PARM:
        case VIDIOC_STREAMON:
        case VIDIOC_STREAMOFF:
            return 0;
        case VIDIOC_REQBUFS: {
            auto& buffers = *static_cast<v4l2_requestbuffers*>(argument);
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
            auto frame = barCodeFrame(_frame++, kPXPixelFormatType_422YpCbCr8_yuvs, _width, _height);
            for (int y = 0; y < _height; ++y)
                std::memcpy(_buffers[buffer.index].data() + std::size_t(y) * _width * 2,
                    frame->baseAddress() + std::size_t(y) * frame->bytesPerRow(), std::size_t(_width) * 2);
            buffer.bytesused = std::uint32_t(_buffers[buffer.index].size());
            timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            buffer.timestamp = {now.tv_sec, now.tv_nsec / 1000};
            buffer.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
            return 0;
        }
        default:
            return fail(ENOTTY);
        }
    }

    static int fail(int number)
    {
        errno = number;
        return -1;
    }

    const std::string _directory;
    std::mutex _lock;
    std::vector<unsigned long> _requests;
    std::vector<std::vector<std::uint8_t>> _buffers;
    std::deque<std::uint32_t> _queued;
    int _width = 0, _height = 0;
    int _frame = 0;
};

std::optional<DeviceObjectID> cameraNamed(const std::string& uniqueID)
{
    Value devices;
    (void)DeviceLayer::video().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices);
    for (auto& device : devices.arrayValue()) {
        Value identifier;
        auto object = DeviceObjectID(device.unsignedValue());
        if (DeviceLayer::video().getProperty(object, {fourCC("uid ")}, identifier) == noErr
            && identifier.stringValue() == uniqueID)
            return object;
    }
    return std::nullopt;
}

bool waitFor(const std::function<bool()>& condition)
{
    for (int attempt = 0; attempt < 300 && !condition(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

constexpr std::string_view uniqueID = "v4l2:usb-0000:00:14.0-1:Fake Camera";

/// A device folder with the fake camera's node in it, watched in place of the real one.
struct V4L2 : ::testing::Test {
    void SetUp() override
    {
        std::ofstream(directory.path() / "video0").put('\n');
        setDeviceBackends({.v4l2 = true, .pulse = false});
        setV4L2System(camera.system());
    }
    void TearDown() override { setV4L2System(V4L2System::real()); }

    TemporaryDirectory directory;
    FakeCamera camera {directory.path()};
};

TEST_F(V4L2, ACameraIsListedWithItsFormatsAndComesAndGoesWithItsNode)
{
    auto object = cameraNamed(std::string(uniqueID));
    ASSERT_TRUE(object);
    Value streams, formats, rates, transport;
    ASSERT_EQ(DeviceLayer::video().getProperty(*object, {fourCC("stm#"), kDeviceScopeInput}, streams), noErr);
    auto stream = DeviceObjectID(streams.arrayValue().at(0).unsignedValue());
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("pfta")}, formats), noErr);
    ASSERT_EQ(formats.arrayValue().size(), 2u);
    auto second = formats.arrayValue()[1].object<GraphFormat>()->format;
    EXPECT_EQ(second->mediaSubType, kPXPixelFormatType_422YpCbCr8_yuvs);
    EXPECT_EQ(second->video.width, 640);
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("nfr#")}, rates), noErr);
    EXPECT_EQ(rates.as<std::vector<double>>(), (std::vector<double> {15, 30}));
    ASSERT_EQ(DeviceLayer::video().getProperty(*object, {fourCC("tran")}, transport), noErr);
    EXPECT_EQ(Tetrakind(transport.unsignedValue()), fourCC("usb "));

    std::filesystem::remove(directory.path() / "video0");
    EXPECT_TRUE(waitFor([] { return !cameraNamed(std::string(uniqueID)); }));
    std::ofstream(directory.path() / "video0").put('\n');
    EXPECT_TRUE(waitFor([] { return bool(cameraNamed(std::string(uniqueID))); }));
}

TEST_F(V4L2, CapturedFramesArriveInOrderAndStreamingEndsCleanly)
{
    auto object = cameraNamed(std::string(uniqueID));
    ASSERT_TRUE(object);

    auto unit = DeviceLayer::video().makeInputUnit(*object);
    ASSERT_TRUE(unit);
    std::mutex lock;
    std::vector<int> codes;
    ASSERT_EQ(unit->setProperty({graph::RenderNotification},
                  Value(std::make_shared<GraphRenderNotification>([&](const TLSampleBuffer& buffer) {
                      auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(buffer.imageBuffer);
                      std::lock_guard guard(lock);
                      codes.push_back(pixels ? readBarCode(*pixels) : -1);
                  }))),
        noErr);
    auto graph = MediaGraph::create();
    GraphNode node;
    ASSERT_EQ(graph->createNodeWithUnit(graph::InputUnit, 0, unit, node), noErr);
    ASSERT_EQ(graph->start(), noErr);
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard guard(lock);
        return codes.size() >= 10;
    }));
    graph->stop();
    std::lock_guard guard(lock);
    for (std::size_t index = 0; index < codes.size(); ++index)
        EXPECT_EQ(codes[index], int(index));
    auto requests = camera.requests();
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMON), 1);
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMOFF), 1);
}

TEST_F(V4L2, AFormatChosenWhileTheCameraDeliversReachesTheNextFrames)
{
    auto object = cameraNamed(std::string(uniqueID));
    ASSERT_TRUE(object);
    Value streams, formats;
    ASSERT_EQ(DeviceLayer::video().getProperty(*object, {fourCC("stm#"), kDeviceScopeInput}, streams), noErr);
    auto stream = DeviceObjectID(streams.arrayValue().at(0).unsignedValue());
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("pfta")}, formats), noErr);
    auto unit = DeviceLayer::video().makeInputUnit(*object);
    std::mutex lock;
    std::vector<int> widths;
    ASSERT_EQ(unit->setProperty({graph::RenderNotification},
                  Value(std::make_shared<GraphRenderNotification>([&](const TLSampleBuffer& buffer) {
                      std::lock_guard guard(lock);
                      widths.push_back(buffer.imageBuffer ? buffer.imageBuffer->width() : 0);
                  }))),
        noErr);
    auto graph = MediaGraph::create();
    GraphNode node;
    ASSERT_EQ(graph->createNodeWithUnit(graph::InputUnit, 0, unit, node), noErr);
    ASSERT_EQ(graph->start(), noErr);
    auto seen = [&](int width) {
        return waitFor([&] {
            std::lock_guard guard(lock);
            return !widths.empty() && widths.back() == width;
        });
    };
    EXPECT_TRUE(seen(320));
    ASSERT_EQ(DeviceLayer::video().setProperty(stream, {fourCC("pft ")}, formats.arrayValue()[1]), noErr);
    EXPECT_TRUE(seen(640));
    ASSERT_EQ(DeviceLayer::video().setProperty(stream, {fourCC("nfrt")}, Value(15.0)), noErr);
    EXPECT_TRUE(seen(640));
    graph->stop();
    auto requests = camera.requests();
    // Each change of mode took the stream down and up again, in the new mode.
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMON), 3);
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMOFF), 3);
    Value current;
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("pft ")}, current), noErr);
    EXPECT_EQ(current.object<GraphFormat>()->format->video.width, 640);
}

TEST_F(V4L2, AStillOpensAnIdleCameraForOnePictureAndLetsItGo)
{
    auto object = cameraNamed(std::string(uniqueID));
    ASSERT_TRUE(object);
    Value streams, formats, image;
    ASSERT_EQ(DeviceLayer::video().getProperty(*object, {fourCC("stm#"), kDeviceScopeInput}, streams), noErr);
    auto stream = DeviceObjectID(streams.arrayValue().at(0).unsignedValue());
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("stft")}, formats), noErr);
    ASSERT_EQ(formats.arrayValue().size(), 1u);
    ASSERT_EQ(DeviceLayer::video().getProperty(stream, {fourCC("stmg")}, image, formats.arrayValue()[0]), noErr);
    auto still = image.object<GraphSampleBuffer>();
    ASSERT_TRUE(still);
    auto pixels = std::dynamic_pointer_cast<PXPixelBuffer>(still->buffer.imageBuffer);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(readBarCode(*pixels), 0);
    auto requests = camera.requests();
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMON), 1);
    EXPECT_EQ(std::ranges::count(requests, VIDIOC_STREAMOFF), 1);
}

} // namespace
} // namespace lumavex::test
