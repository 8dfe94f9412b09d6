#pragma once

#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKThread.h>

#include <span>

namespace lumavex {

/// A thread that serves some run-loop sources for as long as this object lives.
class RendererThread {
public:
    RendererThread(std::string name, std::span<const std::shared_ptr<RunLoopSource>> sources);
    RendererThread(const RendererThread&) = delete;
    ~RendererThread() { stop(); }

    /// Waits for a callback that has begun, unless that is the caller.
    void stop();

private:
    const std::shared_ptr<ZKThread> _thread;
};

} // namespace lumavex
