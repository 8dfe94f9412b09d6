#pragma once

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKObject.h>

#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace lumavex {

inline constexpr std::string_view ZKDefaultRunLoopMode = "ZKDefaultRunLoopMode";
inline constexpr std::string_view ZKEventTrackingRunLoopMode = "ZKEventTrackingRunLoopMode";
inline constexpr std::string_view ZKModalPanelRunLoopMode = "ZKModalPanelRunLoopMode";
/// Stands for the three modes above.
inline constexpr std::string_view ZKRunLoopCommonModes = "ZKRunLoopCommonModes";

/// A thread's loop of timers, sources and performs. It runs in one mode at a time and serves only
/// what was added for that mode; runs may nest. With nothing to do it sleeps.
///
/// Only its own thread runs it. Any thread may do the rest.
class ZKRunLoop final : public ZKObject {
public:
    using Modes = std::vector<std::string_view>;
    enum class Result { Stopped, TimedOut, HandledSource };
    static constexpr double forever = std::numeric_limits<double>::infinity();

    ZKRunLoop();

    [[nodiscard]] static std::shared_ptr<ZKRunLoop> currentRunLoop();
    [[nodiscard]] static std::shared_ptr<ZKRunLoop> mainRunLoop();

    /// Runs in the default mode until it is stopped.
    void run();
    /// With 0 seconds it makes one pass. Timers, sources and performs all count as handled sources.
    Result runInMode(std::string_view mode, double seconds = forever, bool returnAfterSourceHandled = false);
    /// Runs until `condition` holds, which is asked after everything that the loop handles.
    /// False when the time ran out or the loop was stopped first.
    bool runUntil(
        const std::function<bool()>& condition, double seconds = forever, std::string_view mode = ZKDefaultRunLoopMode);
    /// Ends the innermost run, or the next one when the loop isn't running.
    void stop();
    void wakeUp();

    void add(const std::shared_ptr<RunLoopSource>& source, std::string_view mode = ZKDefaultRunLoopMode);
    void remove(const std::shared_ptr<RunLoopSource>& source, std::string_view mode = ZKDefaultRunLoopMode);

    /// Runs `work` on a later pass, after the performs before it. An exception from it is logged.
    /// False when the loop's thread has ended, and the work is dropped.
    bool perform(std::function<void()> work, const Modes& modes = {ZKRunLoopCommonModes});

private:
    friend class RunLoopSource;
    friend class ZKThread;

    struct Entry {
        std::shared_ptr<RunLoopSource> source;
        std::string mode;
    };
    struct Perform {
        std::function<void()> work;
        std::vector<std::string> modes;
        std::uint64_t serial;
    };
    using Sources = std::vector<std::shared_ptr<RunLoopSource>>;

    Result runPasses(std::string_view mode, HostTime deadline, bool returnAfterSourceHandled);
    bool makePass(std::string_view mode, HostTime deadline);
    [[nodiscard]] HostTime prepareToSleep(std::string_view mode, const Sources& sources, HostTime deadline);
    bool runPerforms(std::string_view mode);
    bool fireDueSources(std::string_view mode);
    bool waitAndServeDescriptors(std::string_view mode, HostTime deadline);
    void notifyObservers(std::string_view mode, RunLoopObserver::Activity activity);
    [[nodiscard]] Sources sourcesInMode(std::string_view mode) const;
    [[nodiscard]] bool isInMode(const RunLoopSource& source, std::string_view mode) const;
    [[nodiscard]] bool covers(std::string_view addedFor, std::string_view mode) const;
    [[nodiscard]] std::deque<Perform>::iterator firstPerformInMode(std::string_view mode);
    void removeFromAllModes(const RunLoopSource& source);
    void threadDidEnd();

    mutable std::mutex _mutex;
    FileDescriptor _wakeEvent;
    std::vector<Entry> _entries;
    std::deque<Perform> _performs;
    std::uint64_t _nextSerial = 0;
    std::vector<std::string> _commonModes;
    std::optional<std::string> _currentMode;
    bool _mayBeAsleep = false;
    bool _wasWoken = false;
    bool _shouldStop = false;
    bool _hasEnded = false;
};

} // namespace lumavex
