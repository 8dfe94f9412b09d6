#pragma once

namespace lumavex::test {

/// Whether this build runs under the address sanitizer, which costs memory of its own: shadow bytes, guard zones
/// around each block, and a quarantine that holds freed blocks back from reuse.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool isAddressSanitized = true;
#else
inline constexpr bool isAddressSanitized = false;
#endif

/// Whether this build runs under any sanitizer, each of which slows a program several times over.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool isSanitized = true;
#else
inline constexpr bool isSanitized = false;
#endif

/// A bound on a program's peak memory, in megabytes, that holds in this build: `megabytes` as it stands in a plain
/// build; under the address sanitizer twice it, for the shadow and the guard zones, and its quarantine on top, with
/// room for the sanitizer's own tables, whose size varies from run to run with how soon the quarantine is recycled.
[[nodiscard]] constexpr long memoryBound(long megabytes)
{
    constexpr long quarantineMegabytes = 256;
    constexpr long runtimeMegabytes = 96;
    return isAddressSanitized ? 2 * megabytes + quarantineMegabytes + runtimeMegabytes : megabytes;
}

/// A bound on a program's time that holds in this build: a sanitized program is allowed four times as long.
[[nodiscard]] constexpr double timeBound(double seconds) { return isSanitized ? 4 * seconds : seconds; }

} // namespace lumavex::test
