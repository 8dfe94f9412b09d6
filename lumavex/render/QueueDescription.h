#pragma once

#include <lumavex/platform/media/PXImageBuffer.h>
#include <lumavex/platform/media/TLTime.h>

namespace lumavex {

// The debugging texts of the time and frame queues, from a line for each entry.

[[nodiscard]] std::string describeTimeQueue(
    std::string_view className, const void* queue, const std::vector<std::string>& entries);
[[nodiscard]] std::string describeFrameQueue(
    std::string_view className, const void* queue, const std::vector<std::string>& entries);
[[nodiscard]] std::string describeQueuedFrame(const PXImageBufferRef& buffer, std::string_view time);
[[nodiscard]] std::string describeQueuedTime(TLTime time);

} // namespace lumavex
