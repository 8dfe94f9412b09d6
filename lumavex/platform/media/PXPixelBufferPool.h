#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>

namespace lumavex {

/// Hands out pixel buffers and takes their memory back when they go, so that a stream of frames
/// allocates only as many as are alive at once. Any thread may use it; buffers may outlive it.
class PXPixelBufferPool {
public:
    enum class Memory { Private, Shared };

    explicit PXPixelBufferPool(Memory memory = Memory::Private, std::size_t mostBuffers = SIZE_MAX);

    /// With whatever pixels it last held. Null when `mostBuffers` are alive, or none can be made.
    [[nodiscard]] PXPixelBufferRef createPixelBuffer(int width, int height, PixelFormat format);

private:
    struct Block;
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace lumavex
