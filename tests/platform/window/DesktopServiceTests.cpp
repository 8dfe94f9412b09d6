
/*
 * Runs the sleep inhibitor and the workspace's sleep notification against a real dbus-daemon
 * started by the fixture. Both bus variables point at that daemon and `_bus` claims the two
 * service names, so requests from the code under test arrive at the test itself. A test triggers a
 * call, lets `answer` pick it off the connection and reply, then checks the call's arguments or
 * the effect that follows.
 */
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/window/MessageBus.h>
#include <lumavex/platform/window/SleepInhibitor.h>
#include <lumavex/platform/window/ZKWorkspace.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>

#include <fcntl.h>
#include <unistd.h>

namespace lumavex::test {
namespace {

/// A private bus, on which the test is both the login manager and the screen saver.
class DesktopServices : public testing::Test {
protected:
    void SetUp() override
    {
        // The address counts as complete only once its newline is there, so a half-written line is
        // never used.
        ASSERT_TRUE(waitUntil([&] { return _daemon.outputSoFar().ends_with('\n'); }));
        const std::string address(trimmed(_daemon.outputSoFar()));
        // One daemon stands in for both buses, so calls meant for either service reach the same
        // connection.
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), true);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), true);
        // libdbus does not register a private connection by itself, and names can be requested
        // only after registration. Such a connection must also be closed before its last reference
        // is dropped, as `TearDown` does.
        _bus = dbus_connection_open_private(address.c_str(), nullptr);
        ASSERT_TRUE(_bus && dbus_bus_register(_bus, nullptr));
        for (const char* name : {"org.freedesktop.login1", "org.freedesktop.ScreenSaver"})
            dbus_bus_request_name(_bus, name, 0, nullptr);
    }

    void TearDown() override
    {
        dbus_connection_close(_bus);
        dbus_connection_unref(_bus);
    }

    /// Waits for that call and answers it with one value. Gives the call.
    template <class T>
    MessageBus::Message answer(std::string_view method, int type, T value)
    {
        // Each reset drops the message popped before, so anything that arrives ahead of the wanted
        // call is lost. Calls must therefore be answered in the order they come.
        MessageBus::Message call;
        EXPECT_TRUE(waitUntil([&] {
            dbus_connection_read_write(_bus, 0);
            call.reset(dbus_connection_pop_message(_bus));
            return call && dbus_message_get_type(call.get()) == DBUS_MESSAGE_TYPE_METHOD_CALL
                && dbus_message_get_member(call.get()) == method;
        })) << method;
        if (call)
            send(dbus_message_new_method_return(call.get()), type, value);
        return call;
    }

    template <class T>
    void send(DBusMessage* message, int type, T value)
    {
        // libdbus takes the address of the value, for a string the address of its pointer. A file
        // descriptor is duplicated into the message, so the caller still owns its own.
        dbus_message_append_args(message, type, &value, DBUS_TYPE_INVALID);
        send(message);
    }

    void send(DBusMessage* message)
    {
        dbus_connection_send(_bus, MessageBus::Message(message).get(), nullptr);
        dbus_connection_flush(_bus);
    }

    TemporaryDirectory _directory;
    Process _daemon {
        {"dbus-daemon", "--session", "--nofork", "--print-address", "--address=unix:path=" + _directory.file("bus")}};
    DBusConnection* _bus = nullptr;
};

TEST_F(DesktopServices, SleepIsPreventedUntilTheSubscriptionEnds)
{
    auto display = SleepInhibitor::shared().prevent(SleepInhibitor::Kind::IdleDisplaySleep, "Playing");
    answer("Inhibit", DBUS_TYPE_UINT32, 42u);
    display.reset();
    // The number given in reply to `Inhibit`, 42, has to come back as the argument of `UnInhibit`.
    EXPECT_EQ(
        MessageBus::firstArgument<std::uint32_t>(answer("UnInhibit", DBUS_TYPE_UINT32, 0u), DBUS_TYPE_UINT32), 42);

    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    const FileDescriptor watched(ends[0]);
    auto system = SleepInhibitor::shared().prevent(SleepInhibitor::Kind::IdleSystemSleep, "Playing");
    // The temporary descriptor lasts until `answer` has sent its duplicate. After this statement
    // the write end should be held by the inhibitor alone.
    const auto call = answer("Inhibit", DBUS_TYPE_UNIX_FD, FileDescriptor(ends[1]).get());
    EXPECT_STREQ(MessageBus::firstArgument<const char*>(call, DBUS_TYPE_STRING).value_or(""), "idle");
    auto isReleased = [&] {
        // On the empty non-blocking pipe, `read` gives -1 while a write end is open and 0 once the
        // last one is closed.
        char byte;
        return read(watched.get(), &byte, 1) == 0;
    };
    EXPECT_FALSE(isReleased());
    system.reset();
    EXPECT_TRUE(waitUntil(isReleased));
}

TEST_F(DesktopServices, TheWorkspaceHearsOfSleep)
{
    bool willSleep = false;
    const auto observation = ZKWorkspace::notificationCenter().addObserver(
        ZKWorkspaceWillSleepNotification, nullptr, [&](auto&) { willSleep = true; });
    answer("GetSession", DBUS_TYPE_OBJECT_PATH, "/session");
    // The signal is sent again on each try, because one sent before the workspace has subscribed
    // would not reach it.
    EXPECT_TRUE(waitUntil([&] {
        send(dbus_message_new_signal(
                 MessageBus::loginManager.path, MessageBus::loginManager.interface, "PrepareForSleep"),
            DBUS_TYPE_BOOLEAN, dbus_bool_t(true));
        return willSleep;
    }));
}

} // namespace

} // namespace lumavex::test
