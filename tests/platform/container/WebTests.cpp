/*
 * Drives movie opening and byte reading against a local web server and compares the outcome with
 * the same clip read from disk, with expected picture numbers, or with an expected error code. The
 * `Web` fixture gives each test its own server, clip path and error slot, so a stall or drop set
 * by one test doesn't reach the next. Tests set the server's switches before opening a source, and
 * some change them midway to let a held transfer go on. The redirection test adds a second, secure
 * server in a separate process, whose printed lines show which requests it saw.
 */
#include <tests/platform/container/Movies.h>
#include <tests/support/Process.h>
#include <tests/support/Wait.h>
#include <tests/support/WebServer.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Text.h>

namespace lumavex::test {
namespace {

/// A secure server of 127.0.0.1, with a certificate of its own, that sends every request on to `location`.
class SecureRedirector {
public:
    // Returns only once the server has printed its port, so `url` and `requests` can be used
    // straight away. The certificate and key are files in `folder`, which has to stay in place
    // while clients are still given `authorities()`.
    SecureRedirector(const TemporaryDirectory& folder, const ZKURL& location)
        : _authorities(folder.file("server.pem"))
    {
        std::string key = folder.file("server.key");
        // With -x509 the certificate is signed by its own key, so the same file can serve clients
        // as the authority. The address must be in subjectAltName because clients check an IP host
        // against that entry. The key is left unencrypted, so no passphrase is needed to load it.
        auto made = run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", _authorities});
        if (made.status != 0)
            throw std::runtime_error("openssl couldn't make a certificate: " + made.errors);
        _process = std::make_unique<Process>(std::vector<std::string> {
            builtFile("tests/secure_redirector"), _authorities, key, location.absoluteString()});
        // Waits for the whole line and not just for some output: half of a port such as 43127
        // could otherwise be parsed as 431.
        if (!waitUntil([&] { return _process->outputSoFar().find('\n') != std::string::npos; }, 10))
            throw std::runtime_error("the secure server didn't start: " + _process->errorsSoFar());
        _port = std::stoi(_process->outputSoFar());
    }

    [[nodiscard]] ZKURL url(std::string_view path) const
    {
        return *ZKURL::URLWithString(formatString("https://127.0.0.1:%d%@", _port, path));
    }
    /// The file that vouches for its certificate.
    [[nodiscard]] const std::string& authorities() const { return _authorities; }
    /// Those answered so far, such as "HEAD /a.mov".
    [[nodiscard]] std::vector<std::string> requests() const
    {
        std::vector<std::string> lines;
        const std::string output = _process->outputSoFar();
        for (std::string_view line : split(output, '\n'))
            if (!line.empty())
                lines.emplace_back(line);
        // The first line is the port, not a request. The constructor has waited for that line, so
        // there is always an element to erase.
        lines.erase(lines.begin());
        return lines;
    }

private:
    std::string _authorities;
    std::unique_ptr<Process> _process;
    int _port = 0;
};

class Web : public testing::Test {
protected:
    /// Two megabytes, with the index at the end.
    std::string _path
        = clip({.container = "mov", .frameCount = 300, .keyFrameInterval = 60, .audioCodec = "pcm_s16le"});
    WebServer _server;
    std::shared_ptr<ZKError> _error;
};

TEST_F(Web, AMovieOpensPastAStallAndReportsWhatHasArrived)
{
    // The clip's index lies beyond the stalled bytes, so opening can succeed only by fetching the
    // end without waiting for the middle.
    _server.stallsFrom = 500'000;
    _server.stallsUntil = 1'500'000;
    std::atomic<int> reports = 0;
    auto movie = openMovie(_server.url(_path), {.network = {.didProgress = [&] { ++reports; }}}, &_error);
    ASSERT_TRUE(movie) << _error->description();
    const Media& video = *movie->composition.tracks[0].media;
    ASSERT_TRUE(waitUntil([&] { return movie->source->isLoaded({0, 500'000}); }));
    // The clip runs 300 frames at 30 a second, or 10 seconds, in about 2,000,000 bytes. The first
    // 500,000 are a quarter of it, hence about 2.5 seconds.
    EXPECT_NEAR(video.loadedRanges().at(0).end().seconds(), 2.5, 0.5);

    // No byte of the file lies that far in, so this ends the stall, and the reads below can get
    // the held part.
    _server.stallsFrom = UINT64_MAX;
    EXPECT_EQ(sampleBytes(video), sampleBytes(*opened(_path).tracks[0].media));
    EXPECT_TRUE(waitUntil([&] { return movie->source->isLoaded({0, *movie->source->size()}); }));
    // One element means that the parts loaded from the front and from the end have been joined
    // into a single range.
    EXPECT_THAT(video.loadedRanges(), testing::ElementsAre(TLTimeRange {kTLTimeZero, video.duration()}));
    EXPECT_GT(reports, 0);
}

TEST_F(Web, AServerWithoutRangesIsReadInOrder)
{
    _server.takesRanges = false;
    // Both ends count: pictures 20 to 59 are 40 pictures, so reading starts some way into the file
    // even though the server can't be asked for a middle part.
    for (const std::string& path : {clip(), clip({.container = "mkv", .audioCodec = ""})})
        EXPECT_EQ(
            presentedBarCodes(openMovie(_server.url(path)).value().composition.slice(frames(20, 59))), numbers(20, 59));
}

TEST_F(Web, NoReadWaitsForEver)
{
    EXPECT_FALSE(ByteSource::withURL(_server.url("/no/such/file"), {}, &_error));
    EXPECT_EQ(_error->code(), errFileNotFound);

    _server.stallsFrom = 1000;
    auto stalled = ByteSource::withURL(_server.url(_path));
    std::jthread reader([&](const std::stop_token& stop) {
        // Ties the read on this thread to the stop token. Without it, the assignment below would
        // have to wait for the read to end by itself.
        ByteSource::Cancellation cancellation(stop);
        EXPECT_FALSE(stalled->read({0, 2000}, &_error));
    });
    // Assigning to a jthread requests a stop and then joins the old thread, so `_error` has been
    // written before it is checked.
    reader = {};
    EXPECT_EQ(_error->code(), errCancelled);
    // Cancelling one read doesn't spoil the source: the bytes before the stall can still be read.
    EXPECT_TRUE(stalled->read({0, 1000}));

    for (bool drops : {false, true}) {
        _server.drops = drops;
        // A stall has to run into the time limit, so that is one second. For a dropped connection
        // it is 20, which leaves room for the drop itself to end the read. Both are reported as
        // errInputOutput.
        auto source = ByteSource::withURL(_server.url(_path), {.timeoutSeconds = drops ? 20 : 1.0});
        ASSERT_TRUE(source);
        EXPECT_FALSE(source->read({0, 2000}, &_error));
        EXPECT_EQ(_error->code(), errInputOutput);
        EXPECT_TRUE(source->failure());
        EXPECT_TRUE(source->read({0, 1000}));
    }
}

TEST_F(Web, APlaylistIsReadThroughThePolicy)
{
    for (const char* segments : {"mpegts", "fmp4"}) {
        SCOPED_TRACE(segments);
        TemporaryDirectory folder;
        std::string playlist = folder.file("list.m3u8");
        // The 120 pictures last 4 seconds and are copied, not encoded again, so their bar codes
        // survive. A list size of 0 keeps every segment in the playlist instead of only the
        // latest.
        ASSERT_EQ(run({"ffmpeg", "-i", clip({.frameCount = 120}), "-c", "copy", "-hls_time", "1", "-hls_list_size", "0",
                          "-hls_segment_type", segments, playlist})
                      .status,
            0);

        // The playlist refers to other files, and the default options don't permit that, so
        // opening fails although the playlist itself can be fetched.
        EXPECT_FALSE(openMovie(_server.url(playlist), {}, &_error));
        EXPECT_EQ(_error->code(), errPermissionDenied);

        auto movie = openMovie(_server.url(playlist), anyReference, &_error);
        ASSERT_TRUE(movie) << _error->description();
        EXPECT_EQ(movie->container, "hls");
        EXPECT_NEAR(movie->composition.duration().seconds(), 4, 0.1);
        // Segment timestamps needn't begin at zero, so the slices below are counted from the first
        // frame's own start.
        TLTime start = movie->composition.tracks[0].media->frameAt(kTLTimeZero)->start;
        // The order jumps back and then forward, so the reads can't succeed merely by running on.
        // The last slice from 95 covers pictures 95 to 114, inside the 120.
        for (int first : {95, 10, 50})
            EXPECT_EQ(presentedBarCodes(movie->composition.slice({start + TLTimeMake(first, 30), TLTimeMake(20, 30)})),
                numbers(first, first + 19));
    }
}

TEST_F(Web, ASecureServersRedirectionIsJudgedBeforeItsTargetIsAsked)
{
    TemporaryDirectory folder;
    const ZKURL target = _server.url(_path);
    SecureRedirector secure(folder, target);
    const ZKURL url = secure.url("/moved.mov");

    // The certificate is vouched for here, so the refusal comes from the policy and not from the
    // secure connection.
    NetworkOptions refusing {
        .allowsRedirect = [](const ZKURL&) { return false; }, .certificateAuthorities = secure.authorities()};
    EXPECT_FALSE(ByteSource::withURL(url, refusing, &_error));
    ASSERT_TRUE(_error);
    EXPECT_EQ(_error->code(), errPermissionDenied);
    EXPECT_EQ(_error->localizedDescription(), "The movie may not refer to " + target.absoluteString() + ".");
    // Zero requests show that the policy was asked before the target was contacted, not after.
    EXPECT_EQ(_server.requestsFor(_path), 0);
    EXPECT_THAT(secure.requests(), testing::ElementsAre("HEAD /moved.mov"));

    // Where the policy allows the other site, the redirection is followed, and the bytes come from there.
    std::vector<std::string> judged;
    NetworkOptions allowing {.allowsRedirect =
                                 [&](const ZKURL& place) {
                                     judged.push_back(place.absoluteString());
                                     return true;
                                 },
        .certificateAuthorities = secure.authorities()};
    auto source = ByteSource::withURL(url, allowing, &_error);
    ASSERT_TRUE(source) << _error->description();
    EXPECT_TRUE(source->read({0, 1000}));
    EXPECT_EQ(source->url(), target);
    // The policy is asked once, about the target; the address the caller gave isn't put to it.
    EXPECT_THAT(judged, testing::ElementsAre(target.absoluteString()));
    EXPECT_GT(_server.requestsFor(_path), 0);

    // A certificate that no authority vouches for ends it before anything is asked.
    _error.reset();
    EXPECT_FALSE(ByteSource::withURL(url, {.allowsRedirect = [](const ZKURL&) { return true; }}, &_error));
    ASSERT_TRUE(_error);
    EXPECT_EQ(_error->code(), errInputOutput);
    // The two are one from the refused opening and one from the allowed opening, whose later read
    // went to the target.
    EXPECT_EQ(secure.requests().size(), 2u);
}

} // namespace
} // namespace lumavex::test
