#pragma once

#include <lumavex/platform/base/FileDescriptor.h>

#include <dbus/dbus.h>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumavex {

/// A private connection to one of the desktop's D-Bus buses. One thread at a time may use it.
class MessageBus {
public:
    struct Unreference {
        void operator()(DBusMessage* message) const { dbus_message_unref(message); }
    };
    using Message = std::unique_ptr<DBusMessage, Unreference>;
    using Argument = std::variant<std::string, std::uint32_t>;

    /// An object on the bus, with the interface that we use it through.
    struct Service {
        const char* name;
        const char* path;
        const char* interface;
    };

    static constexpr Service loginManager {
        "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager"};

    /// Null when there is no such bus.
    [[nodiscard]] static std::unique_ptr<MessageBus> connect(DBusBusType type);
    MessageBus(const MessageBus&) = delete;
    ~MessageBus();

    /// Waits a few seconds at most. Null on failure.
    Message call(const Service& service, const char* method, const std::vector<Argument>& arguments);

    void listenFor(const std::string& matchRule);
    /// Readable when messages have come.
    [[nodiscard]] int descriptor() const;
    /// Null when none is waiting.
    [[nodiscard]] Message nextMessage();
    [[nodiscard]] bool isConnected() const { return dbus_connection_get_is_connected(_connection); }

    /// A message's first argument, if it is of that basic type.
    template <class T>
    [[nodiscard]] static std::optional<T> firstArgument(const Message& message, int type)
    {
        T value {};
        return message && dbus_message_get_args(message.get(), nullptr, type, &value, DBUS_TYPE_INVALID)
            ? std::optional(value)
            : std::nullopt;
    }

private:
    explicit MessageBus(DBusConnection* connection);

    DBusConnection* const _connection;
};

} // namespace lumavex
