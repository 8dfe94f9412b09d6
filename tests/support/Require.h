#pragma once

#include <lumavex/platform/base/ZKError.h>

#include <stdexcept>
#include <string>

namespace lumavex::test {

/// For a step outside a test's body that what follows needs: a failure ends the run with its status.
inline void require(Errstat status)
{
    if (status != noErr)
        throw std::runtime_error("failed with status " + std::to_string(std::int32_t(status)));
}

} // namespace lumavex::test
