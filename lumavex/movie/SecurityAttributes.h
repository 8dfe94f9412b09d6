#pragma once

#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/container/SecurityPolicy.h>

namespace lumavex {

/// The open attributes that say what a movie may refer to. Both engines obey them.
inline constexpr std::pair<std::string_view, SecurityPolicy::Restriction> securityAttributes[] = {
    {LVSecurityPolicyNoCrossSiteAttribute, SecurityPolicy::NoCrossSite},
    {LVSecurityPolicyNoRemoteToLocalSiteAttribute, SecurityPolicy::NoRemoteToLocal},
    {LVSecurityPolicyNoLocalToRemoteSiteAttribute, SecurityPolicy::NoLocalToRemote},
    {LVSecurityPolicyNoLocalToLocalSiteAttribute, SecurityPolicy::NoLocalToLocal},
};

/// The default policy, changed by those of the attributes that are given.
[[nodiscard]] inline SecurityPolicy securityPolicyFromAttributes(const Dictionary& attributes)
{
    SecurityPolicy policy;
    for (auto [key, restriction] : securityAttributes) {
        if (attributes.contains(key))
            policy.set(restriction, attributes[key].boolValue());
    }
    return policy;
}

} // namespace lumavex
