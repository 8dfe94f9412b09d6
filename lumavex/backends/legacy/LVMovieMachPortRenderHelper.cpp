/*
 * Asks the server for the image sender of a movie, and ties it to the movie's fan-out through an
 * image provider.
 */
#include <lumavex/backends/legacy/LVMovieMachPortRenderHelper.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/render/LVImageConsumerFanOut.h>

namespace lumavex {

std::unique_ptr<LVMovieMachPortRenderHelper> LVMovieMachPortRenderHelper::initForMediaHelper(LVMovieMediaHelper& helper)
{
    std::unique_ptr<LVMovieMachPortRenderHelper> renderHelper(new LVMovieMachPortRenderHelper);
    // Starts before the first call. As it is declared before _imageProvider it also ends later, so
    // the provider's last request is sent while the server is in use.
    renderHelper->_serverUse = LumavexServerController::sharedServerController().startUsingServer();
    auto [port, context] = callServer(routine::imageSenderPortAndContext, helper.proxy());
    if (!port || context == 0)
        return nullptr;
    renderHelper->_imageProvider
        = LVMachPortImageProvider::initWithImageConsumer(helper._imageConsumerFanOut(), port, std::uint64_t(context));
    return renderHelper;
}

} // namespace lumavex
