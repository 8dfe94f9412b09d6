#pragma once

#include <lumavex/platform/graphics/ZKImage.h>
#include <services/server/ObjectTable.h>

namespace lumavex {

/// As a handler's first parameter: the request is for the server, which is proxy 0.
struct ServerItself { };

/// How a Dispatcher turns a routine's arguments into a handler's, and the handler's result into the routine's.
namespace handlerCall {

template <class... Types>
struct Parameters { };

template <class Result, class Class, class... Types>
Parameters<Class&, Types...> parametersOf(Result (Class::*)(Types...));
template <class Result, class Class, class... Types>
Parameters<Class&, Types...> parametersOf(Result (Class::*)(Types...) const);
template <class Result, class... Types>
Parameters<Types...> parametersOf(std::function<Result(Types...)>);
template <class Handler>
auto parametersOf(Handler handler) -> decltype(parametersOf(std::function(handler)));

template <class T>
concept ObjectPointer
    = detail::isInstanceOf<T, std::shared_ptr> && std::derived_from<typename T::element_type, ServerObject>;

/// Keeps an object alive during a call, in which the client may come to release it.
template <class T>
struct Pinned {
    std::shared_ptr<T> object;
};

template <class T>
T& unpinned(Pinned<T>& pinned)
{
    return *pinned.object;
}

template <class T>
T& unpinned(T& value)
{
    return value;
}

/// An optional, which is empty when the argument doesn't fit the parameter.
template <class Parameter, class Argument>
auto resolved(const ObjectTable& objects, const Argument& argument)
{
    using T = std::remove_cvref_t<Parameter>;
    if constexpr (std::same_as<T, ServerItself>) {
        return argument == 0 ? std::optional(T {}) : std::nullopt;
    } else if constexpr (std::derived_from<T, ServerObject>) {
        auto object = objects.find<T>(argument);
        return object ? std::optional(Pinned<T> {object}) : std::nullopt;
    } else if constexpr (ObjectPointer<T>) {
        auto object = objects.find<typename T::element_type>(argument);
        return object || argument == 0 ? std::optional(object) : std::nullopt;
    } else if constexpr (std::same_as<T, Dictionary> || std::same_as<T, Array>) {
        return std::optional(argument.value_or(T {}));
    } else if constexpr (detail::isInstanceOf<Argument, std::optional> && !std::same_as<T, Argument>) {
        return argument;
    } else {
        return std::optional<T>(std::in_place, static_cast<T>(argument));
    }
}

template <class Result, class T>
Result delivered(ObjectTable& objects, const T& value)
{
    if constexpr (ObjectPointer<T>) {
        return objects.retain(value);
    } else if constexpr (std::same_as<Result, wire::Proxies>) {
        Result proxies(std::in_place);
        for (const auto& object : value)
            proxies->push_back(objects.retain(object));
        return proxies;
    } else if constexpr (detail::isInstanceOf<Result, std::tuple>) {
        return [&]<std::size_t... index>(std::index_sequence<index...>) {
            return Result {delivered<std::tuple_element_t<index, Result>>(objects, std::get<index>(value))...};
        }(std::make_index_sequence<std::tuple_size_v<Result>>());
    } else {
        return static_cast<Result>(value);
    }
}

// A selector picks the handler and isn't passed to it.

template <class T>
std::tuple<const T&> unlessSelector(const T& argument)
{
    return {argument};
}

template <wire::Carrier carrier>
std::tuple<> unlessSelector(const wire::Selector<carrier>&)
{
    return {};
}

template <class T>
std::uint32_t selectorCodeOf(const T&)
{
    return 0;
}

template <wire::Carrier carrier>
std::uint32_t selectorCodeOf(const wire::Selector<carrier>& selector)
{
    return selector.code;
}

} // namespace handlerCall

} // namespace lumavex
