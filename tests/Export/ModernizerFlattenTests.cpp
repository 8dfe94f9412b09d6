#include <lumavex/Export/FlattenerProtocol.h>
#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerReferences.h>
#include <lumavex/Export/ModernizerUsageReport.h>
#include <lumavex/platform/base/Diagrelay.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/Export/ModernizerRun.h>
#include <tests/support/Clips.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

#include <fstream>

#include <csignal>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

namespace lumavex::test {
namespace {

namespace protocol = ModernizerKonveyProtocol;
using namespace std::chrono_literals;

constexpr std::string_view mustBeLocal
    = "The movie to modernize, or media that it refers to, isn't a file on this computer.";

/// Stops the flattening service as soon as this process starts it, as if it hung, and lets it go
/// again at the end.
class ServiceFreezer {
public:
    ServiceFreezer()
        : _earlier(services())
        , _watch([this](std::stop_token ending) {
            while (!ending.stop_requested() && _stopped == 0)
                for (pid_t child : services())
                    if (!_earlier.contains(child) && kill(child, SIGSTOP) == 0) {
                        _stopped = child;
                        break;
                    }
        })
    {
    }
    ~ServiceFreezer()
    {
        _watch.request_stop();
        _watch.join();
        if (_stopped != 0)
            kill(_stopped, SIGCONT);
    }
    [[nodiscard]] bool hasStopped() const { return _stopped != 0; }

private:
    /// The flattening services that this process runs, and that haven't ended.
    static std::set<pid_t> services()
    {
        std::set<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            if (line.find("(org.lumavex.Mod") == std::string::npos)
                continue;
            std::istringstream rest(line.substr(line.find(')') + 2));
            char state = 0;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == getpid() && state != 'Z' && state != 'X')
                found.insert(pid_t(std::stoi(entry.path().filename())));
        }
        return found;
    }

    const std::set<pid_t> _earlier;
    std::atomic<pid_t> _stopped = 0;
    std::jthread _watch;
};

class ModernizerReferences : public testing::Test {
protected:
    /// A movie in the test's folder whose samples stay in "media.mov" beside it.
    std::string referenceMovie(const ClipRecipe& recipe = {.container = "mov", .frameCount = 30})
    {
        std::string media = _folder.file("media.mov");
        if (!std::filesystem::exists(media))
            std::filesystem::copy(clip(recipe), media);
        std::string reference = _folder.file("reference.mov");
        auto opened = openMovie(ZKURL::fileURLWithPath(media), {});
        EXPECT_TRUE(opened);
        EXPECT_TRUE(saveMovie(opened->composition, reference, {.isSelfContained = false}));
        return reference;
    }

    /// The reference movie, pointing at `target` instead: a URL of the same length as the one it had.
    std::string craftedMovie(std::string target)
    {
        std::string bytes(contentsOfFile(referenceMovie())->text());
        std::string local = ZKURL::fileURLWithPath(_folder.file("media.mov")).absoluteString();
        EXPECT_LE(target.size(), local.size());
        // "/./" and "//" lengthen a path without changing what it names.
        std::size_t slash = target.rfind('/');
        std::string padding;
        while (target.size() + padding.size() + 2 <= local.size())
            padding += "./";
        if (target.size() + padding.size() < local.size())
            padding += "/";
        target.insert(slash + 1, padding);
        for (auto at = bytes.find(local); at != std::string::npos; at = bytes.find(local, at))
            bytes.replace(at, local.size(), target);
        std::string crafted = _folder.file("crafted.mov");
        EXPECT_TRUE(writeFile(crafted, Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        return crafted;
    }

    /// An empty file in the test's folder, open for the flattening service to write into.
    FileDescriptor emptyFile(const std::string& name)
    {
        FileDescriptor file(open(_folder.file(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        EXPECT_TRUE(file);
        return file;
    }

    TemporaryDirectory _folder;
};

TEST_F(ModernizerReferences, OnlyRegularFilesInTheMoviesOwnFolderMayBeRead)
{
    std::filesystem::create_directories(_folder.file("media"));
    std::ofstream(_folder.file("beside.mov")) << "x";
    std::ofstream(_folder.file("media/below.mov")) << "x";
    std::filesystem::create_symlink("/etc/passwd", _folder.file("link.mov"));
    ZKURL movie = ZKURL::fileURLWithPath(_folder.file("movie.mov"));
    std::ofstream(movie.path()) << "x";
    const std::pair<std::string, bool> cases[] = {
        {ZKURL::fileURLWithPath(_folder.file("beside.mov")).absoluteString(), true},
        {ZKURL::fileURLWithPath(_folder.file("media/below.mov")).absoluteString(), true},
        {ZKURL::fileURLWithPath(_folder.file("media/../beside.mov")).absoluteString(), true},
        {ZKURL::fileURLWithPath(_folder.file("missing.mov")).absoluteString(), false},
        {ZKURL::fileURLWithPath(_folder.file("media")).absoluteString(), false},
        {ZKURL::fileURLWithPath(_folder.file("link.mov")).absoluteString(), false},
        {ZKURL::fileURLWithPath(_folder.file("../" + _folder.path().filename().string() + "x")).absoluteString(),
            false},
        {"file:///etc/passwd", false},
        {"http://127.0.0.1:9/beside.mov", false},
    };
    for (const auto& [reference, isAllowed] : cases)
        EXPECT_EQ(isAllowedFileSystemEntity(movie, *ZKURL::URLWithString(reference)), isAllowed) << reference;
}

TEST_F(ModernizerReferences, ElsewhereOnlyMediaThatAReaderTakesMayBeRead)
{
    TemporaryDirectory beside;
    std::string media = beside.file("media.mov");
    std::filesystem::copy(clip({.container = "mov", .frameCount = 30, .videoCodec = "cinepak"}), media);
    std::ofstream(beside.file("notes.mov")) << "ftyp moov mdat, but not a movie\n";
    std::filesystem::create_symlink("/etc/passwd", beside.file("link.mov"));
    ZKURL movie = ZKURL::fileURLWithPath(_folder.file("movie.mov"));
    std::ofstream(movie.path()) << "x";
    const std::pair<std::string, bool> cases[] = {
        {media, true},
        {beside.file("notes.mov"), false},
        {beside.file("link.mov"), false},
        {"/etc/passwd", false},
        {"/dev/zero", false},
    };
    for (const auto& [path, isAllowed] : cases)
        EXPECT_EQ(isAllowedFileSystemEntity(movie, ZKURL::fileURLWithPath(path)), isAllowed) << path;

    // A reference movie whose samples sit in a folder beside its own becomes a whole movie.
    std::string reference = _folder.file("reference.mov");
    auto opened = openMovie(ZKURL::fileURLWithPath(media), {});
    ASSERT_TRUE(opened);
    ASSERT_TRUE(saveMovie(opened->composition, reference, {.isSelfContained = false}));
    EXPECT_EQ(vetMediaDataReferences(ZKURL::fileURLWithPath(reference)), nullptr);
    auto modernizer = modernizeToEnd(reference, _folder.file("flat.mov"));
    ASSERT_EQ(modernizer->status(), LVMovieModernizerStatusCompleted);
    std::filesystem::remove(media);
    auto flat = openMovie(ZKURL::fileURLWithPath(_folder.file("flat.mov")), {});
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->unresolved.empty());
    EXPECT_EQ(flat->composition.tracks.size(), opened->composition.tracks.size());
}

TEST_F(ModernizerReferences, CraftedReferencesAreRefusedWithoutBeingFollowed)
{
    EXPECT_EQ(vetMediaDataReferences(ZKURL::fileURLWithPath(referenceMovie())), nullptr);
    for (std::string target : {"file:///etc/passwd", "http://127.0.0.1:9/media.mov"}) {
        SCOPED_TRACE(target);
        auto refused = vetMediaDataReferences(ZKURL::fileURLWithPath(craftedMovie(target)));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->localizedDescription(), mustBeLocal);
    }
    // The flattening service judges for itself, whatever its client has checked.
    std::string crafted = craftedMovie("file:///etc/passwd");
    auto outcome = protocol::flattenMovieAtURL(
        protocol::serviceName, ZKURL::fileURLWithPath(crafted), emptyFile("flat.mov").get(), [] { return false; });
    ASSERT_TRUE(outcome.hasReplied);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->status(), protocol::referenceRefused);
    EXPECT_EQ(std::filesystem::file_size(_folder.file("flat.mov")), 0u);
}

TEST_F(ModernizerReferences, TheFlatteningServiceWritesAWholeMovieAndItsWaitsEnd)
{
    {
        SCOPED_TRACE("flattened");
        auto outcome = protocol::flattenMovieAtURL(protocol::serviceName, ZKURL::fileURLWithPath(referenceMovie()),
            emptyFile("flat.mov").get(), [] { return false; });
        EXPECT_TRUE(outcome.hasReplied);
        EXPECT_EQ(outcome.error, nullptr);
        std::filesystem::remove(_folder.file("media.mov"));
        auto flat = openMovie(ZKURL::fileURLWithPath(_folder.file("flat.mov")), {});
        ASSERT_TRUE(flat);
        EXPECT_TRUE(flat->unresolved.empty());
        EXPECT_EQ(flat->composition.tracks.size(), 2u);
    }
    {
        SCOPED_TRACE("a service that never starts");
        auto started = std::chrono::steady_clock::now();
        auto outcome = protocol::flattenMovieAtURL("org.lumavex.NoSuchService",
            ZKURL::fileURLWithPath(referenceMovie()), emptyFile("never.mov").get(), [] { return false; });
        EXPECT_FALSE(outcome.hasReplied);
        EXPECT_TRUE(outcome.wasInterrupted);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    }
    {
        SCOPED_TRACE("cancelled while the service hangs");
        // A small movie may be flattened before the freezer catches the service; such a try shows nothing, and
        // the next is made.
        bool hasHung = false;
        for (int attempt = 0; attempt < 10 && !hasHung; ++attempt) {
            FileDescriptor cancelledFile = emptyFile("cancelled.mov");
            ServiceFreezer freezer;
            std::atomic<bool> isCancelled = false;
            std::jthread canceller([&] {
                std::this_thread::sleep_for(500ms);
                isCancelled = true;
            });
            auto started = std::chrono::steady_clock::now();
            auto outcome = protocol::flattenMovieAtURL(protocol::serviceName, ZKURL::fileURLWithPath(referenceMovie()),
                cancelledFile.get(), [&] { return bool(isCancelled); });
            auto waited = std::chrono::steady_clock::now() - started;
            hasHung = freezer.hasStopped() && !outcome.hasReplied;
            if (!hasHung)
                continue;
            EXPECT_GE(waited, 400ms);
            EXPECT_LT(waited, 2s);
            EXPECT_EQ(std::filesystem::file_size(_folder.file("cancelled.mov")), 0u);
        }
        EXPECT_TRUE(hasHung);
    }
}

TEST_F(ModernizerReferences, AFlattenedCopyStaysPrivateAndGoesWithTheModernizer)
{
    using std::filesystem::perms;
    // Only a reference movie of old media is flattened; the modern engine plays the others as they are.
    const ClipRecipe old {.container = "mov", .frameCount = 30, .videoCodec = "cinepak", .audioCodec = ""};
    TemporaryDirectory temporary;
    TemporaryFolderOverride override(temporary.path());
    auto folders = [&] {
        std::vector<std::filesystem::path> found;
        // The test clips are kept there too.
        for (const auto& entry : std::filesystem::directory_iterator(temporary.path()))
            if (!entry.path().filename().string().starts_with("lumavex-clips"))
                found.push_back(entry.path());
        return found;
    };
    {
        SCOPED_TRACE("flattened, then modernized");
        auto modernizer = modernizeToEnd(referenceMovie(old), _folder.file("flat.mov"));
        ASSERT_EQ(modernizer->status(), LVMovieModernizerStatusCompleted);
        // The copy has no name, so a killed run leaves nothing of it; the modernizer reads it as its
        // source, and only the user may.
        EXPECT_THAT(folders(), testing::IsEmpty());
        const std::string copy = modernizer->sourceURL().path();
        struct stat made {};
        ASSERT_EQ(stat(copy.c_str(), &made), 0) << copy;
        EXPECT_EQ(made.st_nlink, 0u);
        EXPECT_EQ(std::filesystem::status(copy).permissions(), perms::owner_read | perms::owner_write);
        auto flattened = openMovie(modernizer->sourceURL(), {});
        ASSERT_TRUE(flattened);
        EXPECT_TRUE(flattened->unresolved.empty());
        // The queue that ran it may hold it a moment longer.
        std::weak_ptr<LVMovieModernizer> held = modernizer;
        modernizer = nullptr;
        for (auto limit = std::chrono::steady_clock::now() + 10s;
            !held.expired() && std::chrono::steady_clock::now() < limit;)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(held.expired());
        // Its descriptor's number may name another file of this process by now.
        struct stat after {};
        EXPECT_TRUE(stat(copy.c_str(), &after) != 0 || after.st_ino != made.st_ino || after.st_dev != made.st_dev);
        std::filesystem::remove(_folder.file("media.mov"));
        auto flat = openMovie(ZKURL::fileURLWithPath(_folder.file("flat.mov")), {});
        ASSERT_TRUE(flat);
        EXPECT_TRUE(flat->unresolved.empty());
        EXPECT_EQ(decodedBarCodes(_folder.file("flat.mov")), numbers(0, 29));
    }
    {
        SCOPED_TRACE("cancelled while flattening");
        ServiceFreezer freezer;
        std::chrono::steady_clock::time_point cancelled;
        auto modernizer
            = modernizeToEnd(referenceMovie(old), _folder.file("cancelled.mov"), [&](LVMovieModernizer& running) {
                  auto limit = std::chrono::steady_clock::now() + 20s;
                  while (!freezer.hasStopped() && running.status() < LVMovieModernizerStatusCancelled
                      && std::chrono::steady_clock::now() < limit)
                      std::this_thread::sleep_for(1ms);
                  cancelled = std::chrono::steady_clock::now();
                  running.cancel();
              });
        ASSERT_TRUE(freezer.hasStopped());
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 2s);
        EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusCancelled);
        // What the flattening made goes at once, not only with the modernizer.
        EXPECT_THAT(folders(), testing::IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(_folder.file("cancelled.mov")));
    }
    {
        SCOPED_TRACE("a reference to a file elsewhere");
        auto modernizer = modernizeToEnd(craftedMovie("file:///etc/passwd"), _folder.file("passwd.mov"));
        EXPECT_EQ(modernizer->status(), LVMovieModernizerStatusFailed);
        ASSERT_TRUE(modernizer->error());
        EXPECT_EQ(modernizer->error()->localizedDescription(), mustBeLocal);
        EXPECT_FALSE(std::filesystem::exists(_folder.file("passwd.mov")));
        EXPECT_THAT(folders(), testing::IsEmpty());
    }
}

TEST(ModernizerUsageReport, TellsEachRunsOutcomeWithItsDurationRounded)
{
    const std::pair<std::int64_t, std::int64_t> roundings[]
        = {{0, 0}, {7, 7}, {100, 100}, {101, 100}, {155, 160}, {1234, 1200}, {98765, 99000}, {-3, 0}};
    for (auto [seconds, reported] : roundings)
        EXPECT_EQ(durationForUsageReport(seconds), reported) << seconds;

    std::vector<DiagrelayReport> reports;
    auto capture = captureDiagrelay([&](const DiagrelayReport& report) { reports.push_back(report); });
    br_log_lvmodernizer_modernization(nullptr, 1234, true, "cvid");
    br_log_lvmodernizer_modernization(nullptr, 7, false, std::nullopt);
    br_log_lvmodernizer_modernization(
        LVMovieModernizerLocalizedError(LVMovieModernizerErrorSourceURLMustBeLocalResource), 0, false, "mp4v");
    ASSERT_EQ(reports.size(), 3u);
    for (const DiagrelayReport& report : reports) {
        EXPECT_EQ(report.domain, "org.lumavex.lvmodernizer.modernization");
        EXPECT_EQ(report.level, 5);
    }
    auto key = [](std::string_view name) { return std::string(DiagrelayKeyPrefix) + std::string(name); };
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(reports[0].values,
        (Values {{key("error_code"), ""}, {key("movie_duration"), "1200"}, {key("result"), "pass"},
            {key("video_codec"), "cvid"}}));
    EXPECT_EQ(reports[1].values,
        (Values {
            {key("error_code"), LVMovieModernizerLocalizedError(LVMovieModernizerErrorUnknown)->localizedDescription()},
            {key("movie_duration"), "7"}, {key("result"), "fail"}, {key("video_codec"), "NONE"}}));
    EXPECT_EQ(reports[2].values.front(), (std::pair {key("error_code"), std::string(mustBeLocal)}));
}

} // namespace
} // namespace lumavex::test
