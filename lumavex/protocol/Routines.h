#pragma once

#include <lumavex/protocol/Routine.h>

namespace lumavex {

/// The interface of LumavexServer, a constant for each row of Routines.def. Each is the client's stub and
/// the server's key for dispatch.
namespace routine {

using namespace wire;

#define LV_ROUTINE_SIGNATURE(...) __VA_ARGS__
#define LV_ROUTINE(name, number, service, signature, ...)                                                              \
    inline constexpr Routine<LV_ROUTINE_SIGNATURE signature, Service::service> name {number};
#define LV_ROUTINE_UNANSWERED(name, number, service, signature, unanswered, ...)                                       \
    inline constexpr Routine<LV_ROUTINE_SIGNATURE signature, Service::service> name {number, unanswered};
#include <lumavex/protocol/Routines.def>
#undef LV_ROUTINE_SIGNATURE

// Each number names an enumerator, so two rows of one number don't compile.
enum class RoutineNumber {
#define LV_ROUTINE(name, number, ...) row##number,
#define LV_ROUTINE_UNANSWERED(name, number, ...) row##number,
#include <lumavex/protocol/Routines.def>
};

} // namespace routine

} // namespace lumavex
