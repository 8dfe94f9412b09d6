#pragma once

#include <lumavex/protocol/WireTypes.h>

#include <algorithm>
#include <array>

namespace lumavex {

/// The properties that travel through the typed calls, a constant for each row of Selectors.def.
namespace selector {

using namespace wire;

#define LV_SELECTOR(type, name, code, getting, setting, ...)                                                           \
    inline constexpr type##Row<Service::getting, Service::setting> name {code, #name};
#include <lumavex/protocol/Selectors.def>

/// Where a row's code travels.
struct CarriedCode {
    Carrier carrier;
    std::uint32_t code;
    auto operator<=>(const CarriedCode&) const = default;
};

inline constexpr auto carriedCodes = std::to_array<CarriedCode>({
#define LV_SELECTOR(type, name, ...) {name.carriedBy, name.code},
#include <lumavex/protocol/Selectors.def>
});

[[nodiscard]] consteval bool eachCodeIsOnce()
{
    auto sorted = carriedCodes;
    std::ranges::sort(sorted);
    return std::ranges::adjacent_find(sorted) == sorted.end();
}
static_assert(eachCodeIsOnce(), "Two rows of Selectors.def that one routine carries have one code");

/// The name of the row that a code travels for, or nothing when no row has it.
template <Carrier carrier>
[[nodiscard]] constexpr std::string_view nameOf(Selector<carrier> selector)
{
    std::string_view name;
    auto nameBy = [&](const auto& row) {
        if (row.carriedBy == carrier && row.code == selector.code)
            name = row.name;
    };
#define LV_SELECTOR(type, name, ...) nameBy(name);
#include <lumavex/protocol/Selectors.def>
    return name;
}

} // namespace selector

} // namespace lumavex
