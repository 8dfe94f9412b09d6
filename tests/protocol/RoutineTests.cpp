/*
 * Pins down the wire format of the routines and how their callers read replies. Layout tests post
 * a message to a fresh port and compare its raw words. Reply tests run a `Peer` whose handler
 * builds replies by hand, right or wrong, and look at the status and value the typed call returns.
 * The last test serves real routines from a `Peer` to send attributes there and back.
 */
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/ipc/PortListener.h>
#include <lumavex/protocol/ImageRoutines.h>
#include <lumavex/protocol/PayloadArchive.h>
#include <lumavex/protocol/ProxyAttributes.h>
#include <lumavex/protocol/Routines.h>
#include <lumavex/protocol/Selectors.h>

#include <bit>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace lumavex::test {
namespace {

using Words = std::vector<std::uint32_t>;

/// The message as it is on the wire, a word for each four bytes.
template <class Row, class... Arguments>
Words wordsOf(Row row, const Arguments&... arguments)
{
    // The message is read straight from the port's socket, so the words are those sent, before any
    // decoding. Word 1 holds the length in bytes, which cuts the buffer down to the message.
    auto [port, right] = MachPort::allocate();
    EXPECT_EQ(row.post(right, arguments...), noErr);
    Words words(2048);
    recv(port.descriptor(), words.data(), words.size() * 4, 0);
    words.resize(words[1] / 4);
    return words;
}

/// A port that answers every request with `handler`.
struct Peer {
    // The listener takes the port and `right` keeps the sending end. A `Peer` has to outlive the
    // calls made through its `right`, since its listener answers them.
    explicit Peer(PortListener::Handler handler, MachPort::Ends ends = MachPort::allocate())
        : right(ends.right)
        , listener("peer", std::move(ends.port), std::move(handler))
    {
    }
    MachRight right;
    PortListener listener;
};

TEST(Routine, KeepsTheLayoutOfItsMessages)
{
    // The header takes six words, the last being the identifier. The first argument, here a proxy
    // number, follows the pair 0, 1.
    EXPECT_EQ(wordsOf(routine::clearDLCache), (Words {0x13, 24, 1, 0, 0, 11031955 + 278}));
    // The float travels as a double, low word first: 1.0 is 0, 0x3ff00000. The selector comes
    // after it, whereas `setLVTime` puts the selector before the time.
    EXPECT_EQ(wordsOf(routine::setFloat, 7, 1.0, selector::volume),
        (Words {0x13, 48, 1, 0, 0, 11031961, 0, 1, 7, 0, 0x3ff00000, 1}));
    // The value -1 fills two words with ones; scale and flags take one word each.
    EXPECT_EQ(wordsOf(routine::setLVTime, 7, selector::posterTime, LVTime {-1, 600, 1}),
        (Words {0x13, 56, 1, 0, 0, 11031967, 0, 1, 7, 3, ~0u, ~0u, 600, 1}));

    Data five = Data::copying("12345");
    Words corners = wordsOf(routine::setCornersAndDisplayClipRgn, 7, five, DWPoint(), DWPoint(), DWPoint(), DWPoint());
    // A message with descriptors has the top bit of word 0 set and their count in word 6. A memory
    // descriptor takes four words, 7 to 10, with its size in the last. After the pair in words 11
    // and 12 come the proxy 7 and the byte count 5.
    EXPECT_EQ((Words {corners[0], corners[6], corners[9], corners[10], corners[52 / 4], corners[56 / 4]}),
        (Words {0x80000013, 1, 0x1000100, 5, 7, 5}));
    // A port descriptor takes three words, one fewer than a block, so the arguments start one word
    // earlier. The context 9 goes as 64 bits.
    EXPECT_EQ(wordsOf(routine::initWithNeedsDisplayCallbackPortAndContext, MachRight(), 9),
        (Words {0x80000013, 56, 1, 0, 0, 11031955 + 234, 1, 0, 0, 0x140000, 0, 1, 9, 0}));
    // The header and pair take 32 bytes, the two numbers 8, three rectangles of four doubles 96,
    // the transform 48 and the last double 8: 192 in all.
    EXPECT_EQ(wordsOf(routine::updateGeometryOnLVMovieViewServer, 1, 0, DWRect(), DWRect(), DWAffineTransform(),
                  DWRect(), 1.0)
                  .size(),
        192u / 4);

    Words frame = wordsOf(LVMachPortImageReceiver::setImageBufferForHostTime, 1, RemoteImageKind::PixelBuffer, five,
        Data(), wire::PlaneDescriptions(2), 3, 4, MachRight(), 6, 8);
    // Arguments start at byte 96: 28 for header and count, 3 * 16 for the blocks, 12 for the port
    // and 8 for the pair. Among them 5, 0 and 2 are the counts of the three blocks; the planes are
    // counted in elements, not bytes.
    EXPECT_EQ(Words(frame.begin() + 96 / 4, frame.end()), (Words {1, 0, 1, 5, 0, 2, 3, 0, 4, 0, 6, 0, 8, 0}));
}

TEST(Routine, PlacesEachBlocksCountWhereItsArgumentStands)
{
    // A missing text goes as an empty block.
    Words text = wordsOf(routine::setZKString, 7, selector::displayName, std::nullopt);
    EXPECT_EQ((Words {text[6], text[9], text[10], text[13], text[14], text[15]}), (Words {1, 0x1000100, 0, 7, 11, 0}));

    // Value first, then key, in the descriptors and in the counts after the proxy.
    Words attribute = wordsOf(routine::setAttributeForKey, 7, Value(Array {1, 2, 3}), std::string("key"));
    EXPECT_EQ(attribute[6], 2u);
    // The two sizes must differ, or a swap of value and key would pass the next check unseen.
    EXPECT_NE(attribute[10], attribute[14]);
    EXPECT_EQ((Words {attribute[17], attribute[18], attribute[19]}), (Words {7, attribute[10], attribute[14]}));

    // The mode's count follows the two doubles of the size.
    Words aperture = wordsOf(routine::setApertureModeDimensionsForMode, 7, DWSize {2, 3}, std::string("clean"));
    EXPECT_EQ(aperture.size(), 76u / 4);
    // Each double has its high word second: 0x40000000 belongs to 2.0 at byte 56 and 0x40080000 to
    // 3.0 at byte 64. The count then stands at byte 72.
    EXPECT_EQ((Words {aperture[52 / 4], aperture[60 / 4], aperture[68 / 4], aperture[72 / 4]}),
        (Words {7, 0x40000000, 0x40080000, aperture[10]}));
}

/// What a typed getter makes of the reply that it gets.
TEST(Routine, ReadsTypedRepliesAsTheirCallersExpect)
{
    const auto answer = [](const Words& body, const std::vector<MachMessage::Descriptor>& descriptors = {}) {
        // Body and descriptors are captured by copy, because the handler runs after this lambda
        // has returned. Callers that use the peer as a temporary are served too, as it lives until
        // the end of the full expression.
        return std::make_unique<Peer>([body, descriptors](MachMessage& request) {
            MachMessage reply(request.identifier + 100);
            reply.descriptors = descriptors;
            for (const auto word : Words {0, 1})
                reply.append(nativeBytes(word));
            for (const auto word : body)
                reply.append(nativeBytes(word));
            request.reply.send(reply);
        });
    };
    const float half = 1.5f;
    // In these replies the first body word is the status and the value follows.
    EXPECT_TRUE(routine::getBOOL(answer({0, 2})->right, 1, selector::muted).value) << "any number but 0";
    EXPECT_EQ(routine::getLong(answer({0, 0xFFFFFFFF})->right, 1, selector::loadState).value, -1);
    // The reply holds a 32-bit float in one word, unlike the request of `setFloat`, which sends a
    // double.
    EXPECT_EQ(routine::getFloat(answer({0, std::bit_cast<std::uint32_t>(half)})->right, 1, selector::rate).value, half);
    EXPECT_EQ(routine::getLVTime(answer({0, 7, 0, 600, 1})->right, 1, selector::duration).value, (LVTime {7, 600, 1}));

    // A block reply has no status word when it succeeds: its body is just the count. Zero bytes
    // mean no value, while an archived empty array gives an empty list, and callers can tell the
    // two apart.
    const auto nothing = answer({0}, {Data()});
    EXPECT_EQ(routine::getZKString(nothing->right, 1, selector::displayName).value, std::nullopt);
    EXPECT_EQ(routine::getArrayOfTracks(nothing->right, 1, selector::tracks).value, std::nullopt);
    const Data none = serialize(Array {}, lumavexArrayArchive);
    const auto empty = answer({std::uint32_t(none.size())}, {none});
    EXPECT_EQ(routine::getArrayOfTracks(empty->right, 1, selector::tracks).value, std::vector<wire::Proxy> {});
}

TEST(Routine, ChecksItsReply)
{
    struct Case {
        int identifierOffset;
        Words body;
        std::vector<MachMessage::Descriptor> descriptors;
        // The same reply is read once as a time and once as a block, with the status expected from
        // each.
        Errstat asTime, asBlock;
    };
    Data four = Data::copying("1234");
    // A time needs status 0 and four more words; a block needs one memory descriptor whose size
    // equals the count. An error alone, such as -50, is accepted by both readers, but status 0
    // alone is not, because the value is absent. With -50 in a full time reply, the time reader
    // reports the error and the block reader rejects the shape. An identifier that is not the
    // request's plus 100 is a mismatch whatever the body holds.
    const Case cases[] {
        {100, {0, 1, 0, 5, 0, 30, 0}, {}, noErr, errWrongShape},
        {100, {0, 1, 4}, {four}, errWrongShape, noErr},
        {100, {0, 1, 5}, {four}, errWrongShape, errWrongShape},
        {100, {0, 1, 4}, {MachPortDescriptor {}}, errWrongShape, errWrongShape},
        {100, {0, 1, 4}, {four, four}, errWrongShape, errWrongShape},
        {100, {0, 1, std::uint32_t(-50)}, {}, -50, -50},
        {100, {0, 1, std::uint32_t(-50), 5, 0, 30, 0}, {}, -50, errWrongShape},
        {100, {0, 1, 0}, {}, errWrongShape, errWrongShape},
        {101, {0, 1, 0}, {}, errReplyMismatch, errReplyMismatch},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(&row - cases);
        Peer peer([row](MachMessage& request) {
            MachMessage reply(request.identifier + row.identifierOffset);
            reply.descriptors = row.descriptors;
            for (auto word : row.body)
                reply.append(nativeBytes(word));
            request.reply.send(reply);
        });
        auto time = routine::getLVTime(peer.right, 1, selector::duration);
        EXPECT_EQ(time.status, row.asTime);
        // With any failure the value is the zero time at scale 600, even when the reply contained
        // 5/30.
        EXPECT_EQ(time.value, row.asTime == noErr ? LVMakeTime(5, 30) : LVMakeTime(0, 600));
        EXPECT_EQ(routine::referenceData(peer.right, 1).status, row.asBlock);
    }
    EXPECT_EQ(routine::chapterCount(MachRight(), 1).status, errSendInvalidDestination);
    // A handler that returns without replying must end the call with an error instead of leaving
    // the caller waiting.
    EXPECT_EQ(routine::chapterCount(Peer([](MachMessage&) { }).right, 1).status, errServerDied);
}

TEST(Routine, CarriesAttributesAsText)
{
    Peer peer([stored = Dictionary()](MachMessage& request) mutable {
        // Every request is offered to all four routines, so `serve` has to pass over those that
        // are not its own. `stored` lives in the handler and carries state from one request to the
        // next.
        routine::setAttributeForKey.serve(
            request, [&](auto, const Value& value, auto key) { stored.set(*key, value); });
        routine::attributeForKey.serve(request, [&](auto, auto key) { return stored[*key]; });
        routine::setObjectAttributes.serve(request, [&](auto, auto attributes) { stored = *attributes; });
        routine::objectAttributes.serve(request, [&](auto) { return stored; });
    });
    EXPECT_EQ(setAttributeForKeyOnProxy(peer.right, 1, LVIndefiniteTime, LVMovieDurationAttribute), noErr);
    // The raw routine shows the text that was stored, here value 0, scale 1 and flag 1;
    // `attributeForKeyFromProxy` turns it back into a time.
    EXPECT_EQ(
        routine::attributeForKey(peer.right, 1, std::string(LVMovieDurationAttribute)).value, "0:00:00:00.00/1#1");
    EXPECT_EQ(attributeForKeyFromProxy(peer.right, 1, LVMovieDurationAttribute), LVIndefiniteTime);

    Dictionary attributes {{LVMovieNaturalSizeAttribute, DWSize {4.5, 3}}, {"other", Array {1, "two"}},
        {LVMovieSelectionAttribute, LVMakeTimeRange(LVMakeTime(-7, 30), LVMakeTime(100000, 30))}};
    // This replaces the whole store, so the duration set earlier must not appear in the dictionary
    // read back.
    EXPECT_EQ(setAttributesOnProxy(peer.right, 1, attributes), noErr);
    EXPECT_EQ(Value(attributesFromProxy(peer.right, 1)), attributes);
}

} // namespace

} // namespace lumavex::test
