#pragma once

#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/media/TLTimebase.h>
#include <lumavex/platform/oxil/OxilVisualContext.h>
#include <lumavex/render/LVImageConsumer.h>
#include <lumavex/render/LVOxilTimeImageQueue.h>
#include <lumavex/render/LVOxilTimeQueue.h>

namespace lumavex {

/// Carries images from a visual context to one consumer, on a thread of its own. Each is stamped with
/// the host time at which a timebase reaches it, and is sent as far ahead of that as the consumer asks.
///
/// Images that were sent and aren't yet due are "in flight". When the rate changes they are taken
/// back and sent again with new times. Any thread may use the provider.
class LVOxilVisualContextImageProvider final : public ZKObject {
public:
    struct Delegate {
        /// Called on the provider's thread, once the consumer has the image.
        std::function<void(LVOxilVisualContextImageProvider&, const PXImageBufferRef&, const Dictionary& baggage)>
            willSendImageBuffer;
    };

    /// Null without a visual context.
    [[nodiscard]] static std::shared_ptr<LVOxilVisualContextImageProvider> initWithVisualContext(
        std::shared_ptr<OxilVisualContext> visualContext);
    ~LVOxilVisualContextImageProvider() override;

    /// Lets go of everything, and waits for the thread to end unless that is the caller's.
    void invalidate();

    [[nodiscard]] std::shared_ptr<OxilVisualContext> visualContext() const;
    [[nodiscard]] std::shared_ptr<TLTimebase> timebase() const;
    /// Forgets the images that were timed by the old one. Without a timebase images are shown as they come.
    void setTimebase(std::shared_ptr<TLTimebase> timebase);
    [[nodiscard]] std::shared_ptr<LVImageConsumer> imageConsumer() const;
    void setImageConsumer(std::shared_ptr<LVImageConsumer> consumer);
    [[nodiscard]] std::shared_ptr<Delegate> delegate() const;
    void setDelegate(std::weak_ptr<Delegate> delegate);

private:
    struct TimedImage {
        OxilVisualContext::Image image;
        TLTime time;
        HostTime hostTime = 0;
    };
    /// What the consumer is sent next: a flush, an image, or the one and then the other.
    struct Delivery {
        std::optional<HostTime> flushAfter;
        std::optional<TimedImage> frame;
    };

    LVOxilVisualContextImageProvider() = default;
    void start(std::shared_ptr<OxilVisualContext> visualContext);
    void updateLatency();

    void imageDidBecomeAvailable(TLTime time, std::uint32_t flags);
    void visualContextDidChange(std::uint32_t flags);
    void effectiveRateChanged();
    void workLoop();
    [[nodiscard]] Delivery nextDelivery();

    // The caller of these holds the mutex.
    [[nodiscard]] HostTime now() const;
    [[nodiscard]] std::optional<TimedImage> takeNextDueImage();
    [[nodiscard]] std::optional<HostTime> displayTimeOf(const LVOxilTimeQueue::Entry& entry) const;
    [[nodiscard]] OxilVisualContext::Image fetchImage(TLTime time);
    void retireDisplayedImages();
    void sendAgain(const TimedImage& frame, std::uint32_t flags);
    void forgetImages();
    void wake() const { _workTimer->setFireTime(0); }

    std::shared_ptr<ZKThread> _thread;
    std::shared_ptr<ZKTimer> _workTimer;

    mutable std::mutex _mutex;
    std::shared_ptr<OxilVisualContext> _visualContext;
    std::shared_ptr<TLTimebase> _timebase;
    Subscription _rateObservation;
    std::shared_ptr<LVImageConsumer> _imageConsumer;
    Subscription _attributesObservation;
    std::weak_ptr<Delegate> _delegate;

    /// In seconds. Unbounded until there has been a consumer to ask.
    double _latency = ZKRunLoop::forever;
    bool _playsForward = true;
    bool _needToFlush = false;
    LVOxilTimeQueue _pendingImageTimes;
    /// Pending images that the visual context no longer has.
    LVOxilTimeImageQueue _replayImages;
    /// In order of display.
    std::deque<TimedImage> _inFlightImages;
    std::optional<TimedImage> _mostRecentlyDisplayedImage;
};

} // namespace lumavex
