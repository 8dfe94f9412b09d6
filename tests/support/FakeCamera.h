#pragma once

#include <lumavex/platform/devices/V4L2System.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumavex::test {

struct FakeCameraOptions {
    /// Where the camera hangs: a USB camera has "usb" in it, a built-in one needn't.
    std::string busInfo = "usb-0000:00:14.0-1";
    bool hasFeatureSwitches = false;
    std::optional<bool> privacy;
};

/// A camera at the level of its system calls: one node, "video0" in `directory`, YUYV at 320 × 240
/// and 640 × 480, at 15 and 30 frames a second, with frames that show their number as a bar code.
/// It may have switches for automatic focus, white balance and exposure, and a privacy switch.
class FakeCamera {
public:
    using Options = FakeCameraOptions;

    explicit FakeCamera(std::string directory, Options options = {});

    [[nodiscard]] V4L2System system();
    /// The unique identifier that the device layer gives it.
    [[nodiscard]] std::string uniqueID() const { return "v4l2:" + _options.busInfo + ":Fake Camera"; }
    [[nodiscard]] std::vector<unsigned long> requests();
    /// The value of a control, as the camera's driver holds it.
    [[nodiscard]] std::int32_t control(std::uint32_t id);
    void setPrivacy(bool isPrivate);

private:
    int handle(unsigned long request, void* argument);

    const std::string _directory;
    const Options _options;
    std::mutex _lock;
    std::vector<unsigned long> _requests;
    std::map<std::uint32_t, std::int32_t> _controls;
    std::vector<std::vector<std::uint8_t>> _buffers;
    std::deque<std::uint32_t> _queued;
    int _width = 0, _height = 0;
    int _frame = 0;
};

} // namespace lumavex::test
