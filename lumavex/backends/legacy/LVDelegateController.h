#pragma once

#include <lumavex/platform/ipc/PortListener.h>
#include <lumavex/protocol/DelegateCall.h>

#include <map>
#include <mutex>

namespace lumavex {

struct LVMovieDelegate;

/// Puts the server's questions to movie delegates, on the main thread. A question that the main
/// thread doesn't take up within moments gets its default answer, and the delegate never hears it.
class LVDelegateController {
public:
    [[nodiscard]] static LVDelegateController& sharedDelegateController();

    /// The questions that it answers, as bits of DelegateQuestionType; 0 for null.
    [[nodiscard]] static std::int64_t maskForDelegate(const LVMovieDelegate* delegate);
    /// Tells the server whom to ask about a movie, and what. The delegate is held weakly, and may be null.
    void setDelegateOfMovie(wire::Proxy movie, const std::shared_ptr<LVMovieDelegate>& delegate);

    [[nodiscard]] std::unique_ptr<PortListener> listenOnDelegatePort(MachPort port);

private:
    LVDelegateController() = default;

    std::int64_t tokenForDelegate(const std::shared_ptr<LVMovieDelegate>& delegate);
    [[nodiscard]] std::weak_ptr<LVMovieDelegate> delegateForToken(std::int64_t token) const;
    void handleDelegateCall(MachMessage& request) const;

    mutable std::mutex _mutex;
    std::map<std::int64_t, std::weak_ptr<LVMovieDelegate>> _delegates;
    std::int64_t _lastToken = 0;
};

} // namespace lumavex
