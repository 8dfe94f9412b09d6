/*
 * Sends messages between ports and watches what arrives, what fails and who is told when an end
 * goes away. A port receives and a right sends; a message carries bytes, blocks of data, further
 * rights and shared memory, and a request also brings a right to reply. Calls block until a reply
 * comes or none can come any more, which is why several tests put the other end on a thread of its
 * own.
 */
#include <lumavex/platform/base/SharedMemory.h>
#include <lumavex/platform/ipc/KonveyConnection.h>
#include <lumavex/platform/ipc/NativeBytes.h>
#include <lumavex/platform/ipc/PortListener.h>
#include <tests/support/Wait.h>

#include <gmock/gmock.h>
#include <sys/socket.h>

namespace lumavex::test {
namespace {

Data patternOf(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    // The size is mixed in so that blocks of similar length differ from the first byte on: 5000
    // begins with 136, 5001 with 137.
    for (std::size_t index = 0; index < size; ++index)
        bytes[index] = std::uint8_t(index * 7 + size);
    return bytes;
}

TEST(MachPort, CarriesBlocksRightsAndMemory)
{
    auto [port, right] = MachPort::allocate();
    auto other = MachPort::allocate();
    auto memory = SharedMemory::create(100);
    MachMessage sent(5);
    // An empty block, two of neighbouring sizes and one of 3 million bytes, mixed with rights so
    // that indexes 3, 4 and 6 have to keep their places. The right at 3 is empty and arrives as
    // such.
    sent.descriptors = {patternOf(0), patternOf(5000), patternOf(5001), MachPortDescriptor {},
        MachPortDescriptor {other.right}, patternOf(3'000'000), MachPortDescriptor {MachRight::memoryEntry(memory)}};
    sent.append(nativeBytes(42));
    ASSERT_EQ(machSend(right, sent), noErr);

    MachMessage received;
    ASSERT_EQ(port.receive(received), noErr);
    EXPECT_TRUE(std::ranges::equal(received.body(), sent.body()));
    for (int index : {0, 1, 2, 5})
        EXPECT_TRUE(std::get<Data>(received.descriptors.at(index)) == std::get<Data>(sent.descriptors[index])) << index;
    EXPECT_FALSE(received.rightAt(3));
    // The memory has 100 bytes, so mapping 101 is refused. A write to the last byte through the
    // mapping has to appear in the sender's memory.
    EXPECT_FALSE(received.rightAt(6).map(101));
    received.rightAt(6).map(100, true)->bytes()[99] = 9;
    EXPECT_EQ(memory->bytes()[99], 9);
    // The right that travelled in the message must still reach the port it was made for.
    EXPECT_EQ(machSend(received.rightAt(4), MachMessage(6)), noErr);
    ASSERT_EQ(other.port.receive(received), noErr);
    EXPECT_EQ(received.identifier, 6);
}

TEST(MachPort, SurvivesMalformedMessagesAndDrainsWhenClosed)
{
    auto [port, right] = MachPort::allocate();
    // The second word is the message's size. The first two messages are shorter than the 24 bytes
    // of those after them, the next two claim 400 and 4 bytes where 24 are sent, and the last
    // three state their size correctly, so the fault has to be found further in.
    const std::vector<std::uint32_t> malformed[] {{}, {0x13, 24}, {0x13, 400, 1, 0, 0, 1}, {0x13, 4, 1, 0, 0, 1},
        {0x80000013, 28, 1, 0, 0, 1, 1}, {0x80000013, 44, 1, 0, 0, 1, 1, 40, 0, 0x1000100, 5},
        {0x80000013, 44, 1, 0, 0, 1, 1, 0, 0, 0x1000100, 5}};
    MachMessage message;
    for (const auto& words : malformed) {
        // Written straight to the socket, because machSend would only produce well-formed
        // messages.
        send(right.descriptor(), words.data(), words.size() * 4, 0);
        EXPECT_EQ(port.receive(message), errReceiveInvalidData) << testing::PrintToString(words);
    }
    // Sent before the port is closed, this message must still be delivered afterwards; only then
    // does receiving report that the port has died.
    EXPECT_EQ(machSend(right, MachMessage(1)), noErr);
    port.close();
    EXPECT_TRUE(right.isDead());
    EXPECT_EQ(machSend(right, MachMessage(2)), errSendInvalidDestination);
    EXPECT_EQ(port.receive(message), noErr);
    EXPECT_EQ(port.receive(message), errReceivePortDied);
}

TEST(MachPort, GivesEachThreadItsOwnReplies)
{
    auto ends = MachPort::allocate();
    PortListener echo("echo", std::move(ends.port),
        [](MachMessage& request) { request.reply.send(MachMessage(-request.identifier)); });
    std::vector<std::jthread> callers;
    for (int thread = 1; thread <= 4; ++thread) {
        // Identifiers are 1000 to 1199 for the first thread, 2000 to 2199 for the second and so
        // on, so a reply handed to the wrong caller can't match. The vector is declared last and
        // therefore joins its threads before the listener and the right go away.
        callers.emplace_back([&ends, thread] {
            for (int identifier = thread * 1000; identifier < thread * 1000 + 200; ++identifier) {
                MachMessage reply;
                ASSERT_EQ(machCall(ends.right, MachMessage(identifier), reply), noErr);
                ASSERT_EQ(reply.identifier, -identifier);
            }
        });
    }
}

TEST(MachPort, CallEndsExactlyWhenNobodyCanAnswer)
{
    // The call blocks here while act plays the receiver. It succeeds even when nobody answers, and
    // only the reply's identifier tells the difference.
    auto replyWhenReceiver = [](const std::function<void(MachPort&)>& act) {
        auto ends = MachPort::allocate();
        std::jthread receiver([&] { act(ends.port); });
        MachMessage reply;
        EXPECT_EQ(machCall(ends.right, MachMessage(1), reply), noErr);
        return reply.identifier;
    };
    auto dropsRequest = [](MachPort& port) {
        // The request goes out of scope unanswered, and the right to reply goes with it.
        MachMessage request;
        EXPECT_EQ(port.receive(request), noErr);
    };
    auto diesWithRequestQueued = [](MachPort& port) {
        char byte;
        // Peeking waits until the request has arrived but leaves it in the queue. Without it the
        // port might close before the call was sent, which is another case.
        recv(port.descriptor(), &byte, 1, MSG_PEEK);
        port = {};
    };
    auto answersAfterPortDied = [](MachPort& port) {
        MachMessage request;
        EXPECT_EQ(port.receive(request), noErr);
        port = {};
        // Gives the caller time to notice the dead port. It must go on waiting, as the request is
        // still held and can be answered.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        request.reply.send(MachMessage(101));
    };
    EXPECT_EQ(replyWhenReceiver(dropsRequest), MachReplyRight::unansweredIdentifier);
    EXPECT_EQ(replyWhenReceiver(diesWithRequestQueued), MachReplyRight::unansweredIdentifier);
    EXPECT_EQ(replyWhenReceiver(answersAfterPortDied), 101);
}

TEST(KonveyConnection, NeverSearchesThePathAndReportsAServiceThatEnds)
{
    std::shared_ptr<ZKError> error;
    // A bare name is looked up among the library's own services, so the "true" on the system's
    // path must not be found.
    EXPECT_FALSE(KonveyConnection::create("true", nullptr, &error));
    EXPECT_THAT(error->localizedDescription(), testing::HasSubstr("lumavex/true"));

    auto hasEnded = std::make_shared<std::atomic<bool>>();
    // This program exits at once without speaking the protocol, so the call comes back empty. The
    // handler may run a little later, hence the wait, and shares ownership of the flag that it
    // sets.
    auto connection = KonveyConnection::create("/bin/true", [hasEnded] { *hasEnded = true; });
    ASSERT_TRUE(connection);
    EXPECT_FALSE(connection->sendMessageWithReplySync({{"hello", 1}}));
    EXPECT_TRUE(waitUntil([&] { return hasEnded->load(); }));
}

} // namespace

} // namespace lumavex::test
