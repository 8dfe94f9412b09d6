#pragma once

#include <lumavex/backends/legacy/RemoteObject.h>

#include <type_traits>
#include <utility>

namespace lumavex::remote {

// Most methods of a helper in LumavexServer do nothing but pass their argument to one selector or routine and give
// back its answer. Such a method is written as a row that names the method and what answers it; its signature is
// the helper's own, taken from the class that declares it, so the row can't drift from the contract.

template <class Method>
struct MethodOfOne;

template <class Class, class Result, class Argument>
struct MethodOfOne<Result (Class::*)(Argument)> {
    using ResultType = Result;
    using ArgumentType = Argument;
};

/// Asks the server through a selector or a routine of no arguments besides the object.
template <class Result, class Row>
Result ask(const RemoteObject& remote, Row row)
{
    if constexpr (requires { remote.get(row); })
        return static_cast<Result>(remote.get(row));
    else
        return static_cast<Result>(remote.call(row));
}

/// Passes one argument through a selector's setter or query, or a routine of one argument besides the object.
template <class Result, class Row, class Argument>
Result pass(const RemoteObject& remote, Row row, const Argument& argument)
{
    if constexpr (std::is_void_v<Result> && requires { remote.set(row, argument); })
        remote.set(row, argument);
    else if constexpr (requires { remote.get(row, argument); })
        return static_cast<Result>(remote.get(row, argument));
    else
        return static_cast<Result>(remote.call(row, argument));
}

} // namespace lumavex::remote

// These expand inside a class that has a `RemoteObject _remote` and names the helper class it implements
// `Forwarded`.

/// A method of no arguments that only asks `row`, a selector or a routine.
#define LV_REMOTE(method, row)                                                                                         \
    decltype(std::declval<Forwarded&>().method()) method() override                                                    \
    {                                                                                                                  \
        return ::lumavex::remote::ask<decltype(std::declval<Forwarded&>().method())>(_remote, row);                    \
    }

/// A method of one argument that only passes it to `row`, a selector or a routine.
#define LV_REMOTE_1(method, row)                                                                                       \
    ::lumavex::remote::MethodOfOne<decltype(&Forwarded::method)>::ResultType method(                                   \
        ::lumavex::remote::MethodOfOne<decltype(&Forwarded::method)>::ArgumentType argument) override                  \
    {                                                                                                                  \
        return ::lumavex::remote::pass<::lumavex::remote::MethodOfOne<decltype(&Forwarded::method)>::ResultType>(      \
            _remote, row, argument);                                                                                   \
    }

/// A getter and its setter on one selector.
#define LV_REMOTE_PROPERTY(getter, setter, row) LV_REMOTE(getter, row) LV_REMOTE_1(setter, row)
