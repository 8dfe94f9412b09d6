#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/base/SharedMemory.h>

namespace lumavex {

/// New shared memory that holds `parts` one after another; null when the system has none to give.
[[nodiscard]] std::shared_ptr<SharedMemory> sharedBlockOf(std::initializer_list<Bytes> parts);

} // namespace lumavex
