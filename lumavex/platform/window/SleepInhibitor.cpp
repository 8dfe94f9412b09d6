/*
 * Keeps the machine or its display awake through D-Bus calls made on a serial queue, so that the
 * caller doesn't wait for them. The login manager answers with a descriptor and the screen saver
 * with a cookie, and either is wrapped in a subscription that gives it back. A process-wide
 * pointer names the inhibitor in use, which install() can replace for a time.
 */
#include <lumavex/platform/window/SleepInhibitor.h>

#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/window/MessageBus.h>

#include <cerrno>

namespace lumavex {
namespace {

constexpr MessageBus::Service screenSaver {
    "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"};

/// The login manager's lock lasts until the descriptor that it hands out is closed.
Subscription preventSystemSleep(const std::string& reason)
{
    const auto bus = MessageBus::connect(DBUS_BUS_SYSTEM);
    if (!bus)
        return {};
    const auto reply
        = bus->call(MessageBus::loginManager, "Inhibit", {"idle", program_invocation_short_name, reason, "block"});
    // The bus connection closes when this function returns. The lock doesn't depend on it, only on
    // the descriptor, which the subscription keeps open.
    auto lock = std::make_shared<FileDescriptor>(MessageBus::firstArgument<int>(reply, DBUS_TYPE_UNIX_FD).value_or(-1));
    return Subscription([lock] { lock->reset(); });
}

Subscription preventDisplaySleep(const std::string& reason)
{
    const std::shared_ptr bus = MessageBus::connect(DBUS_BUS_SESSION);
    const auto reply = bus ? bus->call(screenSaver, "Inhibit", {program_invocation_short_name, reason}) : nullptr;
    const auto cookie = MessageBus::firstArgument<std::uint32_t>(reply, DBUS_TYPE_UINT32);
    // Capturing the bus keeps its connection open. The cookie belongs to that connection, and a
    // screen saver may drop an inhibition when the program that asked leaves the bus.
    return cookie ? Subscription([bus, cookie] { bus->call(screenSaver, "UnInhibit", {*cookie}); }) : Subscription();
}

class DesktopInhibitor final : public SleepInhibitor {
public:
    Subscription prevent(Kind kind, const std::string& reason) override
    {
        // The queue fills `held` later, and ending the subscription empties it on the same queue.
        // Since that is serial, the release runs after the request even if the subscription ends
        // at once. The subscription holds the queue itself, so it doesn't need this object to be
        // alive.
        auto held = std::make_shared<Subscription>();
        _queue->async(
            [=] { *held = kind == Kind::IdleSystemSleep ? preventSystemSleep(reason) : preventDisplaySleep(reason); });
        return Subscription([held, queue = _queue] { queue->async([held] { held->reset(); }); });
    }

private:
    const std::shared_ptr<DispatchQueue> _queue = DispatchQueue::serial("org.lumavex.sleep");
};

// Returns a reference to the pointer, so that install() can exchange it in place.
SleepInhibitor*& currentInhibitor()
{
    static DesktopInhibitor desktop;
    static SleepInhibitor* current = &desktop;
    return current;
}

} // namespace

SleepInhibitor& SleepInhibitor::shared() { return *currentInhibitor(); }

Subscription SleepInhibitor::install(SleepInhibitor& inhibitor)
{
    // Puts back whichever inhibitor was found, so nested installs must end in the reverse order.
    // The installed object must outlive its subscription.
    return Subscription([previous = std::exchange(currentInhibitor(), &inhibitor)] { currentInhibitor() = previous; });
}

} // namespace lumavex
