#pragma once

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/MovieTypes.h>
#include <lumavex/protocol/Routines.h>
#include <lumavex/protocol/Selectors.h>

namespace lumavex {

/// One reference to an object in LumavexServer, and the calls on it. It keeps the server in use
/// while it lives. Any thread may use it; without a server, calls give their defaults.
class RemoteObject {
public:
    /// Takes over the reference that came with the proxy.
    explicit RemoteObject(wire::Proxy proxy);
    ~RemoteObject();
    RemoteObject(const RemoteObject&) = delete;
    RemoteObject& operator=(const RemoteObject&) = delete;

    [[nodiscard]] wire::Proxy proxy() const { return _proxy; }
    /// Makes `object` the one that the server's notifications and replies mean by this proxy; null for none.
    void setStandIn(const std::shared_ptr<ZKObject>& object);

    template <class Result, class... Parameters>
    auto call(
        Routine<Result(wire::Proxy, Parameters...)> routine, const std::type_identity_t<Parameters>&... arguments) const
    {
        return answerOf<Routine<Result(wire::Proxy, Parameters...)>>(
            callObjectForStatus(routine, _proxy, arguments...));
    }

    /// For a routine that answers an error and a result. A call that gets no answer is an error too.
    template <class Result, class... Parameters>
    Result call(std::shared_ptr<ZKError>* error,
        Routine<wire::Results<wire::Error, Result>(wire::Proxy, Parameters...)> routine,
        const std::type_identity_t<Parameters>&... arguments) const
    {
        return answerOf<Result>(error, callObjectForStatus(routine, _proxy, arguments...));
    }

    /// The same for a routine that answers only an error.
    template <class... Parameters>
    bool attempt(std::shared_ptr<ZKError>* error, Routine<wire::Error(wire::Proxy, Parameters...)> routine,
        const std::type_identity_t<Parameters>&... arguments) const
    {
        auto [status, failure] = callObjectForStatus(routine, _proxy, arguments...);
        return succeeded(status, failure, error);
    }

    [[nodiscard]] bool get(wire::BoolSelector selector) const { return boolFromServerWithSelector(selector, _proxy); }
    [[nodiscard]] std::int64_t get(wire::LongSelector selector) const
    {
        return longFromServerWithSelector(selector, _proxy);
    }
    [[nodiscard]] float get(wire::FloatSelector selector) const
    {
        return floatFromServerWithSelector(selector, _proxy);
    }
    [[nodiscard]] std::uint32_t get(wire::FixedSelector selector) const
    {
        return fixedFromServerWithSelector(selector, _proxy);
    }
    [[nodiscard]] wire::Text get(wire::StringSelector selector) const
    {
        return stringFromServerWithSelector(selector, _proxy);
    }
    [[nodiscard]] wire::Date get(wire::DateSelector selector) const
    {
        return dateFromServerWithSelector(selector, _proxy);
    }
    [[nodiscard]] LVTime get(wire::TimeSelector selector) const { return timeFromServerWithSelector(selector, _proxy); }
    [[nodiscard]] LVTime get(wire::TimeQuerySelector selector, LVTime time) const
    {
        return timeFromServerWithSelectorAndTimeParameter(selector, _proxy, time);
    }
    [[nodiscard]] LVTimeRange get(wire::RangeSelector selector) const
    {
        return timeRangeFromServerWithSelector(selector, _proxy);
    }
    [[nodiscard]] std::vector<std::shared_ptr<LVTrack>> get(wire::TracksSelector selector) const;
    /// A value that its typed call carries as another: the answer's bits taken as its own type.
    template <int getter, class Answer>
        requires(!std::is_void_v<Answer>)
    [[nodiscard]] Answer get(wire::Selector<getter, Answer> selector) const
    {
        return static_cast<Answer>(get(carried(selector)));
    }

    // The setters are one-way. A send fails only when the server has gone, which the controller
    // announces, and a refusal reaches the movie's status; so their own statuses are let go.
    void set(wire::BoolSelector selector, bool flag) const
    {
        std::ignore = setBOOLOnServerWithSelector(flag, selector, _proxy);
    }
    void set(wire::LongSelector selector, std::int64_t value) const
    {
        std::ignore = setLongOnServerWithSelector(value, selector, _proxy);
    }
    void set(wire::FloatSelector selector, float value) const
    {
        std::ignore = setFloatOnServerWithSelector(selector, _proxy, value);
    }
    void set(wire::StringSelector selector, const wire::Text& text) const
    {
        std::ignore = setStringOnServerWithSelector(text, selector, _proxy);
    }
    void set(wire::TimeSelector selector, LVTime time) const
    {
        std::ignore = setTimeOnServerWithSelector(selector, _proxy, time);
    }
    void set(wire::RangeSelector selector, LVTimeRange range) const
    {
        std::ignore = setTimeRangeOnServerWithSelector(selector, _proxy, range);
    }
    template <class Answer>
        requires(!std::is_void_v<Answer>)
    void set(wire::Selector<5, Answer> selector, Answer value) const
    {
        set(carried(selector), std::int64_t(value));
    }

    // Movies and tracks have annotations alike.
    void setAnnotation(const wire::Text& text, Tetrakind type) const;
    void setAnnotations(const Dictionary& annotations) const;

private:
    const Subscription _serverUse;
    const wire::Proxy _proxy;
    const ZKObject* _standIn = nullptr;
};

/// 0 for null.
template <class T>
[[nodiscard]] wire::Proxy proxyOf(const std::shared_ptr<T>& object)
{
    return object ? object->proxy() : 0;
}

/// Nothing when the bytes are too few.
template <Record T>
[[nodiscard]] std::optional<T> recordIn(const Data& bytes)
{
    return Value::withRecord(T::recordName, bytes.slice(0, sizeof(T)).bytes()).template as<T>();
}

[[nodiscard]] inline std::optional<Data> unlessEmpty(Data bytes)
{
    return bytes.empty() ? std::nullopt : std::optional(bytes);
}
[[nodiscard]] std::vector<std::shared_ptr<LVTrack>> tracksFor(const wire::Proxies& proxies);
[[nodiscard]] std::vector<std::shared_ptr<LVMetadataItem>> metadataItemsIn(const wire::List& list);
/// The server has a working directory of its own, so it is given whole paths: a relative path is
/// taken from ours, with its "." and ".." steps resolved; a whole path goes as it is written.
[[nodiscard]] std::string pathForServer(const std::string& path);

} // namespace lumavex
