#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/playback/Course.h>

#include <condition_variable>

namespace lumavex {

/// One stretch of playing, or of standing still, from one change to the next. It is what the threads
/// of a player share: the movie, the course, when it began, and how far each of them has got. Seconds
/// count from its beginning. Any thread may use it.
class Performance {
public:
    enum class Part { Sound, Picture };
    /// How far a part is ready before it has done anything, and when nobody need wait for it.
    static constexpr double unready = -1;
    static constexpr double finished = std::numeric_limits<double>::infinity();

    Performance(std::shared_ptr<const Composition> movie, const Course& course, bool showsEveryFrame);

    const std::shared_ptr<const Composition> movie;
    const Course course;
    /// The clock waits for the picture, instead of frames being dropped.
    const bool showsEveryFrame;
    /// Whether reading may have to wait for a download.
    const bool isRemote;

    /// The host time of second 0; nothing until it has begun.
    [[nodiscard]] std::optional<HostTime> origin() const;
    void setOrigin(HostTime origin);
    /// If it has gone beyond that second, it goes back there.
    void holdAt(double seconds);
    /// 0 until it has begun.
    [[nodiscard]] double elapsed(HostTime now = currentHostTime()) const;
    /// Waits for it to begin and to reach that second. False when it was stopped.
    [[nodiscard]] bool waitUntil(double seconds, const std::stop_token& stop) const;

    [[nodiscard]] double readyUntil(Part part) const;
    /// It never goes back, so a job that has been replaced can do no harm.
    void setReadyUntil(Part part, double seconds);
    /// Forgets how far the picture had got, for a new job.
    void restartPicture();
    [[nodiscard]] bool waitForFirstPicture(const std::stop_token& stop) const;

private:
    mutable std::mutex _mutex;
    mutable std::condition_variable_any _changed;
    std::optional<HostTime> _origin;
    std::array<double, 2> _readyUntil {unready, unready};
};

} // namespace lumavex
