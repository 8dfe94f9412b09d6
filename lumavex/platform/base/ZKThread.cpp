/*
 * Gives each thread one ZKThread handle, found through a thread-specific key, except that the main
 * thread has a fixed one. start attaches the handle before the work runs; a thread begun elsewhere
 * gets one when it first asks for currentThread. When an attached thread ends, detach posts the
 * notification, closes the run loop and then wakes those that wait in join.
 */
#include <lumavex/platform/base/ZKThread.h>

#include <lumavex/platform/base/AwaitedWork.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>

#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace lumavex {

/// Ties a handle to the thread that it stands for, until that thread ends.
struct ZKThread::Attachment {
    std::shared_ptr<ZKThread> thread;

    /// A thread-specific key, because its destructor runs after those of thread-local objects,
    /// which may still ask for the current thread.
    static pthread_key_t key()
    {
        static const pthread_key_t key = [] {
            pthread_key_t made {};
            pthread_key_create(&made, detach);
            return made;
        }();
        return key;
    }

    static Attachment* current() { return static_cast<Attachment*>(pthread_getspecific(key())); }
    static void attach(std::shared_ptr<ZKThread> thread)
    {
        pthread_setspecific(key(), new Attachment {std::move(thread)});
    }
    static void detach(void* attachment)
    {
        std::unique_ptr<Attachment> ending(static_cast<Attachment*>(attachment));
        // The system has cleared the key already, but to the observers this is still the current thread.
        pthread_setspecific(key(), attachment);
        runCatching([&] {
            ZKNotificationCenter::defaultCenter().postNotificationName(ZKThreadWillExitNotification, ending->thread);
        });
        // Left in place, the value would make the system call detach again with an attachment that
        // is about to be freed.
        pthread_setspecific(key(), nullptr);
        ending->thread->didEnd();
    }
};

ZKThread::ZKThread()
    : _runLoop(std::make_shared<ZKRunLoop>())
{
}

std::shared_ptr<ZKThread> ZKThread::currentThread()
{
    if (isMainThread())
        return mainThread();
    if (!Attachment::current())
        Attachment::attach(std::make_shared<ZKThread>());
    return Attachment::current()->thread;
}

std::shared_ptr<ZKThread> ZKThread::mainThread()
{
    // Never destroyed, so that it can still be used while the process exits and statics are torn
    // down.
    static const auto& thread = *new std::shared_ptr(std::make_shared<ZKThread>());
    return thread;
}

bool ZKThread::isMainThread()
{
    // On Linux the first thread's id equals the process id. The answer is kept, so each thread
    // asks the system once.
    thread_local const bool isMain = gettid() == getpid();
    return isMain;
}

std::shared_ptr<ZKThread> ZKThread::start(std::string_view name, std::function<void()> work)
{
    auto thread = std::make_shared<ZKThread>();
    std::thread([thread, name = std::string(name), work = std::move(work)]() mutable {
        Attachment::attach(std::move(thread));
        if (!name.empty())
            setCurrentName(name);
        // Destroys the work's captures while the thread still has its handle.
        runCatching(std::exchange(work, nullptr));
    }).detach();
    return thread;
}

void ZKThread::setCurrentName(std::string_view name)
{
    // With the zero at its end a name may take 16 bytes, and pthread_setname_np refuses a longer
    // one outright. "decoder-thread-2" becomes "decoder-thread-".
    constexpr std::size_t longestKernelName = 15;
    pthread_setname_np(pthread_self(), std::string(name.substr(0, longestKernelName)).c_str());
    auto thread = currentThread();
    std::scoped_lock lock(thread->_mutex);
    thread->_name = name;
}

void ZKThread::lowerCurrentPriority()
{
    // The very lowest priority would get next to no time on a busy machine.
    constexpr int backgroundNiceness = 10;
    setpriority(PRIO_PROCESS, id_t(gettid()), backgroundNiceness);
}

std::string ZKThread::name() const
{
    std::scoped_lock lock(_mutex);
    return _name;
}

bool ZKThread::isCurrent() const { return currentThread().get() == this; }

bool ZKThread::isFinished() const
{
    std::scoped_lock lock(_mutex);
    return _isFinished;
}

bool ZKThread::perform(std::function<void()> work, const ZKRunLoop::Modes& modes)
{
    return _runLoop->perform(std::move(work), modes);
}

bool ZKThread::performAndWait(const std::function<void()>& work, const ZKRunLoop::Modes& modes)
{
    // Waiting for a pass of the caller's own loop would block the very thread that has to make it.
    if (isCurrent()) {
        work();
        return true;
    }
    AwaitedWork awaited(work);
    perform(awaited.handOver(), modes);
    return awaited.wait();
}

void ZKThread::join()
{
    if (isCurrent())
        return;
    std::unique_lock lock(_mutex);
    _ended.wait(lock, [this] { return _isFinished; });
}

void ZKThread::didEnd()
{
    // The loop is closed first, so that once join returns or isFinished is true, perform refuses
    // new work.
    _runLoop->threadDidEnd();
    std::scoped_lock lock(_mutex);
    _isFinished = true;
    _ended.notify_all();
}

} // namespace lumavex
