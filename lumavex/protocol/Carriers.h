#pragma once

#include <lumavex/protocol/Routines.h>

namespace lumavex {

/// The routines that carry a kind of property: `reader`, and `writer` unless the kind is read-only.
template <wire::Carrier>
struct CarrierRoutines;

#define LV_CARRIER(kind, getter, setter)                                                                               \
    template <>                                                                                                        \
    struct CarrierRoutines<wire::Carrier::of##kind> {                                                                  \
        static constexpr auto reader = routine::getter;                                                                \
        static constexpr auto writer = routine::setter;                                                                \
    };
#define LV_CARRIER_READ_ONLY(kind, getter)                                                                             \
    template <>                                                                                                        \
    struct CarrierRoutines<wire::Carrier::of##kind> {                                                                  \
        static constexpr auto reader = routine::getter;                                                                \
    };
#include <lumavex/protocol/Carriers.def>

template <wire::Carrier carrier>
concept Writable = requires { CarrierRoutines<carrier>::writer; };

/// The type of the field in which a typed setter carries its value.
template <class Row>
struct ValueFieldOf;
template <class Result, class First, class Second, Service service>
struct ValueFieldOf<Routine<Result(wire::Proxy, First, Second), service>> {
    using type = std::conditional_t<requires { First::code; }, Second, First>;
};

/// The arguments of a typed routine in the order that it takes them, which differs from one routine to another:
/// the object first, then the selector and the value wherever the routine has them.
template <class Result, class... Parameters, Service service, wire::Carrier carrier, class... Values>
auto carriedArguments(Routine<Result(wire::Proxy, Parameters...), service>, wire::Proxy proxy,
    wire::Selector<carrier> selector, const Values&... values)
{
    static_assert(sizeof...(Parameters) == sizeof...(Values) + 1, "A typed routine takes a selector and its values");
    auto value = std::tie(values...);
    auto pick = [&]<class Parameter>(std::type_identity<Parameter>) -> Parameter {
        if constexpr (std::same_as<Parameter, wire::Selector<carrier>>)
            return selector;
        else
            return Parameter(std::get<0>(value));
    };
    return std::tuple<wire::Proxy, Parameters...>(proxy, pick(std::type_identity<Parameters>())...);
}

} // namespace lumavex
