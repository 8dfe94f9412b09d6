/*
 * Gives the typed calls their plain names by forwarding them to the `readFromServer` and
 * `writeToServer` templates, and holds the state that calls share across threads. One counter
 * tells other threads that the main thread is blocked in a call, and a second hands it the work
 * they did meanwhile. A locked map keeps a refused one-way call by movie until `takeKeptRefusal`
 * collects it. Failed calls are turned into error objects here as well.
 */
#include <lumavex/backends/legacy/ServerCalls.h>

#include <lumavex/core/LVError.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/ZKThread.h>

#include <map>
#include <mutex>

namespace lumavex {

using namespace wire;

namespace {

// A count and not a flag, since waits can nest: two alive on the main thread make it 2, and
// `isWaiting()` turns false only when both have ended.
std::atomic<int> mainThreadWaits = 0;

struct KeptRefusals {
    std::mutex mutex;
    /// Guarded by `mutex`.
    std::map<Proxy, Errstat> byMovie;
};
KeptRefusals& keptRefusals()
{
    // Built on first use, which the language makes safe when several threads arrive at once.
    static KeptRefusals refusals;
    return refusals;
}
std::atomic<std::uint64_t> workDoneForMainThread = 0;

} // namespace

MainThreadServerWait::MainThreadServerWait()
    : _isOnMainThread(ZKThread::isMainThread())
{
    if (_isOnMainThread)
        ++mainThreadWaits;
}

MainThreadServerWait::~MainThreadServerWait()
{
    if (!_isOnMainThread)
        return;
    --mainThreadWaits;
    // The reply came after the server had what the other thread sent it, so this sees its work.
    (void)workDoneForMainThread.load(std::memory_order_acquire);
}

// Call this after the work, not before. The release here pairs with the acquire in the destructor,
// so what was written ahead of this line is visible to a main thread that reads the new count.
void MainThreadServerWait::didWorkForMainThread() { workDoneForMainThread.fetch_add(1, std::memory_order_release); }

bool MainThreadServerWait::isWaiting() { return mainThreadWaits > 0; }

void keepRefusal(Proxy movie, Errstat status)
{
    auto& kept = keptRefusals();
    std::lock_guard lock(kept.mutex);
    // Assignment would let the latest refusal win; `try_emplace` leaves an entry that is already
    // there alone.
    kept.byMovie.try_emplace(movie, status);
}

Errstat takeKeptRefusal(Proxy movie)
{
    auto& kept = keptRefusals();
    std::lock_guard lock(kept.mutex);
    // Finding and removing happen under one lock, so a refusal is handed out once: asking again
    // right away gives `noErr`.
    auto refusal = kept.byMovie.extract(movie);
    return refusal ? refusal.mapped() : noErr;
}

bool succeeded(Errstat status, const Error& failure, std::shared_ptr<ZKError>* error)
{
    if (status == noErr && !failure)
        return true;
    // The server's own error goes first, and the status is put into words only when there is none.
    return failWith(error, failure ? failure : errorOfCall(status));
}

std::shared_ptr<ZKError> errorOfCall(Errstat status)
{
    // With no server to send to, why it couldn't be started says more than the status of the send.
    auto startFailure = status == errSendInvalidDestination
        ? LumavexServerController::sharedServerController().startFailure()
        : nullptr;
    return startFailure ? startFailure : LVErrorFromErrstat(status);
}

bool boolFromServerWithSelector(BoolSelector selector, Proxy proxy) { return readFromServer(selector, proxy); }
std::int64_t longFromServerWithSelector(LongSelector selector, Proxy proxy) { return readFromServer(selector, proxy); }
float floatFromServerWithSelector(FloatSelector selector, Proxy proxy) { return readFromServer(selector, proxy); }
std::uint32_t fixedFromServerWithSelector(FixedSelector selector, Proxy proxy)
{
    return readFromServer(selector, proxy);
}
Text stringFromServerWithSelector(StringSelector selector, Proxy proxy) { return readFromServer(selector, proxy); }
Date dateFromServerWithSelector(DateSelector selector, Proxy proxy) { return readFromServer(selector, proxy); }
LVTime timeFromServerWithSelector(TimeSelector selector, Proxy proxy) { return readFromServer(selector, proxy); }

LVTime timeFromServerWithSelectorAndTimeParameter(TimeQuerySelector selector, Proxy proxy, LVTime time)
{
    return readFromServer(selector, proxy, time);
}

LVTimeRange timeRangeFromServerWithSelector(RangeSelector selector, Proxy proxy)
{
    return readFromServer(selector, proxy);
}

LegacyTracks arrayOfTracksFromServerWithSelector(TracksSelector selector, Proxy proxy)
{
    return tracksWithProxies(readFromServer(selector, proxy));
}

LegacyTracks tracksWithProxies(const Proxies& proxies)
{
    // No list and an empty list stay distinct: the first gives `nullopt`, the second an empty
    // vector.
    if (!proxies)
        return std::nullopt;
    LegacyTracks tracks(std::in_place);
    for (Proxy proxy : *proxies) {
        // A proxy that yields no track is dropped, so three proxies can give two tracks, and
        // positions in the two lists needn't match.
        if (auto track = LVTrack::trackWithProxy(proxy))
            tracks->push_back(std::move(track));
    }
    return tracks;
}

Errstat setBOOLOnServerWithSelector(bool value, BoolSelector selector, Proxy proxy)
{
    return writeToServer(selector, proxy, value);
}
// The value arrives here in 64 bits so that `writeToServer` can check it before it is narrowed:
// 8589934592 gives `errValueDoesNotTravel`, where a cast would have sent 0.
Errstat setLongOnServerWithSelector(std::int64_t value, LongSelector selector, Proxy proxy)
{
    return writeToServer(selector, proxy, value);
}
Errstat setFloatOnServerWithSelector(FloatSelector selector, Proxy proxy, double value)
{
    return writeToServer(selector, proxy, value);
}
Errstat setStringOnServerWithSelector(const Text& value, StringSelector selector, Proxy proxy)
{
    return writeToServer(selector, proxy, value);
}
Errstat setTimeOnServerWithSelector(TimeSelector selector, Proxy proxy, LVTime value)
{
    return writeToServer(selector, proxy, value);
}
Errstat setTimeRangeOnServerWithSelector(RangeSelector selector, Proxy proxy, LVTimeRange value)
{
    return writeToServer(selector, proxy, value);
}

} // namespace lumavex
