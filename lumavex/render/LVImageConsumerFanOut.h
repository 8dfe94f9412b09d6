#pragma once

#include <lumavex/render/LVImageBufferQueue.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {

/// Hands one producer's frames to any number of consumers, and merges their wishes into its own.
/// A consumer that joins during playback first gets the frame on screen and those already scheduled.
///
/// Any thread may use it, and it must be owned by a std::shared_ptr. A consumer must not call back
/// into it while taking a frame or a flush.
class LVImageConsumerFanOut final : public LVImageConsumer {
public:
    using Consumer = std::shared_ptr<LVImageConsumer>;

    explicit LVImageConsumerFanOut(std::shared_ptr<const HostClock> clock = HostClock::system());

    /// Registrations are counted: a consumer that was added twice is served once, until it is removed twice.
    void addImageConsumer(const Consumer& consumer);
    /// After its last removal the consumer is sent nothing more. `flush` tells it to drop what it has queued.
    void removeImageConsumer(const Consumer& consumer, bool flush);
    [[nodiscard]] std::vector<Consumer> imageConsumers() const;

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override;
    void flushImageBuffersAfterHostTime(HostTime hostTime) override;

    [[nodiscard]] std::optional<Dictionary> preferredAttributes() const override;
    /// Merges the consumers' wishes anew. Their announcements, and changes of registration, call it.
    void updateAttributes();

private:
    struct Registration {
        Consumer consumer;
        std::size_t count = 0;
        Subscription observation;
    };

    /// These answer whether it was the consumer's first, or last, registration.
    bool addRegistration(const Consumer& consumer);
    bool removeRegistration(const Consumer& consumer);
    void matchDeliveryToRegistration(const Consumer& consumer);

    const std::shared_ptr<const HostClock> _clock;

    /// Held while consumers take frames, and taken before `_mutex`.
    std::mutex _deliveryMutex;
    std::vector<Consumer> _liveConsumers;
    LVImageBufferQueue _backlog;

    mutable std::mutex _mutex;
    std::vector<Registration> _registrations;
    std::optional<Dictionary> _attributes = Dictionary();
    /// Merges are numbered as they begin, so that a slow one can't overwrite a later one's result.
    std::atomic<std::uint64_t> _mergesBegun = 0;
    std::uint64_t _storedMerge = 0;
};

} // namespace lumavex
