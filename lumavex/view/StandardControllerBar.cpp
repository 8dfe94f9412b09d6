#include <lumavex/view/StandardControllerBar.h>

namespace lumavex {

std::shared_ptr<LVMovieControllerView> StandardControllerBar::make(const DWRect&) { return nullptr; }

} // namespace lumavex
