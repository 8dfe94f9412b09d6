#pragma once

#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {

/// The body of `initWithCoder` for views and cells: makes a T from those arguments and lets its
/// `decodeWithCoder`, which begins with that of its base class, fill it in. Null when that refuses.
template <class T, class... Arguments>
[[nodiscard]] std::shared_ptr<T> decodeNew(ZKDecoder& coder, Arguments&&... arguments)
{
    auto object = std::make_shared<T>(std::forward<Arguments>(arguments)...);
    coder.willDecodeContentsOf(object);
    return object->decodeWithCoder(coder) ? object : nullptr;
}

/// Reads a value into a field of the same type, leniently.
template <class T>
void decodeField(ZKDecoder& coder, T& field, std::string_view key, ZKDecoder::Classes classes = {})
{
    field = coder.decode(key, classes).to<T>();
}

} // namespace lumavex
