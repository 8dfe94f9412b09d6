#pragma once

#include <lumavex/protocol/MessageReader.h>

namespace lumavex {

/// What is the same for all routines, of whichever interface: their identifiers, and the frame of their replies.
class RoutineFrame {
public:
    static constexpr std::int32_t firstIdentifier = 11031955;

    constexpr RoutineFrame(int number)
        : _identifier(firstIdentifier + number)
    {
    }

    [[nodiscard]] constexpr std::int32_t identifier() const { return _identifier; }

    /// Answers a request, if its sender waits, with the results that were written.
    static void answer(MachMessage& request, MessageWriter& results);
    /// Answers a request with nothing but a status.
    static void answer(MachMessage& request, Errstat status);

protected:
    using Direction = MessageWriter::Direction;

    Errstat send(const MachRight& port, MessageWriter& arguments) const;
    /// Sends, waits, and checks the reply, out of which `read` is to take the results.
    Errstat exchange(
        const MachRight& port, MessageWriter& arguments, const std::function<void(MessageReader&)>& read) const;

private:
    std::int32_t _identifier;
};

/// The outcome of a call. Unless the status is 0, the value is what its routine gives when unanswered.
template <class T>
struct [[nodiscard]] RoutineReply {
    Errstat status = noErr;
    T value = wire::unanswered<T>();
};

/// A row that the other end answers is `Routine<Signature>`; the calls that send take only that, so a row that
/// isn't answered can't be sent.
template <class Signature, Service = Service::served>
class Routine;

/// One row of an interface, which packs and unpacks its messages for both sides. Any thread may use it.
template <class Result, class... Parameters, Service service>
class Routine<Result(Parameters...), service> : public RoutineFrame {
public:
    using Arguments = std::tuple<Parameters...>;
    static constexpr bool isOneWay = std::same_as<Result, wire::OneWay>;
    static constexpr bool hasResult = !isOneWay && !std::is_void_v<Result>;
    using ResultValue = std::conditional_t<hasResult, Result, wire::OneWay>;

    /// What a caller gets when the call fails.
    using Unanswered = ResultValue (*)();

    /// A row whose failed calls give `unanswered()` rather than the default of their result's type.
    constexpr Routine(int number, Unanswered onFailure = &wire::unanswered<ResultValue>)
        : RoutineFrame(number)
        , _unanswered(onFailure)
    {
    }

    [[nodiscard]] static constexpr bool isServed() { return service == Service::served; }
    [[nodiscard]] ResultValue unanswered() const { return _unanswered(); }

    /// Sends the routine and, unless it is one-way, waits for its reply without a limit.
    RoutineReply<ResultValue> operator()(const MachRight& port, const Parameters&... arguments) const
        requires(service == Service::served)
    {
        if constexpr (isOneWay) {
            return {post(port, arguments...)};
        } else {
            MessageWriter writer(Direction::Request);
            (writer.put(arguments), ...);
            ResultValue result {};
            if (Errstat status = exchange(port, writer, [&result](MessageReader& reader) { reader.get(result); }))
                return {status, unanswered()};
            return {noErr, std::move(result)};
        }
    }

    /// Sends the routine and asks for no reply.
    Errstat post(const MachRight& port, const Parameters&... arguments) const
        requires(service == Service::served)
    {
        MessageWriter writer(Direction::Request);
        (writer.put(arguments), ...);
        return send(port, writer);
    }

    [[nodiscard]] static RoutineReply<Arguments> unpack(const MachMessage& request)
    {
        MessageReader reader(request, Direction::Request);
        Arguments arguments;
        reader.get(arguments);
        return {reader.finish(), std::move(arguments)};
    }

    /// False when the request is for another routine. Otherwise it is answered: by `handler`, which
    /// takes the arguments and returns the result, or with an error if it is malformed.
    template <class Handler>
    bool serve(MachMessage& request, Handler&& handler) const
    {
        if (request.identifier != identifier())
            return false;
        auto [status, arguments] = unpack(request);
        if (status != noErr) {
            answer(request, status);
            return true;
        }
        MessageWriter results(Direction::Reply);
        if constexpr (hasResult)
            results.put(Result(std::apply(handler, std::move(arguments))));
        else
            std::apply(handler, std::move(arguments));
        answer(request, results);
        return true;
    }

private:
    Unanswered _unanswered;
};

// The rows of a small interface, listed by a macro that takes a macro for one row,
// `ROW(name, number, served or unserved, (signature))`: each becomes a constant, and each number an enumerator
// of the interface's `Numbers`, so two rows of one number don't compile.
#define LV_INTERFACE_SIGNATURE(...) __VA_ARGS__
#define LV_INTERFACE_ROW(name, number, service, signature)                                                             \
    inline constexpr Routine<LV_INTERFACE_SIGNATURE signature, Service::service> name {number};
#define LV_INTERFACE_NUMBER(name, number, ...) row##number,
#define LV_INTERFACE(rows) rows(LV_INTERFACE_ROW) enum class Numbers { rows(LV_INTERFACE_NUMBER) };

} // namespace lumavex
