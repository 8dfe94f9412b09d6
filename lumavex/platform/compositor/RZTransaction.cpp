/*
 * Keeps the calling thread's open transactions as a stack linked through _outer, with innermost at
 * its top, and passes deferred work outward until the last one closes.
 */
#include <lumavex/platform/compositor/RZTransaction.h>

namespace lumavex {
namespace {
thread_local RZTransaction* innermost = nullptr;
}

RZTransaction::RZTransaction(const Settings& settings)
    : _outer(std::exchange(innermost, this))
    , _disablesActions(settings.disablesActions.value_or(_outer && _outer->_disablesActions))
    , _animationDuration(
          settings.animationDuration.value_or(_outer ? _outer->_animationDuration : RZBasicAnimation::defaultDuration))
{
}

RZTransaction::~RZTransaction()
{
    // Popping first makes whenClosed hand the work to the outer transaction, or refuse it so that
    // it runs here. It also keeps _deferred from growing during the loop.
    innermost = _outer;
    for (const auto& work : _deferred) {
        if (!whenClosed(work))
            work();
    }
}

double RZTransaction::animationDuration()
{
    if (!innermost)
        return RZBasicAnimation::defaultDuration;
    return innermost->_disablesActions ? 0 : innermost->_animationDuration;
}

bool RZTransaction::whenClosed(std::function<void()> work)
{
    if (innermost)
        innermost->_deferred.push_back(std::move(work));
    return innermost != nullptr;
}

} // namespace lumavex
