#pragma once

#include <utility>

namespace lumavex {

/// Owns a descriptor and closes it. A negative number means none.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor)
        : _descriptor(descriptor)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : _descriptor(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~FileDescriptor() { reset(); }

    [[nodiscard]] int get() const { return _descriptor; }
    explicit operator bool() const { return _descriptor >= 0; }
    /// Another descriptor of the same open file, which child processes don't inherit.
    [[nodiscard]] FileDescriptor duplicate() const;
    [[nodiscard]] int release() { return std::exchange(_descriptor, -1); }
    void reset(int descriptor = -1);

private:
    int _descriptor = -1;
};

} // namespace lumavex
