#pragma once

#include <lumavex/platform/authoring/WPExport.h>

#include <stop_token>

namespace lumavex {

/// Carries out an export on the calling thread, with helper threads of its own, and answers its
/// status. `progress` is told fractions from 0 to 1, on the calling thread. On failure or a stop
/// nothing is left at the destination or beside it. A failure to read or write also gives its error.
WPStatus transcode(const WPExport& exportRef, std::stop_token stop, const std::function<bool(double)>& progress,
    std::shared_ptr<ZKError>* error = nullptr);

} // namespace lumavex
