#pragma once

#include <lumavex/platform/base/ZKRunLoop.h>

#include <condition_variable>

namespace lumavex {

/// Posted by a thread other than the main one, on itself, when its work is done.
inline constexpr std::string_view ZKThreadWillExitNotification = "ZKThreadWillExitNotification";

/// A handle to a thread, which stays safe to use after the thread has ended.
class ZKThread final : public ZKObject {
public:
    ZKThread();

    [[nodiscard]] static std::shared_ptr<ZKThread> currentThread();
    /// The thread that the process started with.
    [[nodiscard]] static std::shared_ptr<ZKThread> mainThread();
    [[nodiscard]] static bool isMainThread();
    /// Starts a thread, unnamed if `name` is empty. An exception from `work` is logged. Dropping
    /// the handle doesn't end the thread.
    static std::shared_ptr<ZKThread> start(std::string_view name, std::function<void()> work);
    /// Names the calling thread. The kernel keeps the first 15 bytes; `name()` has them all.
    static void setCurrentName(std::string_view name);
    /// Makes the calling thread, and those that it starts, give way to other work. This can't be undone.
    static void lowerCurrentPriority();

    [[nodiscard]] std::string name() const;
    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] bool isFinished() const;
    /// There from the start, so it can be given work, or stopped, before the thread runs it.
    [[nodiscard]] const std::shared_ptr<ZKRunLoop>& runLoop() const { return _runLoop; }

    /// Runs `work` on a later pass of the thread's loop. False when the thread has ended.
    bool perform(std::function<void()> work, const ZKRunLoop::Modes& modes = {ZKRunLoopCommonModes});
    /// Runs `work` on the thread, directly if that is the caller's, and rethrows what it throws.
    /// False when the thread ends without running it.
    bool performAndWait(const std::function<void()>& work, const ZKRunLoop::Modes& modes = {ZKRunLoopCommonModes});
    /// Waits for the thread to end. On the thread itself it returns at once.
    void join();

private:
    struct Attachment;
    void didEnd();

    const std::shared_ptr<ZKRunLoop> _runLoop;
    mutable std::mutex _mutex;
    std::condition_variable _ended;
    std::string _name;
    bool _isFinished = false;
};

} // namespace lumavex
