#pragma once

#include <lumavex/backends/legacy/RemoteObject.h>

#include <type_traits>
#include <utility>

namespace lumavex::remote {

// Most methods of a helper in LumavexServer do nothing but pass their argument to one selector or routine and give
// back its answer. Such a method is written once, in the row of that selector or routine, and made by the macros
// below.

template <class Method>
struct MethodOfOne;

template <class Class, class Result, class Argument>
struct MethodOfOne<Result (Class::*)(Argument)> {
    using ResultType = Result;
    using ArgumentType = Argument;
};

template <class Result, class Answer>
    requires LosslessInto<Answer, Result>
Result answerAs(Answer answer)
{
    return Result {std::move(answer)};
}

/// Asks the server through a selector or a routine of no arguments besides the object.
template <class Result, class Row>
Result ask(const RemoteObject& remote, Row row)
{
    // A method without a result reports nothing, as its row says: the routine's status only says whether it was
    // sent, a refusal of a one-way routine is kept for the movie's `status()`, and a server that has gone is
    // announced by the controller.
    if constexpr (std::is_void_v<Result>)
        static_cast<void>(remote.call(row));
    else if constexpr (requires { remote.get(row); })
        return answerAs<Result>(remote.get(row));
    else
        return answerAs<Result>(remote.call(row));
}

/// Passes one argument through a selector's setter or query, or a routine of one argument besides the object.
template <class Result, class Row, class Argument>
Result pass(const RemoteObject& remote, Row row, const Argument& argument, std::string_view method)
{
    if constexpr (std::is_void_v<Result> && requires { remote.set(row, argument, method); })
        remote.set(row, argument, method);
    else if constexpr (std::is_void_v<Result>)
        static_cast<void>(remote.call(row, argument)); // As in `ask`.
    else if constexpr (requires { remote.get(row, argument); })
        return answerAs<Result>(remote.get(row, argument));
    else
        return answerAs<Result>(remote.call(row, argument));
}

} // namespace lumavex::remote

// A row of the protocol ends with the methods of the client that do nothing but call it: `movie(kind, method…)`
// for LVMovie_Kestrane and `track(kind, method…)` for LVTrack_Kestrane, where the kind is
//   ask       a method of no arguments that only asks the row, a selector or a routine;
//   pass      a method of one argument that only passes it to the row;
//   property  a getter and its setter on one selector.
// A helper makes those methods by defining LV_FORWARDS_OF as its own word, `movie` or `track`, and including
// RemoteForwards.def in its class, which has a `RemoteObject _remote` and names the helper class that it implements
// `Forwarded`. Each method's signature is the helper's own, taken from `Forwarded`, so a wrong name or type doesn't
// compile; a method with an overloaded name can only be asked.

#define LV_FORWARD_ask(row, method)                                                                                    \
    decltype(std::declval<Forwarded&>().method()) method() override                                                    \
    {                                                                                                                  \
        return ::lumavex::remote::ask<decltype(std::declval<Forwarded&>().method())>(_remote, row);                    \
    }

#define LV_FORWARD_pass(row, method)                                                                                   \
    ::lumavex::remote::MethodOfOne<decltype(&Forwarded::method)>::ResultType method(                                   \
        ::lumavex::remote::MethodOfOne<decltype(&Forwarded::method)>::ArgumentType argument) override                  \
    {                                                                                                                  \
        return ::lumavex::remote::pass<::lumavex::remote::MethodOfOne<decltype(&Forwarded::method)>::ResultType>(      \
            _remote, row, argument, #method);                                                                          \
    }

#define LV_FORWARD_property(row, getter, setter) LV_FORWARD_ask(row, getter) LV_FORWARD_pass(row, setter)

// Of the parts of a row, one for each helper at most, the methods of the helper that LV_FORWARDS_OF names.
#define LV_FORWARDS_IN_ROW(row, ...) __VA_OPT__(LV_FORWARDS_IN_ROW_FROM_FIRST(row, __VA_ARGS__))
#define LV_FORWARDS_IN_ROW_FROM_FIRST(row, part, ...)                                                                  \
    LV_FORWARDS_IN_PART(row, part) __VA_OPT__(LV_FORWARDS_IN_ROW_FROM_SECOND(row, __VA_ARGS__))
#define LV_FORWARDS_IN_ROW_FROM_SECOND(row, part) LV_FORWARDS_IN_PART(row, part)

// `movie(kind, method…)` becomes `movie, kind, method…`, and then the methods if `movie` is the helper's word.
#define LV_FORWARDS_IN_PART(row, part) LV_FORWARDS_IN_WORDS(row, LV_FORWARD_WORDS_##part)
#define LV_FORWARD_WORDS_movie(...) movie, __VA_ARGS__
#define LV_FORWARD_WORDS_track(...) track, __VA_ARGS__
#define LV_FORWARDS_IN_WORDS(row, ...) LV_FORWARDS_FOR(row, __VA_ARGS__)
#define LV_FORWARDS_FOR(row, helper, kind, ...) LV_FORWARD_IF(LV_FORWARDS_OF, helper)(row, kind, __VA_ARGS__)
#define LV_FORWARD_IF(expanding, helper) LV_FORWARD_IF_WORDS(expanding, helper)
#define LV_FORWARD_IF_WORDS(expanding, helper) LV_FORWARD_IN_##expanding##_FOR_##helper
#define LV_FORWARD_IN_movie_FOR_movie LV_FORWARD
#define LV_FORWARD_IN_movie_FOR_track LV_NO_FORWARD
#define LV_FORWARD_IN_track_FOR_track LV_FORWARD
#define LV_FORWARD_IN_track_FOR_movie LV_NO_FORWARD
#define LV_FORWARD(row, kind, ...) LV_FORWARD_##kind(row, __VA_ARGS__)
#define LV_NO_FORWARD(...)
