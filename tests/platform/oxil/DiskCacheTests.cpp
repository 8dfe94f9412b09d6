/*
 * Tests a cache on disk that keeps copies of downloaded sources and hands one out only while it
 * matches the source asked about. Files are written to a temporary directory, fetched through a
 * local web server and read in full before the cache sees them.
 */
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/oxil/OxilDiskCache.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/Wait.h>
#include <tests/support/WebServer.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

struct DiskCache : testing::Test {
    std::shared_ptr<ByteSource> download(std::string_view name, const std::string& contents)
    {
        // Writing again under the same name changes the bytes behind an unchanged address, which
        // is how the tests make a copy out of date.
        writeFile(directory.file(name), Data::copying(contents).bytes());
        auto source = ByteSource::withURL(server.url(directory.file(name)));
        EXPECT_TRUE(source->read({0, contents.size()}));
        return source;
    }

    // Declared first and so destroyed last, after the server and the cache that work inside it.
    TemporaryDirectory directory;
    WebServer server;
    OxilDiskCache cache {directory.path() / "cache", 25};
};

TEST_F(DiskCache, StandsInOnlyForTheSameBytes)
{
    auto original = download("a", "0123456789");
    EXPECT_FALSE(cache.copyOf(*original));
    cache.checkIn(*original);
    auto copy = cache.copyOf(*original);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->read({0, 10})->text(), "0123456789");
    EXPECT_EQ(copy->url(), original->url());
    EXPECT_EQ(status(directory.path() / "cache").permissions(), std::filesystem::perms::owner_all);

    // The address is the same both times: first the length matches but the bytes differ, then the
    // first ten bytes match but there is one more.
    EXPECT_FALSE(cache.copyOf(*download("a", "9876543210")));
    EXPECT_FALSE(cache.copyOf(*download("a", "0123456789+")));
    cache.remove(original->url()->absoluteString());
    EXPECT_TRUE(is_empty(directory.path() / "cache"));
}

TEST_F(DiskCache, StaysWithinItsCapacityAndKeepsNoPasswords)
{
    // One byte more than the whole capacity of 25.
    cache.checkIn(*download("large", std::string(26, 'x')));
    download("secret", "x");
    std::string address = server.url(directory.file("secret")).absoluteString();
    address.insert(std::strlen("http://"), "user:password@");
    auto secret = ByteSource::withURL(*ZKURL::URLWithString(address));
    ASSERT_TRUE(secret->read({0, 1}));
    cache.checkIn(*secret);
    EXPECT_THAT(cache.checkedInIDs(), testing::IsEmpty());

    for (const char* name : {"a", "b", "c"})
        cache.checkIn(*download(name, "0123456789"));
    // Three files of 10 bytes make 30, over the limit of 25, so only two can stay.
    EXPECT_EQ(cache.checkedInIDs().size(), 2u);
}

} // namespace

} // namespace lumavex::test
