/*
 * Moves images from the visual context to the consumer in a timer callback that runs on the
 * provider's own thread. Arrivals, flushes and rate changes edit the queues under `_mutex` and
 * fire the timer when there may be work. The callback picks one delivery at a time under that
 * mutex, and calls the consumer and the delegate after releasing it. A sent image moves from the
 * pending times to the in-flight list, and becomes the most recently displayed one when its host
 * time has passed.
 */
#include <lumavex/render/LVOxilVisualContextImageProvider.h>

#include <lumavex/Utilities/LVHostTimeRunLoopSource.h>
#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKUserDefaults.h>

namespace lumavex {
namespace {

using Provider = LVOxilVisualContextImageProvider;

double latencyFromAttributes(const Dictionary& attributes)
{
    constexpr double usualLatency = 0.25;
    constexpr double longestLatency = 1;
    // A string under this default wins over the consumer's wish and isn't capped.
    if (Value setting = ZKUserDefaults::libraryDefaults().objectForKey("TessilDecodeAheadInterval"); setting.isString())
        return setting.doubleValue();
    const Value& wish = attributes[LVImageConsumerLatencyKey];
    double latency = wish.isNil() ? usualLatency : wish.doubleValue();
    // A missing wish gives 0.25, a wish of 0.1 stays as it is, and a wish of 3 is cut to 1.
    return latency < longestLatency ? latency : longestLatency;
}

} // namespace

std::shared_ptr<Provider> Provider::initWithVisualContext(std::shared_ptr<OxilVisualContext> visualContext)
{
    // Nothing is built without a context, so the destructor can count on `start` having set the
    // timer and the thread.
    if (!visualContext)
        return nullptr;
    std::shared_ptr<Provider> provider(new Provider);
    provider->start(std::move(visualContext));
    return provider;
}

void Provider::start(std::shared_ptr<OxilVisualContext> visualContext)
{
    _visualContext = std::move(visualContext);
    _workTimer = LVHostTimeRunLoopSourceCreate(noHostTime, false, 0, weakly(this, &Provider::workLoop));
    _thread = ZKThread::start({}, [] {
        LVSetThreadName("LVOxilVisualContextImageProviderWorkThread");
        ZKRunLoop::currentRunLoop()->run();
    });
    _thread->runLoop()->add(_workTimer, ZKRunLoopCommonModes);
    // Installed last, because a callback may call `wake`, which needs `_workTimer`.
    _visualContext->setImageAvailableCallbacks(
        {weakly(this, &Provider::visualContextDidChange), weakly(this, &Provider::imageDidBecomeAvailable)});
}

LVOxilVisualContextImageProvider::~LVOxilVisualContextImageProvider() { invalidate(); }

void Provider::invalidate()
{
    setTimebase(nullptr);
    setImageConsumer(nullptr);
    _workTimer->invalidate();
    _thread->runLoop()->stop();
    // Joined before the mutex is taken, since the work loop takes it too and could otherwise never
    // finish.
    _thread->join();

    std::scoped_lock lock(_mutex);
    // Has to come before the exchange below, as it fetches the pending images through
    // `_visualContext`.
    forgetImages();
    if (auto visualContext = std::exchange(_visualContext, nullptr))
        visualContext->setImageAvailableCallbacks({});
}

std::shared_ptr<OxilVisualContext> Provider::visualContext() const
{
    std::scoped_lock lock(_mutex);
    return _visualContext;
}

std::shared_ptr<TLTimebase> Provider::timebase() const
{
    std::scoped_lock lock(_mutex);
    return _timebase;
}

void Provider::setTimebase(std::shared_ptr<TLTimebase> timebase)
{
    std::scoped_lock lock(_mutex);
    if (timebase == _timebase)
        return;
    _timebase = std::move(timebase);
    _rateObservation.reset();
    if (_timebase) {
        _rateObservation = ZKNotificationCenter::defaultCenter().addObserver(
            kTLTimebaseNotification_EffectiveRateChanged, _timebase, weakly(this, &Provider::effectiveRateChanged));
    }
    _playsForward = !_timebase || _timebase->rate() >= 0;
    forgetImages();
}

std::shared_ptr<LVImageConsumer> Provider::imageConsumer() const
{
    std::scoped_lock lock(_mutex);
    return _imageConsumer;
}

void Provider::setImageConsumer(std::shared_ptr<LVImageConsumer> consumer)
{
    if (consumer == imageConsumer())
        return;
    Subscription observation;
    if (consumer)
        observation
            = consumer->observe(LVImageConsumer::preferredAttributesKey, {}, weakly(this, &Provider::updateLatency));
    {
        std::scoped_lock lock(_mutex);
        // After the swaps the locals hold the old consumer and observation, which are thus
        // released outside the lock.
        std::swap(_imageConsumer, consumer);
        std::swap(_attributesObservation, observation);
    }
    updateLatency();
}

std::shared_ptr<Provider::Delegate> Provider::delegate() const
{
    std::scoped_lock lock(_mutex);
    return _delegate.lock();
}

void Provider::setDelegate(std::weak_ptr<Delegate> delegate)
{
    std::scoped_lock lock(_mutex);
    _delegate = std::move(delegate);
}

void Provider::updateLatency()
{
    // The consumer is asked before the mutex is taken, so its code doesn't run under the lock.
    auto consumer = imageConsumer();
    auto attributes = consumer ? consumer->preferredAttributes() : std::nullopt;
    double latency = latencyFromAttributes(attributes.value_or(Dictionary()));
    std::scoped_lock lock(_mutex);
    _latency = latency;
    wake();
}

void Provider::imageDidBecomeAvailable(TLTime time, std::uint32_t flags)
{
    std::scoped_lock lock(_mutex);
    _pendingImageTimes.enqueueOxilTime(time, flags);
    // Only a new head of the queue needs a wake, as the timer already waits for the old one.
    // Playing forward with 10 and 12 pending, 11 changes nothing, while 9 wakes the loop.
    if (time == (_playsForward ? _pendingImageTimes.smallestOxilTime() : _pendingImageTimes.greatestOxilTime()))
        wake();
}

void Provider::visualContextDidChange(std::uint32_t flags)
{
    std::scoped_lock lock(_mutex);
    if (flags & OxilVisualContext::Flushed)
        forgetImages();
}

void Provider::effectiveRateChanged()
{
    std::scoped_lock lock(_mutex);
    if (!_timebase)
        return;
    // What has been shown by now leaves the in-flight list first, so that the loop below doesn't
    // send it a second time.
    retireDisplayedImages();
    for (const TimedImage& frame : std::exchange(_inFlightImages, {}))
        sendAgain(frame, 0);

    // At rate 0 the direction stays as it was, and the last image shown is queued again to go out
    // at once.
    if (double rate = _timebase->rate(); rate != 0)
        _playsForward = !(rate < 0);
    else if (_mostRecentlyDisplayedImage)
        sendAgain(*_mostRecentlyDisplayedImage, OxilVisualContext::ShowAtOnce);
    // The consumer may still hold images stamped by the old rate, which must go before the new
    // ones arrive.
    _needToFlush = true;
    wake();
}

void Provider::workLoop()
{
    // Runs until a delivery is empty. By then nothing is pending, or takeNextDueImage has set the
    // timer for the next entry.
    for (Delivery next = nextDelivery(); next.flushAfter || next.frame; next = nextDelivery()) {
        auto consumer = imageConsumer();
        if (consumer && next.flushAfter)
            consumer->flushImageBuffersAfterHostTime(*next.flushAfter);
        if (!next.frame)
            continue;
        const auto& [buffer, baggage] = next.frame->image;
        if (consumer)
            consumer->setImageBuffer(buffer, next.frame->hostTime);
        if (auto listener = delegate(); listener && listener->willSendImageBuffer)
            listener->willSendImageBuffer(*this, buffer, baggage);
    }
}

Provider::Delivery Provider::nextDelivery()
{
    std::scoped_lock lock(_mutex);
    Delivery delivery;
    if (std::exchange(_needToFlush, false))
        delivery.flushAfter = now();
    retireDisplayedImages();
    delivery.frame = takeNextDueImage();
    return delivery;
}

HostTime Provider::now() const { return _timebase ? _timebase->clock().now() : currentHostTime(); }

std::optional<Provider::TimedImage> Provider::takeNextDueImage()
{
    while (_pendingImageTimes.count() > 0) {
        auto entry = _playsForward ? _pendingImageTimes.dequeueSmallestOxilTime()
                                   : _pendingImageTimes.dequeueGreatestOxilTime();
        auto displayTime = displayTimeOf(entry);
        // An entry is due once its display time is no further off than the latency. With a latency
        // of 0.25 s and 0.5 s to go, the wait is 0.25 and the entry goes back; with 0.25 s to go,
        // the wait is 0 and the image is sent. An entry without a host time waits endlessly.
        double wait = displayTime ? secondsFromHostTicks(*displayTime) - secondsFromHostTicks(now()) - _latency
                                  : ZKRunLoop::forever;
        if (wait > 0 && !(entry.flags & OxilVisualContext::ShowAtOnce)) {
            _pendingImageTimes.enqueueOxilTime(entry.time, entry.flags);
            LVHostTimeRunLoopSourceSetHostTime(*_workTimer, hostTimeAfter(wait));
            break;
        }
        // `displayTime` has a value here: without one the wait is endless, and only ShowAtOnce
        // gets past that, for which displayTimeOf answers the present. A time that yields no
        // buffer is dropped and the next one is tried.
        if (auto image = fetchImage(entry.time); image.buffer) {
            // In order of display, after any shown at the same time.
            auto place = std::ranges::upper_bound(_inFlightImages, *displayTime, {}, &TimedImage::hostTime);
            return *_inFlightImages.insert(place, TimedImage {std::move(image), entry.time, *displayTime});
        }
    }
    return std::nullopt;
}

std::optional<HostTime> Provider::displayTimeOf(const LVOxilTimeQueue::Entry& entry) const
{
    return !_timebase || (entry.flags & OxilVisualContext::ShowAtOnce) ? now() : _timebase->hostTimeOf(entry.time);
}

OxilVisualContext::Image Provider::fetchImage(TLTime time)
{
    auto image = _visualContext ? _visualContext->copyImageForTime(time) : std::nullopt;
    return image ? *image : OxilVisualContext::Image {_replayImages.copyAndDequeueImageBufferForOxilTime(time)};
}

void Provider::retireDisplayedImages()
{
    // Looking at the front is enough, because takeNextDueImage keeps the list sorted by host time.
    for (; !_inFlightImages.empty() && _inFlightImages.front().hostTime <= now(); _inFlightImages.pop_front())
        _mostRecentlyDisplayedImage = std::move(_inFlightImages.front());
}

void Provider::sendAgain(const TimedImage& frame, std::uint32_t flags)
{
    _replayImages.enqueueImageBuffer(frame.image.buffer, frame.time);
    _pendingImageTimes.enqueueOxilTime(frame.time, flags);
}

void Provider::forgetImages()
{
    // Pending images are fetched and thrown away, so that the visual context doesn't go on holding
    // them.
    while (_pendingImageTimes.count() > 0)
        std::ignore = fetchImage(_pendingImageTimes.dequeueSmallestOxilTime().time);
    _replayImages.removeAllImageBuffers();
    _inFlightImages.clear();
    _mostRecentlyDisplayedImage.reset();
    _needToFlush = true;
    wake();
}

} // namespace lumavex
