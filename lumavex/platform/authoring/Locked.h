#pragma once

#include <mutex>
#include <utility>

namespace lumavex {

/// A copy of `field`, read under `mutex`.
template <class T>
T locked(std::mutex& mutex, const T& field)
{
    std::lock_guard lock(mutex);
    return field;
}

template <class T, class U>
void setLocked(std::mutex& mutex, T& field, U&& value)
{
    std::lock_guard lock(mutex);
    field = std::forward<U>(value);
}

} // namespace lumavex
