#pragma once

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/MovieTypes.h>
#include <lumavex/protocol/Routines.h>
#include <lumavex/protocol/Selectors.h>

namespace lumavex {

[[nodiscard]] std::vector<std::shared_ptr<LVTrack>> tracksFor(const wire::Proxies& proxies);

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

    /// Reads a property, which the server answers, or else this doesn't compile; a time query takes its time.
    template <class Row, class... Extra>
        requires requires { Row::carriedBy; }
    [[nodiscard]] auto get(Row row, const Extra&... extra) const
    {
        if constexpr (Row::carriedBy == wire::Carrier::ofTracks)
            return tracksFor(askServer(row, _proxy, extra...));
        else
            return askServer(row, _proxy, extra...);
    }

    /// Sets a property, which the server answers, or else this doesn't compile. The setters are one-way, and
    /// report nothing themselves: a refusal of the server's, or of this end's for a value that doesn't fit its
    /// row, is logged and is given by the movie's next `status()`; a send fails only once the server has gone,
    /// which the controller announces.
    template <class Row, class Value>
        requires requires { Row::carriedBy; }
    void set(Row row, const Value& value, std::string_view method = {}) const
    {
        didSet(method.empty() ? row.name : method, tellServer(row, _proxy, value));
    }

    /// The movie whose `status()` gives a refusal of a call on this object: its own proxy unless told otherwise.
    void setStatusHolder(std::function<wire::Proxy()> holder) { _statusHolder = std::move(holder); }

    // Movies and tracks have annotations alike.
    void setAnnotation(const wire::Text& text, Tetrakind type) const;
    void setAnnotations(const Dictionary& annotations) const;

private:
    /// Keeps a refusal of this end's for the status holder, with a line in the log.
    void didSet(std::string_view method, Errstat status) const;

    const Subscription _serverUse;
    const wire::Proxy _proxy;
    const ZKObject* _standIn = nullptr;
    std::function<wire::Proxy()> _statusHolder;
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
[[nodiscard]] std::vector<std::shared_ptr<LVMetadataItem>> metadataItemsIn(const wire::List& list);
/// The server has a working directory of its own, so it is given whole paths: a relative path is
/// taken from ours, with its "." and ".." steps resolved; a whole path goes as it is written.
[[nodiscard]] std::string pathForServer(const std::string& path);

} // namespace lumavex
