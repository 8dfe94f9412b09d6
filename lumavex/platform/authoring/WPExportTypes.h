#pragma once

#include <cstdint>
#include <memory>

// The names by which the library's own headers hold exports, sources and sessions, without the
// declarations of `WPExport.h` and `WPExportSession.h` and all that those bring in.

namespace lumavex {

/// A status of the authoring calls: 0 for success; `errno` values for a missing file or folder (2), a
/// failure to read or write (5) and a full device (28); -128 when cancelled.
using WPStatus = std::int32_t;

struct WPExport;
struct WPExportSource;
class WPExportSession;

using WPExportRef = std::shared_ptr<WPExport>;
using WPExportSourceRef = std::shared_ptr<const WPExportSource>;
using WPExportSessionRef = std::shared_ptr<WPExportSession>;

/// Names one listener of a session's notifications, for its removal.
using WPListenerID = std::uint64_t;

} // namespace lumavex
