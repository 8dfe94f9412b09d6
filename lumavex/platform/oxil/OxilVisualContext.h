#pragma once

#include <lumavex/platform/media/PXImageBuffer.h>
#include <lumavex/platform/media/TLTime.h>

namespace lumavex {

/// Where a producer leaves its images, each under the time at which it is due, for one taker who is
/// told of them. Any thread may use it, though only one at a time may produce.
class OxilVisualContext final : public ZKObject {
public:
    enum Flags : std::uint32_t {
        /// For the immediate callback: the images announced so far are void.
        Flushed = 1,
        /// For the sequential callback: the image is to be shown now, whatever its time.
        ShowAtOnce = 2,
    };

    struct Image {
        PXImageBufferRef buffer;
        /// Whatever the producer wants to travel with the image.
        Dictionary baggage;
    };

    /// Both are called on the producer's thread, and may be unset.
    struct Callbacks {
        std::function<void(std::uint32_t flags)> immediate;
        std::function<void(TLTime time, std::uint32_t flags)> sequential;
    };

    /// Also drops the images that are waiting, as the new taker never heard of them.
    void setImageAvailableCallbacks(Callbacks callbacks);
    /// Takes out the image that was left for exactly that time.
    [[nodiscard]] std::optional<Image> copyImageForTime(TLTime time);

    /// Without a taker the image is dropped.
    void enqueueImage(Image image, TLTime time, std::uint32_t flags = 0);
    void flush();

private:
    std::mutex _mutex;
    Callbacks _callbacks;
    std::map<TLTime, Image> _images;
};

} // namespace lumavex
