#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <tests/support/TemporaryDirectory.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace lumavex {
namespace {

namespace fs = std::filesystem;

class Files : public testing::Test {
protected:
    bool write(std::string_view name, std::string_view text)
    {
        fs::create_directories((folder.path() / name).parent_path());
        return writeFile(folder.file(name), Data::copying(text).bytes());
    }
    std::string read(std::string_view name) { return std::string(contentsOfFile(folder.file(name)).value().text()); }

    test::TemporaryDirectory folder;
};

TEST_F(Files, ReplacementIsWholeOrNotAtAll)
{
    ASSERT_TRUE(write("movie", "old"));
    fs::permissions(folder.file("movie"), fs::perms(0640));
    std::ifstream openBefore(folder.file("movie"));
    {
        auto abandoned = ReplacingFile::create(folder.file("movie"));
        ASSERT_TRUE(writeFully(abandoned->descriptor(), Data::copying("half").bytes(), 0));
    }
    EXPECT_EQ(read("movie"), "old");

    ASSERT_TRUE(write("movie", "new"));
    EXPECT_EQ(read("movie"), "new");
    EXPECT_EQ(openBefore.get(), 'o');
    EXPECT_EQ(fs::status(folder.file("movie")).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

TEST_F(Files, LinksAreWrittenThroughEvenBeforeTheirTargetExists)
{
    fs::create_symlink("target", folder.file("link"));
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(write("link", text));
        ASSERT_TRUE(fs::is_symlink(folder.file("link")));
        EXPECT_EQ(read("target"), text);
    }
    fs::create_symlink("loop", folder.file("loop"));
    EXPECT_FALSE(write("loop", "never"));
}

TEST_F(Files, FailuresSayWhy)
{
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(writeFile(folder.file("missing/movie"), {}, &error));
    EXPECT_EQ(error->status(), errFileNotFound);
    EXPECT_FALSE(writeFile(folder.path(), {}, &error));
    EXPECT_EQ(error->code(), EISDIR);
    EXPECT_FALSE(write(std::string_view("movie\0.txt", 10), "text"));
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(Files, StringTablesFallBackByLanguageThenToTheKey)
{
    write("en.lproj/Menu.strings", "/* Note */ \"play\" = \"Play\"; // Note\n\"stop\" = \"\\\"Stop\\\"\\n\";");
    write("de.lproj/Menu.strings", "\xEF\xBB\xBF\"play\" = \"Abspielen\"; \"stop\" = ");
    auto german = ZKUserDefaults::standardUserDefaults().overriding(ZKLanguagesKey, Array {"fr", "de-AT"});
    ZKBundle bundle(folder.path());
    EXPECT_EQ(bundle.localizedStringForKey("play", "Menu"), "Abspielen");
    EXPECT_EQ(bundle.localizedStringForKey("stop", "Menu"), "\"Stop\"\n");
    EXPECT_EQ(bundle.localizedStringForKey("quit", "Menu"), "quit");
}

TEST_F(Files, AResourcesTypeMayBePartOfItsName)
{
    write("intro.mp4", "");
    ZKBundle bundle(folder.path());
    EXPECT_NE(bundle.pathForResource("intro", "mp4"), std::nullopt);
    EXPECT_EQ(bundle.pathForResource("intro.mp4", ""), bundle.pathForResource("intro", "mp4"));
    EXPECT_EQ(bundle.pathForResource("intro", "mov"), std::nullopt);
}

TEST_F(Files, DefaultsComeFromTheSettingsDirectory)
{
    write("lumavex/player.plist", "<plist><dict><key>depth</key><integer>3</integer></dict></plist>");
    std::string settings = fs::path(userSettingsDirectory()).parent_path();
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), true);
    ZKUserDefaults defaults("player");
    setenv("XDG_CONFIG_HOME", settings.c_str(), true);

    auto deeper = defaults.overriding("depth", 9);
    EXPECT_EQ(defaults.objectForKey("depth"), 9);
    deeper.reset();
    EXPECT_EQ(defaults.objectForKey("depth"), 3);
}

} // namespace
} // namespace lumavex
