/*
 * Joins one consumer to at most one movie at a time and reposts the consumer's notification with
 * this object as the sender.
 */
#include <lumavex/RenderingViews/MovieConsumerLink.h>

#include <lumavex/movie/LVMovie.h>

namespace lumavex {

MovieConsumerLink::MovieConsumerLink(
    std::shared_ptr<LVImageConsumer> consumer, std::string_view consumerNotification, std::string_view ownNotification)
    : _consumer(std::move(consumer))
    , _observation(ZKNotificationCenter::defaultCenter().addObserver(
          consumerNotification, _consumer, [this, ownNotification](const ZKNotification&) {
              ZKNotificationCenter::defaultCenter().postNotificationName(ownNotification, shared(this));
          }))
{
}

MovieConsumerLink::~MovieConsumerLink()
{
    // consumerDidLeaveMovie is not called here, since a base destructor can no longer reach a
    // derived override.
    if (_movie)
        _movie->removeImageConsumer(_consumer, false);
}

void MovieConsumerLink::setMovie(std::shared_ptr<LVMovie> movie)
{
    if (movie == _movie)
        return;
    // _movie already holds the new movie when consumerDidLeaveMovie runs.
    if (const auto old = std::exchange(_movie, std::move(movie))) {
        old->removeImageConsumer(_consumer, true);
        consumerDidLeaveMovie();
    }
    if (_movie)
        _movie->addImageConsumer(_consumer);
}

} // namespace lumavex
