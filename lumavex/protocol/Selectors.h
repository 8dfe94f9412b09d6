#pragma once

#include <lumavex/protocol/WireTypes.h>

namespace lumavex {

/// The properties that travel through the typed calls, a constant for each row of Selectors.def.
namespace selector {

using namespace wire;

#define LV_SELECTOR(type, name, code, ...) inline constexpr type##Selector name {code};
#include <lumavex/protocol/Selectors.def>

// Each code names an enumerator of the routine that carries it, so two rows that one routine would carry with
// one code don't compile.
#define LV_SELECTOR_CARRIER_Bool Bool
#define LV_SELECTOR_CARRIER_Long Long
#define LV_SELECTOR_CARRIER_Short Long
#define LV_SELECTOR_CARRIER_Int Long
#define LV_SELECTOR_CARRIER_Unsigned Long
#define LV_SELECTOR_CARRIER_UnsignedLong Long
#define LV_SELECTOR_CARRIER_Float Float
#define LV_SELECTOR_CARRIER_Fixed Fixed
#define LV_SELECTOR_CARRIER_SignedFixed Fixed
#define LV_SELECTOR_CARRIER_String String
#define LV_SELECTOR_CARRIER_Date Date
#define LV_SELECTOR_CARRIER_Time Time
#define LV_SELECTOR_CARRIER_TimeQuery TimeQuery
#define LV_SELECTOR_CARRIER_Range Range
#define LV_SELECTOR_CARRIER_Tracks Tracks
#define LV_SELECTOR_ENUMERATOR(carrier, code) LV_SELECTOR_ENUMERATOR_OF(carrier, code)
#define LV_SELECTOR_ENUMERATOR_OF(carrier, code) carrier##code
enum class SelectorCode {
#define LV_SELECTOR(type, name, code, ...) LV_SELECTOR_ENUMERATOR(LV_SELECTOR_CARRIER_##type, code),
#include <lumavex/protocol/Selectors.def>
};

} // namespace selector

} // namespace lumavex
