/*
 * Runs a named thread's run loop and attaches the sources to it from the constructing thread;
 * stopping ends the loop first, because the join waits for run() to return.
 */
#include <lumavex/render/RendererThread.h>

#include <lumavex/Utilities/LVRuntime.h>

namespace lumavex {

RendererThread::RendererThread(std::string name, std::span<const std::shared_ptr<RunLoopSource>> sources)
    : _thread(ZKThread::start({}, [name = std::move(name)] {
        LVSetThreadName(name);
        ZKRunLoop::currentRunLoop()->run();
    }))
{
    for (const auto& source : sources)
        _thread->runLoop()->add(source, ZKRunLoopCommonModes);
}

void RendererThread::stop()
{
    _thread->runLoop()->stop();
    _thread->join();
}

} // namespace lumavex
