#pragma once

#include <lumavex/backends/legacy/LumavexServerController.h>
#include <lumavex/protocol/Carriers.h>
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

/// A one-way call on an object of `movie` that this end refused before sending it, kept for the movie's next
/// `status()`, which takes it. Of two refusals that nobody has asked about, the first is kept, as in the server.
void keepRefusal(wire::Proxy movie, Errstat status);
[[nodiscard]] Errstat takeKeptRefusal(wire::Proxy movie);

/// The error of a call that failed with `status`, in words; for a call that found no server, why none could be started.
[[nodiscard]] std::shared_ptr<ZKError> errorOfCall(Errstat status);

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

// The typed calls, which reach a property through the routines that carry its kind (Carriers.def). Unanswered,
// they give false, zero, nothing, a time of 0/600, or 1.0 in fixed point.

/// Reads a property: `readFromServer(carried(selector::rate), proxy)`; a time query takes its time as well.
template <wire::Carrier carrier, class... Extra>
auto readFromServer(wire::Selector<carrier> selector, wire::Proxy proxy, const Extra&... extra)
{
    constexpr auto reader = CarrierRoutines<carrier>::reader;
    return std::apply([](const auto&... arguments) { return callServer(reader, arguments...); },
        carriedArguments(reader, proxy, selector, extra...));
}

/// A value that goes into `Result` as it is, or widened: never cut short, nor of another sign.
template <class Value, class Result>
concept LosslessInto = requires(Value value) { Result {std::move(value)}; };

/// Whether `value` reaches the other end as it is, in a field of type `Field`.
template <class Field, class Value>
[[nodiscard]] constexpr bool travelsWhole(const Value& value)
{
    if constexpr (std::same_as<Value, LVTime>)
        return std::in_range<std::int32_t>(value.timeScale) && std::in_range<std::int32_t>(value.flags);
    else if constexpr (std::same_as<Value, LVTimeRange>)
        return travelsWhole<Field>(value.time) && travelsWhole<Field>(value.duration);
    else if constexpr (std::integral<Value> && std::integral<Field> && !std::same_as<Value, bool>)
        return std::in_range<Field>(value);
    else
        return true;
}

/// Sets a property. A value that its routine can't carry whole is refused with `errValueDoesNotTravel` and sent
/// nowhere, so the property keeps its value.
template <wire::Carrier carrier, class Value>
    requires Writable<carrier>
Errstat writeToServer(wire::Selector<carrier> selector, wire::Proxy proxy, const Value& value)
{
    constexpr auto writer = CarrierRoutines<carrier>::writer;
    using Field = typename ValueFieldOf<std::remove_cvref_t<decltype(writer)>>::type;
    static_assert(LosslessInto<Value, Field> || (std::integral<Value> && std::integral<Field>),
        "The routine would cut this value short");
    if (!travelsWhole<Field>(value))
        return errValueDoesNotTravel;
    return std::apply([](const auto&... each) { return callServerForStatus(writer, each...).status; },
        carriedArguments(writer, proxy, selector, value));
}

/// Reads a row's property, which the server answers, or else this doesn't compile.
template <wire::Carrier carrier, class Answer, Service getting, Service setting, class... Extra>
[[nodiscard]] auto askServer(
    wire::SelectorRow<carrier, Answer, getting, setting> row, wire::Proxy proxy, const Extra&... extra)
{
    static_assert(getting == Service::served, "The server doesn't answer this row's getter, so it isn't sent");
    if constexpr (std::is_void_v<Answer>)
        return readFromServer(carried(row), proxy, extra...);
    else
        return static_cast<Answer>(readFromServer(carried(row), proxy, extra...));
}

/// Sets a row's property, which the server answers, or else this doesn't compile. A value that the row's own type
/// can't hold, or its carrier can't carry, is refused with `errValueDoesNotTravel`.
template <wire::Carrier carrier, class Answer, Service getting, Service setting, class Value>
Errstat tellServer(wire::SelectorRow<carrier, Answer, getting, setting> row, wire::Proxy proxy, const Value& value)
{
    static_assert(setting == Service::served, "The server doesn't answer this row's setter, so it isn't sent");
    if constexpr (std::is_void_v<Answer>) {
        return writeToServer(carried(row), proxy, value);
    } else {
        static_assert(LosslessInto<Value, Answer> || (std::integral<Value> && std::integral<Answer>),
            "The row's value would cut this one short");
        if (!std::in_range<Answer>(value))
            return errValueDoesNotTravel;
        // The row's own type travels in its carrier's field as bits that its getter takes back whole.
        return writeToServer(carried(row), proxy, std::int32_t(Answer(value)));
    }
}

// The same by the names of the typed calls, for the kinds of property that have one.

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
/// Refuses a value outside 32 bits.
Errstat setLongOnServerWithSelector(std::int64_t, wire::LongSelector, wire::Proxy);
Errstat setFloatOnServerWithSelector(wire::FloatSelector, wire::Proxy, double);
Errstat setStringOnServerWithSelector(const wire::Text&, wire::StringSelector, wire::Proxy);
/// Refuses a time whose scale or flags are outside 32 bits.
Errstat setTimeOnServerWithSelector(wire::TimeSelector, wire::Proxy, LVTime);
Errstat setTimeRangeOnServerWithSelector(wire::RangeSelector, wire::Proxy, LVTimeRange);

} // namespace lumavex
