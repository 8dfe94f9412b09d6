/*
 * Lists and clears the shared disk cache by site, reading each entry's identifier as a URL and
 * comparing lowercased hosts, so that listing and clearing agree on a name whatever its case.
 */
#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/movie/DownloadCache.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/ZKURL.h>
#include <lumavex/platform/oxil/OxilDiskCache.h>

#include <set>

namespace lumavex {
namespace {

std::string hostOf(const std::string& identifier)
{
    return lowercased(ZKURL::URLWithString(identifier).value_or(ZKURL()).host());
}

} // namespace

std::vector<std::string> sitesInDownloadCache()
{
    std::set<std::string> sites;
    for (const std::string& identifier : OxilDiskCache::sharedCache().checkedInIDs()) {
        // The set folds the many entries of one host into one site. An entry without a host
        // belongs to no site and isn't listed.
        if (std::string host = hostOf(identifier); !host.empty())
            sites.insert(isIPAddress(host) ? "[" + host + "]" : host);
    }
    return {sites.begin(), sites.end()};
}

void clearDownloadCacheForSite(std::string_view site)
{
    if (site.starts_with('[') && site.ends_with(']')) {
        site = site.substr(1, site.size() - 2);
        if (!isIPAddress(site))
            return;
    }
    auto cache = OxilDiskCache::sharedCache();
    for (const std::string& identifier : cache.checkedInIDs()) {
        // An empty site matches nothing, even though entries without a host have an empty one too.
        if (!site.empty() && hostOf(identifier) == lowercased(site))
            cache.remove(identifier);
    }
}

void clearDownloadCache()
{
    auto cache = OxilDiskCache::sharedCache();
    for (const std::string& identifier : cache.checkedInIDs())
        cache.remove(identifier);
}

} // namespace lumavex
