#pragma once

#include <lumavex/lumavex.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <tests/support/Clips.h>
#include <tests/support/Frames.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>

namespace lumavex::test {

/// In the clips' thirtieths of a second.
constexpr LVTime frames(std::int64_t count) { return LVMakeTime(count, 30); }
inline double secondsOf(LVTime time) { return LVTimeToOxilTime(time).seconds(); }

/// Opens a path or a URL as an application would, and waits for the outcome.
inline std::shared_ptr<LVMovie> openForPlayback(const Value& source, Dictionary attributes = {})
{
    attributes.set(source.isString() ? LVMovieFileNameAttribute : LVMovieURLAttribute, source);
    attributes.set(LVMovieOpenForPlaybackAttribute, true);
    auto movie = LVMovie::movieWithAttributes(attributes);
    if (!movie || !waitUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; }))
        throw std::runtime_error("Couldn't open " + source.description());
    drainRunLoop();
    return movie;
}

/// The user information of a movie's notifications of one name, which must come on the main thread.
struct Heard : std::vector<Dictionary> {
    Heard(const std::shared_ptr<LVMovie>& movie, std::string_view name)
        : _observation(ZKNotificationCenter::defaultCenter().addObserver(
              name, movie, [this](const ZKNotification& notification) {
                  EXPECT_EQ(ZKRunLoop::currentRunLoop(), ZKRunLoop::mainRunLoop());
                  push_back(notification.userInfo);
              }))
    {
    }

    [[nodiscard]] bool comesTo(std::size_t count) const
    {
        return waitUntil([&] { return size() >= count; });
    }

private:
    Subscription _observation;
};

/// Takes a movie's frames as a renderer does.
class Screen final : public LVImageConsumer {
public:
    static std::shared_ptr<Screen> showing(LVMovie& movie)
    {
        auto screen = std::make_shared<Screen>();
        movie.addImageConsumer(screen);
        return screen;
    }

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override
    {
        const auto& pixels = dynamic_cast<const PXPixelBuffer&>(*buffer);
        int number = readBarCode(pixels);
        std::scoped_lock lock(_mutex);
        _numbers[hostTime] = number;
        _widths[hostTime] = pixels.width();
    }

    void flushImageBuffersAfterHostTime(HostTime hostTime) override
    {
        std::scoped_lock lock(_mutex);
        _numbers.erase(_numbers.upper_bound(hostTime), _numbers.end());
        _widths.erase(_widths.upper_bound(hostTime), _widths.end());
    }

    /// Every frame that has been on screen, with its width in pixels, repeats and all.
    std::vector<std::pair<int, int>> shownWithWidths()
    {
        std::scoped_lock lock(_mutex);
        std::vector<std::pair<int, int>> seen;
        for (auto [time, number] : _numbers) {
            if (time <= currentHostTime())
                seen.emplace_back(number, _widths[time]);
        }
        return seen;
    }

    /// The bar codes that have been on screen since then, without repeats.
    std::vector<int> shown(HostTime since = 0)
    {
        std::scoped_lock lock(_mutex);
        std::vector<int> seen;
        for (auto [time, number] : _numbers) {
            if (time >= since && time <= currentHostTime() && (seen.empty() || seen.back() != number))
                seen.push_back(number);
        }
        return seen;
    }

    /// When that frame last appeared.
    std::optional<HostTime> timeOf(int number)
    {
        std::scoped_lock lock(_mutex);
        auto found = std::find_if(
            _numbers.rbegin(), _numbers.rend(), [&](const auto& entry) { return entry.second == number; });
        return found == _numbers.rend() ? std::nullopt : std::optional(found->first);
    }

    [[nodiscard]] bool comesToShow(int number)
    {
        return waitUntil([&] { return shown().size() > 0 && shown().back() == number; });
    }

private:
    std::mutex _mutex;
    std::map<HostTime, int> _numbers;
    std::map<HostTime, int> _widths;
};

/// A loaded machine makes a player drop frames, so what depends on real time has several tries.
inline testing::AssertionResult inSomeTry(const std::function<testing::AssertionResult()>& attempt)
{
    constexpr int mostTries = 6;
    testing::AssertionResult result = attempt();
    for (int tries = 1; !result && tries < mostTries; ++tries)
        result = attempt();
    return result;
}

} // namespace lumavex::test
