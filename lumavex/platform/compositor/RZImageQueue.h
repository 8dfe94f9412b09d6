#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/media/PXImageBuffer.h>
#include <lumavex/platform/media/PixelTransfer.h>

#include <deque>

namespace lumavex {

/// Frames with the host times at which they are due. As a layer's contents it shows each at its time,
/// without the main thread. Any thread may use it, and no callback is made under its lock.
class RZImageQueue final : public ZKObject {
public:
    /// Why the queue let go of an image.
    enum class Fate {
        /// It was on show until another replaced it.
        Shown,
        /// A later one was due before it could be shown.
        Overtaken,
        Flushed,
    };
    struct Image {
        PXImageBufferRef buffer;
        HostTime time = 0;
        /// Whatever the buffer's format says.
        bool isOpaque = false;
        /// The next flush leaves it in the queue.
        bool survivesFlush = false;
        /// Called once, on any thread, for an image that was inserted.
        std::function<void(Fate)> didRelease;
    };

    /// Fires the static probe Vantrel:RZQueue_Drop with the fate as its argument, for tracing tools;
    /// a `didRelease` of its own.
    static void fireDropProbe(Fate fate);

    /// The image that is on show doesn't count against the capacity. `colorQuality` says how its frames are
    /// turned into the screen's pixels: `Best` rounds accurately and interpolates chroma in full, at some cost.
    explicit RZImageQueue(unsigned capacity, PixelTransfer::Quality colorQuality = PixelTransfer::Quality::Fast);
    ~RZImageQueue() override;

    [[nodiscard]] unsigned capacity() const { return _capacity; }
    [[nodiscard]] PixelTransfer::Quality colorQuality() const { return _colorQuality; }
    /// The OpenGL display mask of the display that shows the queue; 0 before one has.
    [[nodiscard]] std::uint32_t displayMask() const { return _displayMask; }

    /// False when the queue is full or invalid. An image whose time has passed is due at once.
    bool insertImage(Image image);
    /// Lets go of the images that are overtaken at `now`, and answers the number of free slots.
    unsigned collect(HostTime now = currentHostTime());
    /// Lets go of the waiting images. The one on show stays, so that a seek doesn't flicker.
    void flush();
    /// Lets go of every image, the one on show too, so that nothing shows until the next is due.
    void clear();
    /// Lets go of everything, shows nothing, and takes no more images.
    void invalidate();

    // The compositor's side.

    /// What is to be seen at that time, without its callback. It has no buffer when there is nothing.
    [[nodiscard]] Image imageAt(HostTime time) const;
    /// Puts that image on show.
    void advanceTo(HostTime time);
    /// When what is on show next changes; `noHostTime` for never.
    [[nodiscard]] HostTime nextChangeTime() const;
    /// Called when that time has become earlier. It replaces the observer before.
    void setObserver(std::function<void()> observer);
    void setDisplayMask(std::uint32_t mask) { _displayMask = mask; }

private:
    class Releases;
    void dropOvertaken(HostTime time, Releases& releases);
    void takeDownEverything(Releases& releases);

    const unsigned _capacity;
    const PixelTransfer::Quality _colorQuality;
    std::atomic<std::uint32_t> _displayMask = 0;
    mutable std::mutex _mutex;
    std::deque<Image> _waiting;
    Image _shown;
    bool _isValid = true;
    std::function<void()> _observer;
};

} // namespace lumavex
