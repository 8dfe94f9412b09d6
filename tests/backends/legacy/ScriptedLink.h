/*
 * Gives each test a scripted server and ways to make movies in it. Constructing the fixture points
 * the shared controller at the built server and starts using it; a test then gets a new proxy and
 * wraps it, either in the plain Helper, which answers its few questions locally, or in the real
 * legacy helper. Since the controller is shared, the destructor has to restore the usual service
 * name.
 */
#pragma once

#include <lumavex/backends/legacy/LVMovie_Kestrane.h>
#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/protocol/Handshake.h>
#include <tests/support/Process.h>
#include <tests/support/Wait.h>

#include <gtest/gtest.h>

namespace lumavex::test {

/// A test with a scripted server of its own.
class ScriptedLink : public testing::Test {
protected:
    struct Helper final : LVMovieMediaHelper {
        explicit Helper(wire::Proxy identifier)
            : LVMovieMediaHelper({}, nullptr)
            , identifier(identifier)
        {
        }
        // Some tests end the server before the movie.
        ~Helper() override { std::ignore = callServer(routine::releaseProxy, identifier); }

        LVProxy proxy() override { return identifier; }
        std::string diagnosticString() override { return "scripted"; }
        std::int64_t loadState() override { return 0; }
        std::shared_ptr<LVMovieMediaHelper> copyForParent(const std::shared_ptr<LVMovie>&) override { return nullptr; }

        const wire::Proxy identifier;
    };

    ScriptedLink()
    {
        controller.setServiceName(builtFile("tests/ScriptedServer"));
        // The name has to be set first, or this would use whatever service was named before.
        use = controller.startUsingServer();
    }
    // The member use is destroyed only after this body, so the name is already restored when the
    // subscription goes.
    ~ScriptedLink() override { controller.setServiceName(handshake::serviceName); }

    static wire::Proxy newProxy() { return callServer(nullptr, routine::initWithError); }
    // The scripted server answers this selector with the size of its object table.
    static std::int64_t serverObjectCount() { return longFromServerWithSelector(selector::transportPort, 0); }

    std::shared_ptr<LVMovie> newMovie()
    {
        wire::Proxy proxy = newProxy();
        return controller.adoptProxy(
            proxy, [proxy] { return LVMovie::initWithMediaHelper(std::make_shared<Helper>(proxy)); });
    }

    /// The same behind the real legacy helper.
    std::shared_ptr<LVMovie> newLegacyMovie();

    LumavexServerController& controller = LumavexServerController::sharedServerController();
    Subscription use;
};

inline std::shared_ptr<LVMovie> ScriptedLink::newLegacyMovie()
{
    wire::Proxy proxy = newProxy();
    return controller.adoptProxy(
        proxy, [proxy] { return LVMovie::initWithMediaHelper(std::make_shared<LVMovie_Kestrane>(proxy, nullptr)); });
}

} // namespace lumavex::test
