#pragma once

#include <string>
#include <string_view>
#include <vector>

// The cache of downloads that the engines of the application and of the movie server share. A site is a
// host's name, or its address in square brackets. Any thread may call these.

namespace lumavex {

/// Each site of which the cache holds something, once, in order.
[[nodiscard]] std::vector<std::string> sitesInDownloadCache();
/// Removes what came from `site`; a bracketed site that isn't an address matches nothing.
void clearDownloadCacheForSite(std::string_view site);
void clearDownloadCache();

} // namespace lumavex
