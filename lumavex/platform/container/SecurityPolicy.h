#pragma once

#include <lumavex/platform/base/ZKURL.h>

#include <cstdint>
#include <functional>

namespace lumavex {

/// Which other files and sites a movie may refer to.
struct SecurityPolicy {
    enum Restriction : std::int32_t {
        NoRemoteToLocal = 0x2,
        NoLocalToRemote = 0x4,
        /// From one host to another.
        NoCrossSite = 0x8,
        NoLocalToLocal = 0x10,
    };

    std::int32_t restrictions = NoCrossSite | NoRemoteToLocal;

    void set(Restriction restriction, bool applies)
    {
        restrictions = applies ? restrictions | restriction : restrictions & ~restriction;
    }
    [[nodiscard]] bool allows(const ZKURL& movie, const ZKURL& reference) const;

    /// For `OpenOptions::allowsReference`.
    [[nodiscard]] std::function<bool(const ZKURL&)> referenceCheck(ZKURL movie) const
    {
        return [policy = *this, movie = std::move(movie)](
                   const ZKURL& reference) { return policy.allows(movie, reference); };
    }
};

} // namespace lumavex
