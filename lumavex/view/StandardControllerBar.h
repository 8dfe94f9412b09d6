#pragma once

#include <lumavex/backends/legacy/LVMovieControllerView.h>

namespace lumavex {

/// The standard controller bar, as a movie view hosts it.
class StandardControllerBar {
public:
    [[nodiscard]] static constexpr double defaultHeight() { return 16; }
    /// Null when the standard bar can't be made.
    [[nodiscard]] static std::shared_ptr<LVMovieControllerView> make(const DWRect& frame);
};

} // namespace lumavex
