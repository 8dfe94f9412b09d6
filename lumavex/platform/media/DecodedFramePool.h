#pragma once

#include <lumavex/platform/media/FFmpeg.h>

#include <mutex>

namespace lumavex {

/// The memory of one video decoder's pictures, shared by all of its threads. Left to itself, a
/// decoder that works on several frames at once keeps a pool for each thread, and clears every new
/// picture, which it then writes all over anyway. Here a picture that any thread has finished with
/// serves the next one that any thread begins, and new memory comes from the system already zeroed,
/// in large pages where it can. Private to the platform layer.
///
/// `install` points a codec context at the pool, which must outlive the context; the pictures that
/// it gave may outlive both. Any thread may ask for a picture.
class DecodedFramePool {
public:
    DecodedFramePool() = default;
    DecodedFramePool(const DecodedFramePool&) = delete;
    DecodedFramePool& operator=(const DecodedFramePool&) = delete;
    ~DecodedFramePool();

    void install(AVCodecContext& context);

    /// The buffers that the pool has made and holds or has lent, for the pictures' current shape.
    [[nodiscard]] int bufferCount() const;

private:
    /// The layout of one picture's planes in one buffer.
    struct Shape {
        int width = 0, height = 0, format = -1;
        std::size_t size = 0;
        int linesizes[4] = {};
        std::size_t offsets[4] = {};

        [[nodiscard]] bool fits(const AVFrame& frame) const
        {
            return width == frame.width && height == frame.height && format == frame.format;
        }
    };

    static int getBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    [[nodiscard]] static bool isPooled(const AVCodecContext& context, const AVFrame& frame);
    [[nodiscard]] static std::optional<Shape> shapeFor(AVCodecContext& context, const AVFrame& frame);
    [[nodiscard]] static AVBufferRef* allocate(void* pool, std::size_t size);

    /// Guards `_shape`, `_pool` and `_bufferCount`.
    mutable std::mutex _mutex;
    Shape _shape;
    AVBufferPool* _pool = nullptr;
    int _bufferCount = 0;
};

} // namespace lumavex
