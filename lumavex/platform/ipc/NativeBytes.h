#pragma once

#include <lumavex/platform/base/Data.h>

#include <cstring>
#include <optional>
#include <type_traits>

namespace lumavex {

/// The bytes of a number or a plain struct, in this machine's order.
template <class T>
    requires std::is_trivially_copyable_v<T>
[[nodiscard]] Bytes nativeBytes(const T& value)
{
    return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

/// Takes `count` bytes from the front of `bytes`; nothing when there are fewer.
[[nodiscard]] inline std::optional<Bytes> takeBytes(Bytes& bytes, std::uint64_t count)
{
    if (count > bytes.size())
        return std::nullopt;
    Bytes taken = bytes.first(count);
    bytes = bytes.subspan(count);
    return taken;
}

/// The same for a copy of a number or a plain struct, which a peer can no longer change.
template <class T>
    requires std::is_trivially_copyable_v<T>
[[nodiscard]] std::optional<T> takeNative(Bytes& bytes)
{
    auto taken = takeBytes(bytes, sizeof(T));
    if (!taken)
        return std::nullopt;
    T value;
    std::memcpy(static_cast<void*>(&value), taken->data(), sizeof value);
    return value;
}

} // namespace lumavex
