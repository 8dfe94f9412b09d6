/*
 * Opens a private D-Bus connection and makes blocking calls over it. connect() works out the bus's
 * address, opens it and registers with the bus, and gives out the connection only if all of that
 * worked. To hear signals, a caller names them with listenFor(), waits on the descriptor and
 * fetches them with nextMessage().
 */
#include <lumavex/platform/window/MessageBus.h>

#include <lumavex/platform/base/Text.h>

#include <cstdlib>

namespace lumavex {
namespace {

// The environment's address wins over the usual places. For the session bus, a runtime directory
// of /run/user/1000 gives "unix:path=/run/user/1000/bus". An empty result means that there is no
// bus to try, and makes connect() return null.
std::string addressOf(DBusBusType type)
{
    if (const char* address
        = std::getenv(type == DBUS_BUS_SYSTEM ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS"))
        return address;
    if (type == DBUS_BUS_SYSTEM)
        return "unix:path=/run/dbus/system_bus_socket";
    // The library's own search would end by starting a bus, which nobody would be listening on.
    const char* directory = std::getenv("XDG_RUNTIME_DIR");
    return directory ? "unix:path=" + std::string(directory) + "/bus" : "";
}

} // namespace

MessageBus::MessageBus(DBusConnection* connection)
    : _connection(connection)
{
}

std::unique_ptr<MessageBus> MessageBus::connect(DBusBusType type)
{
    const std::string address = addressOf(type);
    DBusConnection* connection = address.empty() ? nullptr : dbus_connection_open_private(address.c_str(), nullptr);
    if (!connection)
        return nullptr;
    std::unique_ptr<MessageBus> bus(new MessageBus(connection));
    // The object already owns the connection here, so a failed registration closes it through the
    // destructor.
    return dbus_bus_register(connection, nullptr) ? std::move(bus) : nullptr;
}

MessageBus::~MessageBus()
{
    // The library wants a private connection closed by its owner before the last reference is
    // dropped.
    dbus_connection_close(_connection);
    dbus_connection_unref(_connection);
}

MessageBus::Message MessageBus::call(const Service& service, const char* method, const std::vector<Argument>& arguments)
{
    constexpr int timeoutMilliseconds = 3000;
    const Message request(dbus_message_new_method_call(service.name, service.path, service.interface, method));
    for (const Argument& argument : arguments) {
        if (const auto* text = std::get_if<std::string>(&argument)) {
            // The library aborts on malformed text.
            const char* characters = isValidUTF8(*text) ? text->c_str() : "";
            // The library takes the address of the value, for text the address of a pointer to it,
            // which is why `characters` has to be a variable. Malformed text is sent as an empty
            // string, so that the call still has all of its arguments.
            dbus_message_append_args(request.get(), DBUS_TYPE_STRING, &characters, DBUS_TYPE_INVALID);
        } else {
            dbus_message_append_args(
                request.get(), DBUS_TYPE_UINT32, &std::get<std::uint32_t>(argument), DBUS_TYPE_INVALID);
        }
    }
    // An error reply, a timeout and a lost connection all come back as null.
    return Message(dbus_connection_send_with_reply_and_block(_connection, request.get(), timeoutMilliseconds, nullptr));
}

void MessageBus::listenFor(const std::string& matchRule)
{
    // This waits for the bus to answer, so once it returns after a successful call the rule is in
    // force.
    call({DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS}, "AddMatch", {matchRule});
}

int MessageBus::descriptor() const
{
    int descriptor = -1;
    dbus_connection_get_socket(_connection, &descriptor);
    return descriptor;
}

// Call it until it returns null: one read can bring in several messages, and the descriptor
// doesn't become readable again for those already queued.
MessageBus::Message MessageBus::nextMessage()
{
    dbus_connection_read_write(_connection, 0);
    return Message(dbus_connection_pop_message(_connection));
}

} // namespace lumavex
