/*
 * Feeds images from a movie's player to its image consumers through a visual context that the
 * player and the provider share. The constructor wires up the provider before the player gets the
 * context, and a notification keeps the provider on the current timebase afterwards.
 */
#include <lumavex/backends/modern/LVMovieOxilVisualContextRenderHelper.h>

#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/render/LVImageConsumerFanOut.h>

namespace lumavex {
namespace {

void mediaHelperTimebaseDidChange(LVOxilVisualContextImageProvider& provider, const ZKNotification& notification)
{
    // The cast holds because the observer is registered for `&mediaHelper` alone.
    provider.setTimebase(static_cast<LVMovie_OxilMedia&>(*notification.object)._timebase());
}

} // namespace

LVMovieOxilVisualContextRenderHelper::LVMovieOxilVisualContextRenderHelper(LVMovie_OxilMedia& mediaHelper)
    : _imageProvider(LVOxilVisualContextImageProvider::initWithVisualContext(std::make_shared<OxilVisualContext>()))
    , _timebaseObservation(
          ZKNotificationCenter::defaultCenter().addObserver(LVMovie_OxilMediaTimebaseDidChangeNotification,
              &mediaHelper, weakly(_imageProvider.get(), mediaHelperTimebaseDidChange)))
{
    _imageProvider->setImageConsumer(mediaHelper._imageConsumerFanOut());
    // The timebase comes first, because setting it drops the images that have been announced.
    _imageProvider->setTimebase(mediaHelper._timebase());
    mediaHelper._setVisualContext(_imageProvider->visualContext());
}

LVMovieOxilVisualContextRenderHelper::~LVMovieOxilVisualContextRenderHelper()
{
    // Observation ends first, so that a timebase change isn't passed on to a provider already
    // invalidated.
    _timebaseObservation.reset();
    _imageProvider->invalidate();
}

} // namespace lumavex
