#pragma once

#include <lumavex/platform/compositor/RZBasicAnimation.h>

namespace lumavex {

/// Groups the changes that the calling thread makes to layers during a scope, and says how they are animated.
///
/// Changes reach the screen together on the next pass of the run loop, and never while a transaction is
/// open. Transactions nest; an inner one starts with the settings of the outer.
class [[nodiscard]] RZTransaction {
public:
    struct Settings {
        std::optional<bool> disablesActions;
        /// In seconds.
        std::optional<double> animationDuration;
    };
    static constexpr Settings withoutActions {true, std::nullopt};

    explicit RZTransaction(const Settings& settings);
    RZTransaction(const RZTransaction&) = delete;
    ~RZTransaction();

    /// How long a change that is made now takes; 0 when it isn't animated.
    [[nodiscard]] static double animationDuration();
    /// Runs `work` when the outermost transaction ends. False, doing nothing, when none is open.
    static bool whenClosed(std::function<void()> work);

private:
    RZTransaction* const _outer;
    const bool _disablesActions;
    const double _animationDuration;
    std::vector<std::function<void()>> _deferred;
};

} // namespace lumavex
