#pragma once

#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/ipc/MachMessage.h>

namespace lumavex {

// A Konvey message is a dictionary of plain values and errors. Its top level may also hold rights.

/// Nil for the null right.
[[nodiscard]] Value konveyValueWithRight(const MachRight& right);
/// The null right for any other value.
[[nodiscard]] MachRight konveyRightInValue(const Value& value);

[[nodiscard]] MachMessage encodeKonveyMessage(const Dictionary& message);
/// Nothing for a message of another kind.
[[nodiscard]] std::optional<Dictionary> decodeKonveyMessage(const MachMessage& message);

/// Where a service finds its connection.
inline constexpr int konveyServiceDescriptor = 3;

} // namespace lumavex
