/*
 * Passes frames and flushes from one producer to several consumers, and keeps a merged copy of
 * their wishes. Registrations and wishes are guarded by `_mutex`, the live list and the backlog by
 * `_deliveryMutex`. Adding or removing a consumer first changes its registration, then merges the
 * wishes, and finally brings the live list into line. Frames go to the live list only, so a
 * consumer starts to receive them at that last step.
 */
#include <lumavex/render/LVImageConsumerFanOut.h>

#include <algorithm>

namespace lumavex {

LVImageConsumerFanOut::LVImageConsumerFanOut(std::shared_ptr<const HostClock> clock)
    : _clock(std::move(clock))
{
}

void LVImageConsumerFanOut::addImageConsumer(const Consumer& consumer)
{
    if (!consumer)
        return;
    if (addRegistration(consumer))
        updateAttributes();
    // Done for a repeated addition too, since the thread that made the first one may not have got
    // this far. On return the consumer is live unless it has been removed meanwhile.
    matchDeliveryToRegistration(consumer);
}

void LVImageConsumerFanOut::removeImageConsumer(const Consumer& consumer, bool flush)
{
    if (!consumer)
        return;
    if (removeRegistration(consumer)) {
        updateAttributes();
        matchDeliveryToRegistration(consumer);
    }
    if (flush) {
        // The flush waits its turn behind a frame that is being handed out, so the two can't
        // overlap.
        std::scoped_lock lock(_deliveryMutex);
        consumer->flushImageBuffersAfterHostTime(0);
    }
}

bool LVImageConsumerFanOut::addRegistration(const Consumer& consumer)
{
    // Observing starts before the wishes are first read, so a change in between is still
    // announced. It also happens outside `_mutex`, which updateAttributes needs. For a repeated
    // addition this second subscription simply ends on return.
    Subscription observation
        = consumer->observe(preferredAttributesKey, {}, weakly(this, &LVImageConsumerFanOut::updateAttributes));
    std::scoped_lock lock(_mutex);
    auto found = std::ranges::find(_registrations, consumer, &Registration::consumer);
    if (found != _registrations.end()) {
        ++found->count;
        return false;
    }
    _registrations.push_back({consumer, 1, std::move(observation)});
    return true;
}

bool LVImageConsumerFanOut::removeRegistration(const Consumer& consumer)
{
    Subscription observation; // Ends after the lock is released.
    std::scoped_lock lock(_mutex);
    auto found = std::ranges::find(_registrations, consumer, &Registration::consumer);
    // A consumer that isn't registered changes nothing; one added twice goes from 2 to 1 here and
    // stays.
    if (found == _registrations.end() || --found->count > 0)
        return false;
    observation = std::move(found->observation);
    _registrations.erase(found);
    return true;
}

/// Goes by the registration as it is now, so racing additions and removals end in agreement. With
/// delivery held up, a newcomer misses no frame and gets none twice.
void LVImageConsumerFanOut::matchDeliveryToRegistration(const Consumer& consumer)
{
    std::scoped_lock delivery(_deliveryMutex);
    // Needed just for the lookup, and released before the consumer is called with the backlog.
    std::unique_lock lock(_mutex);
    bool isRegistered = std::ranges::count(_registrations, consumer, &Registration::consumer) > 0;
    lock.unlock();
    if (!isRegistered) {
        std::erase(_liveConsumers, consumer);
    } else if (std::ranges::count(_liveConsumers, consumer) == 0) {
        _backlog.sendImageBuffersToConsumer(*consumer);
        _liveConsumers.push_back(consumer);
    }
}

std::vector<LVImageConsumerFanOut::Consumer> LVImageConsumerFanOut::imageConsumers() const
{
    std::vector<Consumer> consumers;
    std::scoped_lock lock(_mutex);
    std::ranges::transform(_registrations, std::back_inserter(consumers), &Registration::consumer);
    return consumers;
}

void LVImageConsumerFanOut::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    std::scoped_lock lock(_deliveryMutex);
    for (const Consumer& consumer : _liveConsumers)
        consumer->setImageBuffer(buffer, hostTime);
    _backlog.enqueueImageBuffer(buffer, hostTime);
    // The backlog keeps the frame in force now and the later ones: with frames at 10, 20 and 30
    // and the clock at 25, only 10 goes.
    _backlog.removeImageBuffersBeforeHostTime(_clock->now());
}

void LVImageConsumerFanOut::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    std::scoped_lock lock(_deliveryMutex);
    for (const Consumer& consumer : _liveConsumers)
        consumer->flushImageBuffersAfterHostTime(hostTime);
    // Zero stands for everything, so a consumer that joins later gets no frame from before the
    // flush.
    if (hostTime == 0)
        _backlog.removeAllImageBuffers();
    else
        _backlog.removeImageBuffersAfterHostTime(hostTime);
}

std::optional<Dictionary> LVImageConsumerFanOut::preferredAttributes() const
{
    std::scoped_lock lock(_mutex);
    return _attributes;
}

void LVImageConsumerFanOut::updateAttributes()
{
    // The number is taken before the wishes are read, so a higher number means a later reading.
    std::uint64_t merge = ++_mergesBegun;
    std::vector<Dictionary> wishes;
    // This loop runs over a copy of the list, so consumers are asked for their wishes without
    // `_mutex` held.
    for (const Consumer& consumer : imageConsumers()) {
        if (auto attributes = consumer->preferredAttributes())
            wishes.push_back(std::move(*attributes));
    }
    auto resolved = LVGetResolvedImageConsumerAttributes(wishes);

    // Declared before the lock, so it ends after the unlock, when preferredAttributes can take
    // `_mutex` again.
    ChangingKey changing(*this, preferredAttributesKey);
    std::scoped_lock lock(_mutex);
    // If merge 5 has stored its result before merge 4 gets here, 4 is dropped.
    if (merge > _storedMerge) {
        _storedMerge = merge;
        _attributes.swap(resolved);
    }
}

} // namespace lumavex
