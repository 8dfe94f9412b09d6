#pragma once

#include <lumavex/backends/legacy/protocol/Routine.h>

namespace lumavex {

/// The interface of LumavexServer, a constant for each row of Routines.def. Each is the client's stub and
/// the server's key for dispatch.
namespace routine {

using namespace wire;

#define LV_ROUTINE_SIGNATURE(...) __VA_ARGS__
#define LV_ROUTINE(name, number, signature, ...) inline constexpr Routine<LV_ROUTINE_SIGNATURE signature> name {number};
#define LV_ROUTINE_UNANSWERED(name, number, signature, unanswered, ...)                                                \
    inline constexpr Routine<LV_ROUTINE_SIGNATURE signature> name {number, unanswered};
#include <lumavex/backends/legacy/protocol/Routines.def>
#undef LV_ROUTINE_SIGNATURE

} // namespace routine

} // namespace lumavex
