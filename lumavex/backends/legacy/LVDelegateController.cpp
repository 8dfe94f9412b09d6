#include <lumavex/backends/legacy/LVDelegateController.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/ZKException.h>

#include <condition_variable>

namespace lumavex {
namespace {

using enum DelegateQuestionType;
using namespace std::chrono_literals;

struct Outcome {
    std::optional<DelegateAnswer> answer;
    /// Kept until the server has read its proxy.
    std::shared_ptr<LVMovie> externalMovie;
};

/// Passes one question from the listener to the main thread. Either the main thread takes it up and
/// the listener waits for the outcome, or the listener gives up first and the main thread leaves it.
class HandOff {
public:
    void callDelegateWithCancel(const std::function<Outcome()>& ask)
    {
        if (!advance(State::Pending, State::Taken))
            return;
        runCatching([&] { _outcome = ask(); });
        advance(State::Taken, State::Done);
    }

    Outcome timedWait(std::chrono::microseconds limit)
    {
        std::unique_lock lock(_mutex);
        if (!_changed.wait_for(lock, limit, [this] { return _state != State::Pending; })) {
            _state = State::Cancelled;
            return {};
        }
        _changed.wait(lock, [this] { return _state == State::Done; });
        return std::move(_outcome);
    }

private:
    enum class State { Pending, Taken, Cancelled, Done };

    bool advance(State from, State to)
    {
        std::scoped_lock lock(_mutex);
        if (_state != from)
            return false;
        _state = to;
        _changed.notify_one();
        return true;
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    State _state = State::Pending;
    Outcome _outcome;
};

Outcome ask(const LVMovieDelegate& delegate, const DelegateQuestion& question)
{
    if (!(LVDelegateController::maskForDelegate(&delegate) & std::int64_t(question.type)))
        return {};
    if (question.type == ExternalMovie) {
        auto external = delegate.externalMovie(question.attributes);
        return {DelegateAnswer {external ? external->proxy() : 0, true}, external};
    }
    auto movie = std::dynamic_pointer_cast<LVMovie>(
        LumavexServerController::sharedServerController().objectForProxy(question.movie));
    if (!movie)
        return {};
    auto answered = [](bool yes) { return Outcome {DelegateAnswer {yes, true}}; };
    if (question.type == ShouldTask)
        return answered(delegate.movieShouldTask(*movie));
    if (question.type == LinkToURL)
        return answered(delegate.movieLinkToURL(*movie, question.url));
    return answered(delegate.movieShouldContinueOperation(
        *movie, question.operation, LVMovieOperationPhase(question.phase), question.percent, question.attributes));
}

Outcome askOnMainThread(const std::weak_ptr<LVMovieDelegate>& weakDelegate, const DelegateQuestion& question,
    const MachRight& temporaryPort)
{
    // A main thread that is waiting for the server, most often for the save that asks whether to go
    // on, would take the question up only after the server had given up on it, and so could never
    // cancel. It does nothing meanwhile, so the delegate is asked here in its stead. Other questions
    // keep to the main thread.
    if (question.type == ShouldContinue && MainThreadServerWait::isWaiting()) {
        auto redirection = LumavexServerController::sharedServerController().changeServerPort(temporaryPort);
        auto delegate = weakDelegate.lock();
        Outcome outcome;
        runCatching([&] { outcome = delegate ? ask(*delegate, question) : Outcome(); });
        MainThreadServerWait::didWorkForMainThread();
        return outcome;
    }
    auto handOff = std::make_shared<HandOff>();
    // The references are used only once the question has been taken up, and then we wait here.
    DispatchQueue::main()->async([handOff, &weakDelegate, &question, &temporaryPort] {
        handOff->callDelegateWithCancel([&] {
            auto redirection = LumavexServerController::sharedServerController().changeServerPort(temporaryPort);
            auto delegate = weakDelegate.lock();
            return delegate ? ask(*delegate, question) : Outcome();
        });
    });
    return handOff->timedWait(question.type == ShouldContinue ? 2ms : 30ms);
}

} // namespace

LVDelegateController& LVDelegateController::sharedDelegateController()
{
    static auto& controller = *new LVDelegateController;
    return controller;
}

std::int64_t LVDelegateController::maskForDelegate(const LVMovieDelegate* delegate)
{
    if (!delegate)
        return 0;
    auto bit = [](const auto& member, DelegateQuestionType type) { return member ? std::int64_t(type) : 0; };
    return bit(delegate->externalMovie, ExternalMovie) | bit(delegate->movieShouldTask, ShouldTask)
        | bit(delegate->movieShouldContinueOperation, ShouldContinue) | bit(delegate->movieLinkToURL, LinkToURL);
}

void LVDelegateController::setDelegateOfMovie(wire::Proxy movie, const std::shared_ptr<LVMovieDelegate>& delegate)
{
    callServer(routine::setDelegate, movie, delegate ? tokenForDelegate(delegate) : 0, maskForDelegate(delegate.get()));
}

std::int64_t LVDelegateController::tokenForDelegate(const std::shared_ptr<LVMovieDelegate>& delegate)
{
    std::scoped_lock lock(_mutex);
    std::erase_if(_delegates, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [token, known] : _delegates) {
        if (!known.owner_before(delegate) && !delegate.owner_before(known))
            return token;
    }
    _delegates[++_lastToken] = delegate;
    return _lastToken;
}

std::weak_ptr<LVMovieDelegate> LVDelegateController::delegateForToken(std::int64_t token) const
{
    std::scoped_lock lock(_mutex);
    auto entry = _delegates.find(token);
    return entry == _delegates.end() ? std::weak_ptr<LVMovieDelegate>() : entry->second;
}

std::unique_ptr<PortListener> LVDelegateController::listenOnDelegatePort(MachPort port)
{
    return std::make_unique<PortListener>("Lumavex: listenOnDelegatePort", std::move(port),
        [this](MachMessage& request) { handleDelegateCall(request); });
}

void LVDelegateController::handleDelegateCall(MachMessage& request) const
{
    if (request.identifier != DelegateCall::requestIdentifier)
        return;
    DelegateCall call(request);
    Outcome outcome;
    if (auto question = call.question()) {
        if (auto delegate = delegateForToken(question->token); !delegate.expired())
            outcome = askOnMainThread(delegate, *question, DelegateCall::temporaryPortOf(request));
    }
    call.finish(outcome.answer);
    request.reply.send(DelegateCall::reply());
    if (outcome.externalMovie)
        DispatchQueue::main()->async([movie = std::move(outcome.externalMovie)] { });
}

} // namespace lumavex
