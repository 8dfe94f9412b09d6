/*
 * Picks the one restriction bit that fits where movie and reference lie, local file or not, and
 * allows the reference unless it is set.
 */
#include <lumavex/platform/container/SecurityPolicy.h>

#include <lumavex/platform/base/Text.h>

namespace lumavex {

bool SecurityPolicy::allows(const ZKURL& movie, const ZKURL& reference) const
{
    if (movie.isFileURL())
        return !(restrictions & (reference.isFileURL() ? NoLocalToLocal : NoLocalToRemote));
    if (reference.isFileURL())
        return !(restrictions & NoRemoteToLocal);
    // Only the hosts are compared, whatever their case; scheme and path don't count.
    return !(restrictions & NoCrossSite) || lowercased(movie.host()) == lowercased(reference.host());
}

} // namespace lumavex
