#pragma once

#include <functional>
#include <utility>

namespace lumavex {

/// Keeps an observer registered; destroying or resetting it ends the registration. It may outlive
/// what it observes.
///
/// Ending doesn't wait for a call that is running on another thread, so a handler that other
/// threads can reach holds its object weakly.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> end)
        : _end(std::move(end))
    {
    }
    Subscription(Subscription&& other) noexcept
        : _end(std::exchange(other._end, nullptr))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            _end = std::exchange(other._end, nullptr);
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto end = std::exchange(_end, nullptr))
            end();
    }
    explicit operator bool() const { return bool(_end); }

private:
    std::function<void()> _end;
};

} // namespace lumavex
