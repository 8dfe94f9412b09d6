/*
 * Checks what survives the trip between processes and what is refused when the bytes are wrong.
 * Payload tests send values through `serialize` and `deSerialize`, whose archive kind must match
 * on both sides. Message tests encode a valid block in shared memory, change one 8-byte field with
 * `overwrite`, and then decode it.
 */
#include <lumavex/core/LVError.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/SharedMemory.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/protocol/ArchivableAttributes.h>
#include <lumavex/protocol/DelegateCall.h>
#include <lumavex/protocol/NotificationMessage.h>
#include <lumavex/protocol/PayloadArchive.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

TEST(PayloadArchive, AdmitsOnlyListedClassesUnderTheRightKind)
{
    Array array {1, std::make_shared<ZKObject>(), LVMakeTime(1200, 600)};
    Data archive = serialize(array, lumavexArrayArchive);
    // The plain object comes back as nil in its own place, so later elements keep their index. The
    // time comes back as text: 1200 / 600 is 2 seconds.
    EXPECT_EQ(deSerialize(archive.bytes(), lumavexArrayArchive), (Array {1, Value(), "0:00:00:02.00/600#0"}));
    EXPECT_TRUE(deSerialize(archive.bytes(), lumavexStringArchive).isNil());
    EXPECT_TRUE(deSerialize(archive.bytes().first(archive.size() - 1), lumavexArrayArchive).isNil());
    EXPECT_TRUE(serialize({}, lumavexArrayArchive).empty());

    struct Intruder : ZKObject {
        void encodeWithCoder(ZKCoder&) const override { }
    };
    // Encoding straight through `ZKArchiver` puts an unlisted class into the bytes. One such
    // element makes the whole array nil on reading.
    ZKArchiver foreign;
    foreign.encode(Array {1, std::make_shared<Intruder>()}, lumavexArrayArchive);
    EXPECT_TRUE(deSerialize(foreign.encodedData().bytes(), lumavexArrayArchive).isNil());
}

TEST(PayloadArchive, RebuildsTheTimeOfAnError)
{
    auto sent = ZKError::errorWithDomain(LumavexErrorDomain, 7, {{LVErrorTimeKey, LVMakeTime(600, 600)}});
    std::shared_ptr<ZKError> received;
    deSerializeErrorOutOfBuffer(serialize(sent, lumavexErrorArchive).bytes(), &received);
    // An empty buffer leaves the error already received as it was.
    deSerializeErrorOutOfBuffer({}, &received);
    EXPECT_EQ(Value(received), Value(sent));
}

TEST(ArchivableAttributes, LeaveOutWhatCannotCross)
{
    // An object cannot be archived, and a time whose scale is 0 is left out as well.
    EXPECT_TRUE(archivableDictionary(
        {{LVMovieDelegateAttribute, std::make_shared<ZKObject>()}, {LVMovieDurationAttribute, LVTime {5, 0, 0}}})
            .empty());
    EXPECT_TRUE(lumavexDictionary({{LVMovieDurationAttribute, 5}, {LVMovieNaturalSizeAttribute, Array()}}).empty());
    // The digits after the point count units of the scale, not hundredths: 1 * 600 + 5 = 605.
    EXPECT_EQ(LVTimeFromStringWithFlags("0:00:00:01.05/600"), LVMakeTime(605, 600));
    EXPECT_EQ(LVTimeFromStringWithFlags("#"), LVZeroTime);
}

void overwrite(const MachMessage& message, std::size_t offset, std::uint64_t value)
{
    // The mapping reaches just past the changed field. It is shared memory, so whoever decodes the
    // message sees the new value.
    std::memcpy(&message.rightAt(0).map(offset + 8, true)->bytes()[offset], &value, 8);
}

TEST(NotificationMessage, KeepsOnlyTheTargetOfABlockThatLies)
{
    // Lengths close to `UINT64_MAX` would wrap to a small number if an offset were added, so a
    // bounds check built on that sum would pass them.
    const std::pair<std::size_t, std::uint64_t> lies[] {{8, 0}, {8, UINT64_MAX - 20}, {16, 1}, {16, UINT64_MAX}};
    for (auto [offset, length] : lies) {
        auto message = NotificationMessage::encode(9, "name", {});
        overwrite(*message, offset, length);
        auto decoded = NotificationMessage::decode(*message);
        EXPECT_EQ(decoded.value().target, 9);
        EXPECT_EQ(decoded->name, "");
    }
    EXPECT_FALSE(NotificationMessage::decode(MachMessage()));
}

TEST(DelegateCall, RefusesABlockThatLiesAndLeavesTheDefault)
{
    const std::pair<std::size_t, std::uint64_t> lies[] {{8, 3}, {8, 0}, {40, UINT64_MAX}, {48, 1}};
    for (auto [offset, value] : lies) {
        DelegateCall asked({.type = DelegateQuestionType::ShouldContinue, .operation = "save"});
        MachMessage request = asked.request({});
        // The untouched block must be accepted first; otherwise the refusal below would prove
        // nothing.
        EXPECT_TRUE(DelegateCall(request).question());
        overwrite(request, offset, value);
        DelegateCall received(request);
        EXPECT_FALSE(received.question());
        // Finishing a refused call must not write an answer, so the asker still reads its default
        // of 1 and `wasCalled` stays false.
        received.finish({});
        EXPECT_EQ(asked.answer().value, 1);
        EXPECT_FALSE(asked.answer().wasCalled);
    }
}

} // namespace

} // namespace lumavex::test
