/*
 * Turns signals from the login manager on the system bus into workspace notifications. The first
 * call of notificationCenter sends listenToLoginManager to a global queue, where it connects, adds
 * its match rules and puts a source for the bus's descriptor on the main run loop. From then on
 * that source empties the bus on the main thread and posts the names that notificationFor picks.
 */
#include <lumavex/platform/window/ZKWorkspace.h>

#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/window/MessageBus.h>

namespace lumavex {
namespace {

constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

/// Whether a session's PropertiesChanged signal says that "Active" is now false.
bool saysInactive(DBusMessage* signal)
{
    // The iterator calls below don't check types themselves, so the whole layout is settled first:
    // an interface name, a dictionary of changed values, and a list of names.
    if (!dbus_message_has_signature(signal, "sa{sv}as"))
        return false;
    DBusMessageIter arguments, changes, entry, variant;
    dbus_message_iter_init(signal, &arguments);
    dbus_message_iter_next(&arguments);
    for (dbus_message_iter_recurse(&arguments, &changes); dbus_message_iter_get_arg_type(&changes);
        dbus_message_iter_next(&changes)) {
        const char* name = nullptr;
        dbus_message_iter_recurse(&changes, &entry);
        dbus_message_iter_get_basic(&entry, static_cast<void*>(&name));
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        // A variant may hold any type, so it is checked before it is read as a boolean.
        if (std::string_view(name) == "Active" && dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
            // D-Bus writes four bytes for a boolean, more than a C++ bool has room for.
            dbus_bool_t isActive = true;
            dbus_message_iter_get_basic(&variant, &isActive);
            return !isActive;
        }
    }
    return false;
}

std::optional<std::string_view> notificationFor(const MessageBus::Message& message)
{
    // Any program may address a signal to us; only broadcasts have passed our rules, which name the sender.
    if (dbus_message_get_destination(message.get()))
        return std::nullopt;
    // The signal also comes with false, on waking, and that posts nothing.
    if (dbus_message_is_signal(message.get(), MessageBus::loginManager.interface, "PrepareForSleep")
        && MessageBus::firstArgument<dbus_bool_t>(message, DBUS_TYPE_BOOLEAN).value_or(false))
        return ZKWorkspaceWillSleepNotification;
    if (dbus_message_is_signal(message.get(), DBUS_INTERFACE_PROPERTIES, "PropertiesChanged")
        && saysInactive(message.get()))
        return ZKWorkspaceSessionDidResignActiveNotification;
    return std::nullopt;
}

void listenToLoginManager()
{
    const std::shared_ptr bus = MessageBus::connect(DBUS_BUS_SYSTEM);
    if (!bus)
        return;
    const std::string signals = "type='signal',sender='" + std::string(MessageBus::loginManager.name) + "',";
    bus->listenFor(signals + "member='PrepareForSleep'");
    const auto session = bus->call(MessageBus::loginManager, "GetSession", {"auto"});
    // The first argument names the interface whose properties changed, so the rule leaves out
    // other interfaces of the session. Without a session path, only sleep is listened for.
    if (const auto path = MessageBus::firstArgument<const char*>(session, DBUS_TYPE_OBJECT_PATH))
        bus->listenFor(signals + "member='PropertiesChanged',path='" + *path + "',arg0='" + sessionInterface + "'");

    // The callback needs its own source, which doesn't exist yet, so it gets a holder that is
    // filled afterwards. The pointer in it is weak, or the source would keep itself alive.
    auto self = std::make_shared<std::weak_ptr<DescriptorSource>>();
    const auto source = std::make_shared<DescriptorSource>(bus->descriptor(), [bus, self] {
        // One read may bring in several messages, and the descriptor need not wake the loop again
        // for those already taken off it, so all are handled now.
        while (const auto message = bus->nextMessage()) {
            if (const auto name = notificationFor(message))
                ZKNotificationCenter::defaultCenter().postNotificationName(*name, nullptr);
        }
        // A closed descriptor stays readable and would wake the loop without end.
        if (!bus->isConnected())
            self->lock()->invalidate();
    });
    *self = source;
    // Added last, because the main thread may run the callback at once, and that needs *self to be
    // set.
    ZKRunLoop::mainRunLoop()->add(source, ZKRunLoopCommonModes);
}

} // namespace

ZKNotificationCenter& ZKWorkspace::notificationCenter()
{
    static std::once_flag once;
    // The bus calls wait for replies, so they are kept off the caller's thread. The center is
    // returned without waiting for them.
    std::call_once(once, [] { DispatchQueue::global()->async(listenToLoginManager); });
    return ZKNotificationCenter::defaultCenter();
}

} // namespace lumavex
