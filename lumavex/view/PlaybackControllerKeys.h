#pragma once

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/view/LVMoviePlaybackControllerTimeValue.h>

namespace lumavex {

/// A key whose times are given out boxed, so that a bound control reads them as seconds.
template <class T>
[[nodiscard]] KeyTable::Key timeKey(
    std::string_view name, LVTime (T::*getter)() const, void (T::*setter)(LVTime) = nullptr)
{
    KeyTable::Key entry {name, [getter](ZKObject& object) {
                             return LVMoviePlaybackControllerTimeValue::valueWithLVTime(
                                 (static_cast<T&>(object).*getter)());
                         }};
    if (setter)
        entry.set
            = [setter](ZKObject& object, const Value& value) { (static_cast<T&>(object).*setter)(LVTimeValue(value)); };
    return entry;
}

} // namespace lumavex
