// Requests to the server's frame, with a handler for each type of argument.

#include <fuzz/Datagrams.h>
#include <services/server/Server.h>

using namespace lumavex;

namespace {

template <class Result, class... Parameters>
void accept(Dispatcher& dispatcher, Routine<Result(Parameters...)> routine)
{
    // The handler takes the routine's own parameter types, so the arguments must be decoded before
    // it can be called; it answers with a default-made result.
    dispatcher.on(routine, [](const Parameters&...) { return Result(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto request = test::messageFromPeer({data, size});
    if (!request)
        return 0;
    // A new server for each request keeps objects and handlers from carrying over to the next
    // input.
    Server server;
    std::ignore = server.objects().retain(std::make_shared<ServerObject>());
    Dispatcher& dispatcher = server.dispatcher();
    // The routines differ in type, so they are unpacked from a tuple and registered one by one,
    // before the request is served.
    std::apply([&](auto... each) { (accept(dispatcher, each), ...); },
        std::tuple(routine::setAttributeForKey, routine::addChapters, routine::addImageAtTimeWithAttributes,
            routine::setMatrix, routine::setTransferMode, routine::setCornersAndDisplayClipRgn,
            routine::updateGeometryOnLVMovieViewServer, routine::initWithReferenceToURL,
            routine::initWithReferenceToDataNameType, routine::initWithNeedsDisplayCallbackPortAndContext));
    dispatcher.set(selector::selection, [](ServerObject&, LVTimeRange) { });
    dispatcher.serve(*request);
    return 0;
}
