#pragma once

#include <lumavex/platform/ipc/KonveyMessage.h>

#include <functional>

namespace lumavex {

/// The main loop of a service. It runs the main run loop and hands it the client's messages; what
/// `handler` returns is the reply, if the client waits for one.
///
/// It returns the process's exit status when the client has gone. A service that is still busy a
/// moment after that is ended where it stands.
[[nodiscard]] int runKonveyService(const std::function<Dictionary(const Dictionary&)>& handler);

} // namespace lumavex
