#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lumavex {

/// The system calls through which cameras are reached (video4linux2), so that tests can stand in
/// for a camera. The defaults are the real calls; `deviceDirectory` is watched for cameras that
/// come and go.
struct V4L2System {
    std::string deviceDirectory = "/dev";
    std::function<int(const std::string& path, int flags)> open;
    std::function<int(int fd)> close;
    std::function<int(int fd, unsigned long request, void* argument)> ioctl;
    std::function<void*(std::size_t length, int fd, std::int64_t offset)> mmap;
    std::function<int(void* address, std::size_t length)> munmap;
    /// Waits up to `milliseconds` for a frame; 1 when one is ready, 0 when none, -1 on an error.
    std::function<int(int fd, int milliseconds)> poll;

    [[nodiscard]] static V4L2System real();
};

/// Replaces the calls and looks for cameras again.
void setV4L2System(V4L2System system);

} // namespace lumavex
