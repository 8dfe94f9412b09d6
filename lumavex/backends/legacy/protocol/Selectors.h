#pragma once

#include <lumavex/backends/legacy/protocol/WireTypes.h>

namespace lumavex {

/// The properties that travel through the typed calls, a constant for each row of Selectors.def.
namespace selector {

using namespace wire;

#define LV_SELECTOR(type, name, code, ...) inline constexpr type##Selector name {code};
#include <lumavex/backends/legacy/protocol/Selectors.def>

// Each code names an enumerator of its type, so two rows of one type and one code don't compile.
enum class SelectorCode {
#define LV_SELECTOR(type, name, code, ...) type##code,
#include <lumavex/backends/legacy/protocol/Selectors.def>
};

} // namespace selector

} // namespace lumavex
