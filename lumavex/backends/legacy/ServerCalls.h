#pragma once

#include <lumavex/backends/legacy/LumavexServerController.h>
#include <lumavex/protocol/Routines.h>
#include <lumavex/protocol/Selectors.h>

namespace lumavex {

class LVTrack;

// Calls to the running server, from any thread. None starts the server or takes a use of it.

/// While it lives, the main thread is blocked in a call to the server, and so can't take up the
/// questions that the server asks the movies' delegates meanwhile, such as whether a save goes on.
class MainThreadServerWait {
public:
    MainThreadServerWait();
    ~MainThreadServerWait();
    MainThreadServerWait(const MainThreadServerWait&) = delete;
    MainThreadServerWait& operator=(const MainThreadServerWait&) = delete;

    [[nodiscard]] static bool isWaiting();
    /// Another thread has done work of the main thread's, which the main thread sees when its
    /// wait ends.
    static void didWorkForMainThread();

private:
    const bool _isOnMainThread;
};

/// Sends a routine, and answers its status with its result.
template <class Result, class... Parameters>
auto callServerForStatus(Routine<Result(Parameters...)> routine, const std::type_identity_t<Parameters>&... arguments)
{
    MainThreadServerWait wait;
    auto& controller = LumavexServerController::sharedServerController();
    MachRight port = controller.serverMachPort();
    auto reply = routine(port, arguments...);
    reply.status = controller.namingALostServer(reply.status, port);
    return reply;
}

/// Sends a routine on an object, as `callServerForStatus` does. One that a server which has died since made
/// isn't sent to its successor, which doesn't know it: the call fails as the death that it is.
template <class Result, class... Parameters>
auto callObjectForStatus(Routine<Result(wire::Proxy, Parameters...)> routine, wire::Proxy proxy,
    const std::type_identity_t<Parameters>&... arguments)
{
    if (!LumavexServerController::sharedServerController().isOfLostServer(proxy))
        return callServerForStatus(routine, proxy, arguments...);
    auto unsent = routine(MachRight(), proxy, arguments...);
    unsent.status = errServerDied;
    return unsent;
}

/// False, with the reason in `error`, when the server refused (`failure`) or the call failed (`status`).
bool succeeded(Errstat status, const wire::Error& failure, std::shared_ptr<ZKError>* error);

/// The result of a reply, or what its row gives when the call failed; a routine without a result answers its status.
template <class Routine, class Reply>
auto answerOf(Reply reply)
{
    if constexpr (Routine::hasResult)
        return std::move(reply.value);
    else
        return reply.status;
}

/// The result of a routine that answers an error and a result. The server's error, or else the status of a
/// call that failed, such as that of a server that died meanwhile, goes to `error`.
template <class Result, class Reply>
Result answerOf(std::shared_ptr<ZKError>* error, Reply reply)
{
    auto& [status, results] = reply;
    succeeded(status, std::get<0>(results), error);
    return std::get<1>(std::move(results));
}

/// Sends a routine and answers its result, or what its row gives when the call fails:
/// `callServer(routine::naturalSize, _proxy)`. A routine without a result answers its status.
template <class Result, class... Parameters>
auto callServer(Routine<Result(Parameters...)> routine, const std::type_identity_t<Parameters>&... arguments)
{
    return answerOf<Routine<Result(Parameters...)>>(callServerForStatus(routine, arguments...));
}

/// The same for a routine that answers an error and a result.
template <class Result, class... Parameters>
Result callServer(std::shared_ptr<ZKError>* error, Routine<wire::Results<wire::Error, Result>(Parameters...)> routine,
    const std::type_identity_t<Parameters>&... arguments)
{
    return answerOf<Result>(error, callServerForStatus(routine, arguments...));
}

/// The same for a routine that answers only an error.
template <class... Parameters>
bool attemptOnServer(std::shared_ptr<ZKError>* error, Routine<wire::Error(Parameters...)> routine,
    const std::type_identity_t<Parameters>&... arguments)
{
    auto [status, failure] = callServerForStatus(routine, arguments...);
    return succeeded(status, failure, error);
}

// The typed calls. Unanswered, they give false, zero, nothing, a time of 0/600, or 1.0 in fixed point.

[[nodiscard]] bool boolFromServerWithSelector(wire::BoolSelector, wire::Proxy);
[[nodiscard]] std::int64_t longFromServerWithSelector(wire::LongSelector, wire::Proxy);
[[nodiscard]] float floatFromServerWithSelector(wire::FloatSelector, wire::Proxy);
[[nodiscard]] std::uint32_t fixedFromServerWithSelector(wire::FixedSelector, wire::Proxy);
[[nodiscard]] wire::Text stringFromServerWithSelector(wire::StringSelector, wire::Proxy);
[[nodiscard]] wire::Date dateFromServerWithSelector(wire::DateSelector, wire::Proxy);
[[nodiscard]] LVTime timeFromServerWithSelector(wire::TimeSelector, wire::Proxy);
[[nodiscard]] LVTime timeFromServerWithSelectorAndTimeParameter(wire::TimeQuerySelector, wire::Proxy, LVTime);
[[nodiscard]] LVTimeRange timeRangeFromServerWithSelector(wire::RangeSelector, wire::Proxy);

using LegacyTracks = std::optional<std::vector<std::shared_ptr<LVTrack>>>;
[[nodiscard]] LegacyTracks arrayOfTracksFromServerWithSelector(wire::TracksSelector, wire::Proxy);
/// Takes over the references of the proxies, and skips proxy 0.
[[nodiscard]] LegacyTracks tracksWithProxies(const wire::Proxies& proxies);

Errstat setBOOLOnServerWithSelector(bool, wire::BoolSelector, wire::Proxy);
/// Only the low 32 bits are sent.
Errstat setLongOnServerWithSelector(std::int64_t, wire::LongSelector, wire::Proxy);
Errstat setFloatOnServerWithSelector(wire::FloatSelector, wire::Proxy, float);
Errstat setStringOnServerWithSelector(const wire::Text&, wire::StringSelector, wire::Proxy);
Errstat setTimeOnServerWithSelector(wire::TimeSelector, wire::Proxy, LVTime);
Errstat setTimeRangeOnServerWithSelector(wire::RangeSelector, wire::Proxy, LVTimeRange);

} // namespace lumavex
