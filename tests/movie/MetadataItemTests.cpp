/*
 * Checks metadata items from the attributes they are made of to the forms their values can be read
 * in. Two builders supply the items: one fills every field the way the engine would, the other
 * sets a value alone. The tests send the full item through an archive, compare and filter it next
 * to the bare one, and use bare items for conversions.
 */
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/oxil/OxilMetadata.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

std::shared_ptr<LVMetadataItem> itemHolding(Value value)
{
    return std::make_shared<LVMetadataItem>(LVMetadataItem::Fields {.value = std::move(value)});
}

// The code is spelled with the byte \xA9 because it has room for four bytes, and "©" in UTF-8
// would take two by itself. The "extra" attribute matches no field and has to turn up in
// extraAttributes().
std::shared_ptr<LVMetadataItem> title()
{
    return LVMetadataItem::initWithAttributes(
        {{kOxilMetadataItemProperty_Key, fourCC("\xA9nam")}, {kOxilMetadataItemProperty_Keyspace, "udta"},
            {kOxilMetadataItemProperty_Locale, std::make_shared<ZKLocale>("fr")},
            {kOxilMetadataItemProperty_Timestamp, TLTimeMake(3, 2)}, {"extra", 1}},
        "Été");
}

TEST(MetadataItems, ComeFromTheEngineAndSurviveAnArchive)
{
    auto item = title();
    EXPECT_EQ(item->key(), "©nam");
    EXPECT_EQ(item->time(), LVMakeTime(3, 2));
    EXPECT_EQ(Value(item->extraAttributes()), Dictionary({{"extra", 1}}));

    auto throughArchive = [&](ZKArchiver::Style style) {
        Data archive = ZKArchiver::archivedDataWithRootObject(item, style);
        return ZKUnarchiver::unarchiveObjectWithData(
            archive.bytes(), {ArchivedClass::of<LVMetadataItem>("LVMetadataItem")})
            .object<LVMetadataItem>();
    };
    EXPECT_EQ(Value(throughArchive(ZKArchiver::Style::Keyed)), item);
    // Unlike the keyed style, the sequential one brings back an item without its key. The result
    // is still a usable item, which can be copied, changed and copied again.
    auto empty = throughArchive(ZKArchiver::Style::Sequential)->mutableCopy();
    EXPECT_TRUE(empty->key().isNil());
    empty->setKey("key");
    EXPECT_EQ(empty->copy()->key(), "key");
}

TEST(MetadataItems, AreComparedAndFilteredByTheirFields)
{
    auto item = title();
    auto later = item->mutableCopy();
    // Times are compared by value, so 6/4 equals the title's 3/2 while 7/4 differs. The hash is
    // the same even for 7/4; it must not depend on how a time is written, as equal items need
    // equal hashes.
    later->setTime(LVMakeTime(6, 4));
    EXPECT_TRUE(item->isEqual(*later));
    later->setTime(LVMakeTime(7, 4));
    EXPECT_FALSE(item->isEqual(*later));
    EXPECT_EQ(item->hash(), later->hash());

    LVMetadataItem::Items items {item, itemHolding(1)};
    // The bare item has no locale and is filtered out. A null locale matches nothing, whereas a
    // missing keyspace, further down, matches any; "comn" fails because the title's keyspace is
    // "udta".
    EXPECT_THAT(
        LVMetadataItem::metadataItemsFromArray(items, std::make_shared<ZKLocale>("fr")), testing::ElementsAre(item));
    EXPECT_THAT(LVMetadataItem::metadataItemsFromArray(items, nullptr), testing::IsEmpty());
    EXPECT_THAT(LVMetadataItem::metadataItemsFromArray(items, "©nam", std::nullopt), testing::ElementsAre(item));
    EXPECT_THAT(LVMetadataItem::metadataItemsFromArray(items, "©nam", "comn"), testing::IsEmpty());
}

// A reverse-domain key is recognised by its ending, whatever program's prefix it has, and a key
// without a common counterpart, such as "odd ", is dropped.
TEST(MetadataItems, AnnotationsOfAnyProgramHaveCommonKeys)
{
    EXPECT_EQ(LVMovieMediaHelper::commonMetadataForLVAnnotations(
                  {{"name", "Holiday"}, {"com.example.camera.location.ISO6709", "+48.85+002.29/"}, {"odd ", 1}}),
        (Dictionary {{"title", "Holiday"}, {"location", "+48.85+002.29/"}}));
}

TEST(MetadataItems, ConvertTheirValues)
{
    EXPECT_EQ(itemHolding("42")->numberValue().kind(), Value::Kind::Integer);
    EXPECT_EQ(itemHolding("4.5")->numberValue(), 4.5);
    EXPECT_EQ(itemHolding(42)->stringValue(), "42");
    EXPECT_EQ(itemHolding(ZKDate {})->stringValue(), std::nullopt);
    // One o'clock at an offset of +0100 is midnight UTC on 2 January, one day or 86400 seconds
    // after the start of 1970. A date without a time isn't accepted.
    EXPECT_EQ(itemHolding("1970-01-02T01:00:00+0100")->dateValue(), ZKDate {86400});
    EXPECT_EQ(itemHolding("1970-01-02")->dateValue(), std::nullopt);
    EXPECT_TRUE(itemHolding("text")->dataValue());
    EXPECT_FALSE(itemHolding(std::make_shared<ZKObject>())->dataValue());
}

} // namespace

} // namespace lumavex::test
