#pragma once

#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {

class LVMovie;

/// An object that has one movie at a time send its frames to a consumer, and passes that consumer's
/// notification on as its own. It is for one thread.
class MovieConsumerLink : public ZKObject {
public:
    ~MovieConsumerLink() override;

    [[nodiscard]] const std::shared_ptr<LVMovie>& movie() const { return _movie; }
    void setMovie(std::shared_ptr<LVMovie> movie);

protected:
    MovieConsumerLink(std::shared_ptr<LVImageConsumer> consumer, std::string_view consumerNotification,
        std::string_view ownNotification);

    /// Called when the consumer has left a movie, before it joins the next.
    virtual void consumerDidLeaveMovie() { }

    template <class Consumer>
    [[nodiscard]] Consumer& consumer() const
    {
        return static_cast<Consumer&>(*_consumer);
    }

private:
    const std::shared_ptr<LVImageConsumer> _consumer;
    std::shared_ptr<LVMovie> _movie;
    const Subscription _observation;
};

} // namespace lumavex
