/*
 * Writes, links and replaces real files in a temporary directory that each test gets for itself,
 * then looks at what is left on the disk and at the error reported. The later tests lay out string
 * tables, resources and settings in the same kind of folder and read them through ZKBundle and
 * ZKUserDefaults. The two tests that hand files to other users need root and skip themselves
 * without it.
 */
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <tests/support/TemporaryDirectory.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumavex {
namespace {

namespace fs = std::filesystem;

class Files : public testing::Test {
protected:
    bool write(std::string_view name, std::string_view text)
    {
        // Lets a test name a nested file straight away. writeFile makes no folders itself, which
        // FailuresSayWhy relies on.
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
    // Keeps the old file open across the replacement. Since the new text goes into a new file,
    // this stream still reads the 'o' of "old" afterwards; rewriting in place would give it an
    // 'n'.
    std::ifstream openBefore(folder.file("movie"));
    {
        // Goes out of scope without being completed, so the half written text must vanish and the
        // target stay as it was.
        auto abandoned = ReplacingFile::create(folder.file("movie"));
        ASSERT_TRUE(writeFully(abandoned->descriptor(), Data::copying("half").bytes(), 0));
    }
    EXPECT_EQ(read("movie"), "old");

    ASSERT_TRUE(write("movie", "new"));
    EXPECT_EQ(read("movie"), "new");
    EXPECT_EQ(openBefore.get(), 'o');
    EXPECT_EQ(fs::status(folder.file("movie")).permissions(), fs::perms(0640));
    // A single entry means that neither the abandoned replacement nor the finished one left a
    // temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
}

TEST_F(Files, LinksAreWrittenThroughEvenBeforeTheirTargetExists)
{
    // The link dangles at first, so the first pass creates the target through it and the second
    // replaces a target that exists. Renaming a new file onto the link's own name would destroy
    // the link.
    fs::create_symlink("target", folder.file("link"));
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(write("link", text));
        ASSERT_TRUE(fs::is_symlink(folder.file("link")));
        EXPECT_EQ(read("target"), text);
    }
    fs::create_symlink("loop", folder.file("loop"));
    EXPECT_FALSE(write("loop", "never"));
}

/// Who makes a link, in a folder of whose kind, and whether a user who writes through it reaches its target.
struct Planting {
    std::string name;
    // Holds the sticky bit too: 01777 is sticky and open to all writers, 01755 is sticky but
    // writable by its owner alone.
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    // Decides both the exit code expected of the child, 0 or 1, and the text that the target must
    // hold afterwards.
    bool isFollowed;
};

TEST_F(Files, ALinkInASharedFolderIsFollowedOnlyWhereTheSystemWouldFollowIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Links of other users are made by root";
    // The writer is an ordinary user; the others only own links and folders.
    constexpr uid_t writer = 64001, stranger = 64002, keeper = 64003;
    // Lets the writer pass through this folder once it has given up root's rights.
    fs::permissions(folder.path(), fs::perms(0755));
    const std::string victim = folder.file("home/.profile");
    ASSERT_TRUE(write("home/.profile", "mine"));
    ASSERT_EQ(chown(folder.file("home").c_str(), writer, writer), 0);
    ASSERT_EQ(chown(victim.c_str(), writer, writer), 0);
    // In a folder that is both sticky and writable by others, a link counts only if it belongs to
    // the writer or to the folder's owner. The first row meets neither condition, the next two
    // meet one each, and the last two lie in folders that aren't both sticky and shared.
    const std::vector<Planting> rows = {
        {"a stranger's link in a sticky shared folder", 01777, 0, stranger, false},
        {"the writer's own link there", 01777, 0, writer, true},
        {"the folder owner's link there", 01777, keeper, keeper, true},
        {"a stranger's link in a shared folder that isn't sticky", 0777, 0, stranger, true},
        {"a stranger's link in a sticky folder that only its owner writes in", 01755, writer, stranger, true},
    };
    for (const Planting& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row afresh, because a link that was followed has left "theirs" in the file.
        ASSERT_TRUE(write("home/.profile", "mine"));
        ASSERT_EQ(chown(victim.c_str(), writer, writer), 0);
        const fs::path shared = folder.path() / "shared";
        fs::remove_all(shared);
        fs::create_directory(shared);
        ASSERT_EQ(chown(shared.c_str(), row.folderOwner, row.folderOwner), 0);
        // Set separately, since the umask trims the mode that a new folder is created with.
        ASSERT_EQ(chmod(shared.c_str(), row.folderMode), 0);
        const std::string link = shared / "movie.mov";
        fs::create_symlink("../home/.profile", link);
        // Changes the owner of the link itself; chown would follow it and give the target away.
        ASSERT_EQ(lchown(link.c_str(), row.linkOwner, row.linkOwner), 0);

        // Giving up root can't be undone, so a child does it and the parent keeps its rights for
        // the next row.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The group changes before the user, because without root's user id the child could no
        // longer change it. A step that fails skips the write.
        if (child == 0) {
            std::shared_ptr<ZKError> error;
            // From inside the folder, whose parents the writer may not be allowed to look into.
            bool isWritten = chdir(folder.path().c_str()) == 0 && setresgid(writer, writer, writer) == 0
                && setresuid(writer, writer, writer) == 0
                && writeFile("shared/movie.mov", Data::copying("theirs").bytes(), &error);
            bool saysWhy = error && error->code() == EACCES
                && error->localizedDescription().find("another user") != std::string::npos;
            // Reports 0 for a write, 1 for the expected refusal and 2 for any other failure, even
            // a failed chdir, which no row accepts. _exit leaves out exit handlers and the
            // flushing of buffers copied from the parent.
            _exit(isWritten ? 0 : saysWhy ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.isFollowed ? 0 : 1);
        EXPECT_EQ(read("home/.profile"), row.isFollowed ? "theirs" : "mine");
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

TEST_F(Files, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root may give a file to another user";
    ASSERT_TRUE(write("movie", "old"));
    ASSERT_EQ(chown(folder.file("movie").c_str(), 64001, 64002), 0);
    ASSERT_EQ(chmod(folder.file("movie").c_str(), 0600), 0);
    ASSERT_TRUE(write("movie", "new"));
    struct stat replaced {};
    ASSERT_EQ(stat(folder.file("movie").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_uid, 64001u);
    EXPECT_EQ(replaced.st_gid, 64002u);
    // The mask drops the file type and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(replaced.st_mode & 07777, 0600u);
}

TEST_F(Files, FailuresSayWhy)
{
    std::shared_ptr<ZKError> error;
    EXPECT_FALSE(writeFile(folder.file("missing/movie"), {}, &error));
    EXPECT_EQ(error->status(), errFileNotFound);
    EXPECT_FALSE(writeFile(folder.path(), {}, &error));
    EXPECT_EQ(error->code(), EISDIR);
    // The explicit length keeps the zero byte in the name. Cut off there, the write would succeed
    // and leave a file called "movie".
    EXPECT_FALSE(write(std::string_view("movie\0.txt", 10), "text"));
    // A name longer than a folder may hold, and a path longer than the system looks up.
    std::string deep;
    while (deep.size() < 5000)
        deep += "d/";
    // 256 characters is one more than common file systems allow in a name. The other path has only
    // short parts but over 5000 characters in all, past Linux's limit of 4096.
    for (const std::string& name : {std::string(256, 'n'), deep + "m"}) {
        EXPECT_FALSE(writeFile(folder.file(name), {}, &error));
        EXPECT_EQ(error->code(), ENAMETOOLONG);
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(Files, StringTablesFallBackByLanguageThenToTheKey)
{
    write("en.lproj/Menu.strings", "/* Note */ \"play\" = \"Play\"; // Note\n\"stop\" = \"\\\"Stop\\\"\\n\";");
    // Starts with a byte order mark and breaks off in its second entry. The first must still
    // count, while "stop" has to come from the English table.
    write("de.lproj/Menu.strings", "\xEF\xBB\xBF\"play\" = \"Abspielen\"; \"stop\" = ");
    // There's no table for fr, and de-AT has to settle for de. The override lasts as long as the
    // returned object, so it's kept in a variable.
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
    // The check above rules out that both are missing, which would compare equal too.
    EXPECT_EQ(bundle.pathForResource("intro.mp4", ""), bundle.pathForResource("intro", "mp4"));
    EXPECT_EQ(bundle.pathForResource("intro", "mov"), std::nullopt);
}

TEST_F(Files, DefaultsComeFromTheSettingsDirectory)
{
    write("lumavex/player.plist", "<plist><dict><key>depth</key><integer>3</integer></dict></plist>");
    std::string settings = fs::path(userSettingsDirectory()).parent_path();
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), true);
    ZKUserDefaults defaults("player");
    // Put back at once, as the environment belongs to the whole process. The object still finds 3
    // later on, so it must settle on its file while it's constructed.
    setenv("XDG_CONFIG_HOME", settings.c_str(), true);

    auto deeper = defaults.overriding("depth", 9);
    EXPECT_EQ(defaults.objectForKey("depth"), 9);
    deeper.reset();
    EXPECT_EQ(defaults.objectForKey("depth"), 3);
}

} // namespace
} // namespace lumavex
