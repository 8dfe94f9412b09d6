#include <lumavex/backends/legacy/ServerCalls.h>

#include <lumavex/core/LVError.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/ZKThread.h>

namespace lumavex {

using namespace wire;

namespace {

std::atomic<int> mainThreadWaits = 0;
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

void MainThreadServerWait::didWorkForMainThread() { workDoneForMainThread.fetch_add(1, std::memory_order_release); }

bool MainThreadServerWait::isWaiting() { return mainThreadWaits > 0; }

bool succeeded(Errstat status, const Error& failure, std::shared_ptr<ZKError>* error)
{
    return (status == noErr && !failure) || failWith(error, failure ? failure : LVErrorFromErrstat(status));
}

bool boolFromServerWithSelector(BoolSelector selector, Proxy proxy)
{
    return callServer(routine::getBOOL, proxy, selector);
}
std::int64_t longFromServerWithSelector(LongSelector selector, Proxy proxy)
{
    return callServer(routine::getLong, proxy, selector);
}
float floatFromServerWithSelector(FloatSelector selector, Proxy proxy)
{
    return callServer(routine::getFloat, proxy, selector);
}

std::uint32_t fixedFromServerWithSelector(FixedSelector selector, Proxy proxy)
{
    constexpr std::uint32_t fixedOne = 0x10000;
    auto [status, value] = callServerForStatus(routine::getFixed, proxy, selector);
    return status == noErr ? value : fixedOne;
}

Text stringFromServerWithSelector(StringSelector selector, Proxy proxy)
{
    return callServer(routine::getZKString, proxy, selector);
}
Date dateFromServerWithSelector(DateSelector selector, Proxy proxy)
{
    return callServer(routine::getZKDate, proxy, selector);
}
LVTime timeFromServerWithSelector(TimeSelector selector, Proxy proxy)
{
    return callServer(routine::getLVTime, proxy, selector);
}

LVTime timeFromServerWithSelectorAndTimeParameter(TimeQuerySelector selector, Proxy proxy, LVTime time)
{
    return callServer(routine::getLVTimeWithLVTime, proxy, selector, time);
}

LVTimeRange timeRangeFromServerWithSelector(RangeSelector selector, Proxy proxy)
{
    return callServer(routine::getLVTimeRange, proxy, selector);
}

LegacyTracks arrayOfTracksFromServerWithSelector(TracksSelector selector, Proxy proxy)
{
    return tracksWithProxies(callServer(routine::getArrayOfTracks, proxy, selector));
}

LegacyTracks tracksWithProxies(const Proxies& proxies)
{
    if (!proxies)
        return std::nullopt;
    LegacyTracks tracks(std::in_place);
    for (Proxy proxy : *proxies) {
        if (auto track = LVTrack::trackWithProxy(proxy))
            tracks->push_back(std::move(track));
    }
    return tracks;
}

Errstat setBOOLOnServerWithSelector(bool value, BoolSelector selector, Proxy proxy)
{
    return callServerForStatus(routine::setBOOL, proxy, value, selector).status;
}

Errstat setLongOnServerWithSelector(std::int64_t value, LongSelector selector, Proxy proxy)
{
    return callServerForStatus(routine::setLong, proxy, Int32(value), selector).status;
}

Errstat setFloatOnServerWithSelector(FloatSelector selector, Proxy proxy, float value)
{
    return callServerForStatus(routine::setFloat, proxy, value, selector).status;
}

Errstat setStringOnServerWithSelector(const Text& value, StringSelector selector, Proxy proxy)
{
    return callServerForStatus(routine::setZKString, proxy, selector, value).status;
}

Errstat setTimeOnServerWithSelector(TimeSelector selector, Proxy proxy, LVTime value)
{
    return callServerForStatus(routine::setLVTime, proxy, selector, value).status;
}

Errstat setTimeRangeOnServerWithSelector(RangeSelector selector, Proxy proxy, LVTimeRange value)
{
    return callServerForStatus(routine::setLVTimeRange, proxy, selector, value).status;
}

} // namespace lumavex
