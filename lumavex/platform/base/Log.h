#pragma once

#include <lumavex/platform/base/Subscription.h>

#include <string>
#include <string_view>

namespace lumavex {

/// Writes a line to standard error, after the log's name. Any thread may call it.
void logLine(std::string_view line);

/// What begins each line on standard error: the program's name until it is set.
void setLogName(std::string name);

/// Sends the log to `receiver` instead, for as long as the subscription lives. The receiver is
/// called by one thread at a time.
Subscription captureLog(std::function<void(std::string_view)> receiver);

} // namespace lumavex
