/*
 * Sends plain values through property lists and objects through archives, in both forms that each
 * offers, and checks what comes back. Node is the archived object: it writes and reads itself
 * through the coder, and nodeClass tells the unarchiver that it may be made. Damaged, oversized or
 * disallowed input must give an empty result, with the reason in the error where one is passed,
 * while a value that can't be written raises an exception.
 */
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/PropertyList.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKUnarchiver.h>

#include <gmock/gmock.h>

namespace lumavex {
namespace {

using testing::HasSubstr;

struct Node final : ZKObject {
    Value contents;
    // Weak, since root holds child through contents and child points back at root: two owning
    // links would keep both alive for ever.
    std::weak_ptr<Node> parent;

    void encodeWithCoder(ZKCoder& coder) const override
    {
        coder.setVersionForClassName("Node", 3);
        coder.encode(contents, "contents");
        // A conditional object is only mentioned. It's in the archive if something else encodes it
        // outright; otherwise the link decodes as nothing.
        coder.encodeConditionalObject(parent.lock(), "parent");
    }

    static std::shared_ptr<Node> initWithCoder(ZKDecoder& coder)
    {
        auto node = std::make_shared<Node>();
        // Has to come before the contents are read. A child among them may name this very node as
        // its parent, and is then given the node while it's still being filled.
        coder.willDecodeContentsOf(node);
        node->contents = coder.decode("contents");
        node->parent = coder.decode("parent").object<Node>();
        return coder.versionForClassName("Node") == 3 ? node : nullptr;
    }
};

constexpr auto nodeClass = ArchivedClass::of<Node>("Node");

Value sampleList()
{
    // The integers are the ends of the signed and unsigned ranges, and 0.1 has no exact binary
    // form. The texts and one key hold markup characters, bare white space and a line ending,
    // which XML has to escape to keep.
    return Dictionary {{"numbers", Array {INT64_MIN, UINT64_MAX, 0.1, true}}, {"date", ZKDate {86400}},
        {"<texts>", Array {"", " ", "é & \"x\"\r\n"}}, {"bytes", Data::copying("\xFF\x01\x02\x03")},
        {"none", Array {}}};
}

TEST(PropertyList, BothFormatsKeepTheirValuesAndRefuseTruncation)
{
    for (auto format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        Data data = dataFromPropertyList(sampleList(), format);
        EXPECT_EQ(propertyListFromData(data.bytes()).value(), sampleList());
        // Tries each cut from no bytes up to two short of the whole: of 10 bytes, 0 to 8 are kept.
        // Adding to size, not subtracting from data.size(), avoids wrapping round at zero.
        for (std::size_t size = 0; size + 1 < data.size(); ++size) {
            std::shared_ptr<ZKError> error;
            EXPECT_FALSE(propertyListFromData(data.bytes().first(size), &error).has_value()) << size;
            EXPECT_TRUE(error);
        }
        EXPECT_THROW(std::ignore = dataFromPropertyList(std::make_shared<Node>(), format), ZKException);
    }
}

TEST(PropertyList, RefusesDeepAndOversizedInput)
{
    std::string opening = "<plist>", closing, binary = "LVPLIST1";
    // A reader that calls itself for each level would need 100,000 nested calls here, so it has to
    // give up at some depth before the stack runs out.
    for (int level = 0; level < 100'000; ++level) {
        opening += "<array>";
        closing += "</array>";
        // The length is spelled out because the literal holds zero bytes, where a plain conversion
        // from a C string would end.
        binary += std::string_view("\7\0\0\0\1", 5);
    }
    closing += "</plist>";
    for (const std::string& text : {opening + closing, binary, std::string("LVPLIST1\7\xFF\xFF\xFF\xFF"),
             std::string("LVPLIST1\5\xFF\xFF\xFF\xFF")})
        EXPECT_FALSE(propertyListFromData(Data::copying(text).bytes()).has_value());
}

TEST(Archive, KeepsSharingAndConditionalLinksInBothStyles)
{
    auto root = std::make_shared<Node>();
    auto child = std::make_shared<Node>();
    auto outsider = std::make_shared<Node>();
    child->contents = Array {sampleList(), DWSize {4, 3}, Value::null(), ZKError::errorWithStatus(-50, "Bad")};
    child->parent = root;
    root->contents = Array {child, child};
    // Nothing but this weak link mentions outsider, so the copy comes back without a parent. The
    // child's parent is root, which is archived, so that link must survive.
    root->parent = outsider;

    for (auto style : {ZKArchiver::Style::Keyed, ZKArchiver::Style::Sequential}) {
        Data data = ZKArchiver::archivedDataWithRootObject(root, style);
        auto copy = ZKUnarchiver::unarchiveObjectWithData(data.bytes(), {nodeClass}).object<Node>();
        ASSERT_TRUE(copy);
        auto children = copy->contents.to<std::vector<std::shared_ptr<Node>>>();
        ASSERT_EQ(children.size(), 2u);
        // Compares pointers: the child that was listed twice must come back as one object, not as
        // two equal ones.
        EXPECT_EQ(children[0], children[1]);
        EXPECT_EQ(children[0]->contents, child->contents);
        EXPECT_EQ(children[0]->parent.lock(), copy);
        EXPECT_TRUE(copy->parent.expired());
    }
}

TEST(Archive, RefusesOtherClassesAndEndlessChains)
{
    std::shared_ptr<ZKError> error;
    Value chain = std::make_shared<Node>();
    EXPECT_TRUE(ZKUnarchiver::unarchiveObjectWithData(ZKArchiver::archivedDataWithRootObject(chain).bytes(), {}, &error)
            .isNil());
    EXPECT_THAT(error->localizedDescription(), HasSubstr("Node are not allowed"));

    // Listed from the inside out, each link refers only to one that has been decoded already.
    Array links;
    for (int length = 0; length < 1000; ++length) {
        auto link = std::make_shared<Node>();
        // The new node takes over the chain so far and becomes the chain itself. The first link
        // thus holds the Node made above, and the thousandth has 1000 nodes beneath it.
        link->contents = std::exchange(chain, link);
        links.emplace_back(link);
    }
    Data data = ZKArchiver::archivedDataWithRootObject(links);
    EXPECT_TRUE(ZKUnarchiver::unarchiveObjectWithData(data.bytes(), {nodeClass}, &error).isNil());
    EXPECT_THAT(error->localizedDescription(), HasSubstr("too deeply"));
}

TEST(Archive, SubstitutesOnTheWayInAndOut)
{
    auto node = std::make_shared<Node>();
    // What the function returns is archived in place of the value it was given. The text stands in
    // for the node here, and the unarchiver's function swaps it back.
    ZKArchiver archiver(ZKArchiver::Style::Keyed, [&](const Value& value) { return value == node ? "proxy" : value; });
    archiver.encode(Dictionary {{"movie", node}}, "info");
    auto unarchiver = ZKUnarchiver::initForReadingWithData(archiver.encodedData().bytes());
    unarchiver->setSubstitution([&](const Value& value) { return value == "proxy" ? node : value; });
    EXPECT_EQ(unarchiver->decode("info").dictionaryValue()["movie"].objectValue(), node);
}

} // namespace
} // namespace lumavex
