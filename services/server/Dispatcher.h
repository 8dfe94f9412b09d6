#pragma once

#include <lumavex/protocol/Carriers.h>
#include <lumavex/protocol/Selectors.h>
#include <services/server/HandlerCall.h>

#include <map>

namespace lumavex {

/// Checks each request against its row of the routine table, and calls the handler bound to it:
///
///     dispatcher.on(routine::trackOfIndex, &ServerMovie::trackOfIndex);
///     dispatcher.property(selector::rate, &ServerMovie::rate, &ServerMovie::setRate);
///     dispatcher.get(selector::hasSkin, [](ServerMovie&) { return false; });
///
/// A handler is a function or a member function that takes the routine's arguments. For a proxy it
/// takes a reference to the kind of object it serves, or a shared pointer if proxy 0 is fine, or
/// ServerItself. For something that may be absent it takes the optional, or else the thing itself;
/// an absent dictionary or array is then empty. Objects that it returns, alone or in a vector or
/// tuple, become proxies with a reference each.
///
/// One routine may have a handler for each kind of object: the first whose parameters fit is called.
/// If none fits, the answer is `errInvalidArgument`; if none has the selector's code, `errUnknownSelector`; and if
/// the routine has none at all, `errUnknownRoutine`.
///
/// A handler refuses by throwing the status that the routine is to answer in place of its result,
/// `throw Errstat {errEditingNotAllowed}`: the same `Errstat` that travels back, so a failure has no
/// shape of its own in the server. The dispatcher catches it, and it never leaves the server.
class Dispatcher {
public:
    explicit Dispatcher(ObjectTable& objects)
        : _objects(objects)
    {
    }

    template <class Signature, class Handler>
    void on(Routine<Signature> routine, Handler handler)
    {
        bind(routine, 0, std::move(handler));
    }

    template <class Row, class Handler>
    void get(Row row, Handler handler)
    {
        bind(CarrierRoutines<Row::carriedBy>::reader, row.code, std::move(handler));
    }

    template <class Row, class Handler>
    void set(Row row, Handler handler)
    {
        bind(CarrierRoutines<Row::carriedBy>::writer, row.code, std::move(handler));
    }

    template <class Row, class Getter, class Setter>
    void property(Row row, Getter read, Setter write)
    {
        get(row, std::move(read));
        set(row, std::move(write));
    }

    /// Whether a handler is bound to the routine, for one selector code at least.
    [[nodiscard]] bool answers(std::int32_t identifier) const { return _entries.contains(identifier); }
    /// Whether a handler is bound to the routine for the selector code.
    [[nodiscard]] bool answers(std::int32_t identifier, std::uint32_t code) const
    {
        auto entry = _entries.find(identifier);
        return entry != _entries.end() && entry->second->answers(code);
    }

    /// Always answers. An exception from a handler is logged, and answered as an error. A one-way
    /// request that fails, or that no handler takes, has nobody to answer: it is logged, and the
    /// object that it was for, if any, keeps its status for the client's next question
    /// (`ServerObject::takeRefusal`).
    void serve(MachMessage& request);

private:
    struct AnyEntry {
        virtual ~AnyEntry() = default;
        /// `addressed` becomes the proxy that the request is for, once its arguments are read.
        virtual Errstat serve(const MachMessage& request, MessageWriter& results, wire::Proxy& addressed) const = 0;
        [[nodiscard]] virtual bool answers(std::uint32_t code) const = 0;
    };

    template <class Row>
    struct Entry final : AnyEntry {
        /// By selector code. Each answers whether the arguments fitted it.
        std::multimap<std::uint32_t, std::function<bool(const typename Row::Arguments&, MessageWriter&)>> handlers;

        Errstat serve(const MachMessage& request, MessageWriter& results, wire::Proxy& addressed) const override
        {
            auto [status, arguments] = Row::unpack(request);
            if (status != noErr)
                return status;
            addressed = addressedBy(arguments);
            auto code = std::apply(
                [](const auto&... each) { return (handlerCall::selectorCodeOf(each) + ... + 0u); }, arguments);
            auto [handler, end] = handlers.equal_range(code);
            if (handler == end)
                return errUnknownSelector;
            for (; handler != end; ++handler) {
                if (handler->second(arguments, results))
                    return noErr;
            }
            return errInvalidArgument;
        }

        [[nodiscard]] bool answers(std::uint32_t code) const override { return handlers.contains(code); }
    };

    /// The object that a routine's arguments address, or 0 if they address none.
    template <class Arguments>
    static wire::Proxy addressedBy(const Arguments& arguments)
    {
        if constexpr (std::tuple_size_v<Arguments> > 0) {
            if constexpr (std::same_as<std::tuple_element_t<0, Arguments>, wire::Proxy>)
                return std::get<0>(arguments);
        }
        return 0;
    }
    /// The same for a request that no handler takes, read by its row of the table, if it has one.
    static wire::Proxy addressedBy(const MachMessage& request);

    void refuseOneWay(const MachMessage& request, wire::Proxy addressed, Errstat status);
    /// The routine that a request is for, or the property that it sets, for the log.
    static std::string nameOf(const MachMessage& request);

    template <class Row, class Handler>
    void bind(Row row, std::uint32_t selectorCode, Handler handler)
    {
        auto& entry = _entries[row.identifier()];
        if (!entry)
            entry = std::make_unique<Entry<Row>>();
        static_cast<Entry<Row>&>(*entry).handlers.emplace(selectorCode,
            [this, handler = std::move(handler)](const typename Row::Arguments& arguments, MessageWriter& results) {
                auto passed = std::apply(
                    [](const auto&... each) { return std::tuple_cat(handlerCall::unlessSelector(each)...); },
                    arguments);
                return call<Row>(handler, decltype(handlerCall::parametersOf(handler))(), passed, results);
            });
    }

    template <class Row, class Handler, class... Parameters, class... Arguments>
    bool call(const Handler& handler, handlerCall::Parameters<Parameters...>, const std::tuple<Arguments...>& arguments,
        MessageWriter& results)
    {
        static_assert(sizeof...(Parameters) == sizeof...(Arguments), "A handler takes all of its routine's arguments");
        auto callIfAllFit = [&](auto... values) {
            if (!(values && ...))
                return false;
            if constexpr (Row::hasResult)
                results.put(handlerCall::delivered<typename Row::ResultValue>(
                    _objects, std::invoke(handler, handlerCall::unpinned(*values)...)));
            else
                std::invoke(handler, handlerCall::unpinned(*values)...);
            return true;
        };
        return std::apply(
            [&](Arguments... each) { return callIfAllFit(handlerCall::resolved<Parameters>(_objects, each)...); },
            arguments);
    }

    ObjectTable& _objects;
    std::unordered_map<std::int32_t, std::unique_ptr<AnyEntry>> _entries;
};

} // namespace lumavex
