#pragma once

#include <lumavex/protocol/Routine.h>

namespace lumavex {

/// What the server sends a classic controller view of the client when the bar's look has changed.
namespace LVClassicMovieControllerViewCallback {

using namespace wire;

/// Served by the client. The context names the view; with `displayNow` it is to be drawn at once rather than on the
/// next pass. One-way, so that the server never waits for the client's drawing.
#define LV_CONTROLLER_CALLBACK_ROUTINES(ROW)                                                                           \
    ROW(LVClassicMovieControllerViewNeedsDisplay, 0, served, (OneWay(UInt64 context, Int32 displayNow)))
LV_INTERFACE(LV_CONTROLLER_CALLBACK_ROUTINES)

} // namespace LVClassicMovieControllerViewCallback

/// The controller type of the legacy engine's own bar, which the server draws.
inline constexpr std::string_view LVMovieKestraneControllerType = "Kestrane";

} // namespace lumavex
