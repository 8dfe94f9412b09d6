/*
 * Tests which media the validator accepts, by container, codec, caller's limits and the security
 * policy on references between files and sites. Movies come from generated clips, opened as local
 * files or through a local web server that can redirect to another name of itself. The status
 * returned tells the kinds of refusal apart, and the redirect tests also compare the player's
 * answer or count the requests that reached the server.
 */
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/oxil/OxilMediaValidator.h>
#include <lumavex/platform/oxil/OxilPlayer.h>
#include <tests/support/Clips.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>
#include <tests/support/WebServer.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

Errstat statusOf(const std::string& path, const OxilMediaValidator& validator = {})
{
    return validator.validate(ZKURL::fileURLWithPath(path)).status;
}

TEST(Validator, TakesModernContainersAndCodecsOnly)
{
    // The last two refusals differ in kind: Ogg fails as a container whatever is in it, while
    // QuickTime is accepted as a container and fails for its codec.
    const std::pair<ClipRecipe, Errstat> cases[] = {
        {{}, noErr},
        {{.container = "webm", .videoCodec = "libvpx-vp9", .audioCodec = "libopus"}, noErr},
        {{.container = "wav", .videoCodec = "", .audioCodec = "pcm_s16le"}, noErr},
        {{.container = "avi", .videoCodec = "mpeg4", .audioCodec = "libmp3lame"}, errUnsupported},
        {{.container = "ogg", .videoCodec = "", .audioCodec = "libopus"}, errUnsupported},
        {{.container = "mov", .frameCount = 3, .videoCodec = "cinepak", .audioCodec = ""}, errNoCodec},
    };
    for (const auto& [recipe, status] : cases)
        EXPECT_EQ(statusOf(clip(recipe)), status) << recipe.container;
    // The caller's lists narrow what is accepted: the same clip fails when only "mkv" is allowed
    // and passes when its MIME type is listed.
    EXPECT_EQ(statusOf(clip(), {.allowedFileTypes = {"mkv"}}), errUnsupported);
    EXPECT_EQ(statusOf(clip(), {.allowedMIMETypes = {"video/mp4"}}), noErr);
    EXPECT_EQ(statusOf("/no/such/file.mp4"), errFileNotFound);
}

TEST(Validator, FollowsReferencesOnlyAsThePolicyAllows)
{
    TemporaryDirectory directory;
    std::string reference = directory.file("reference.mov");
    // Not being self-contained, the saved movie only points to the clip's file, so loading it
    // means following a local reference.
    ASSERT_TRUE(
        saveMovie(openMovie(ZKURL::fileURLWithPath(clip()))->composition, reference, {.isSelfContained = false}));
    EXPECT_EQ(statusOf(reference), noErr);
    EXPECT_EQ(statusOf(reference, {{SecurityPolicy::NoLocalToLocal}}), errUnresolvedReference);

    WebServer server;
    // Served over HTTP, the same movie becomes a remote one that points to a local file. The
    // default policy refuses this, and a policy with no restrictions, {0}, allows it.
    EXPECT_EQ(OxilMediaValidator().validate(server.url(reference)).status, errUnresolvedReference);
    EXPECT_EQ(OxilMediaValidator {{0}}.validate(server.url(reference)).status, noErr);
}

TEST(Validator, ARedirectedStreamBelongsToTheSiteThatSentIt)
{
    TemporaryDirectory directory;
    WebServer server;
    // `partsBase` is put before each part's name in the playlist. The address returned lies under
    // "/moved", from where the server redirects to its other name.
    auto redirectedStream = [&](const std::string& partsBase) {
        std::string playlist = directory.file("stream.m3u8");
        run({"ffmpeg", "-y", "-i", clip(), "-c", "copy", "-hls_base_url", partsBase, playlist});
        return server.url("/moved" + playlist);
    };

    // Relative parts resolve against the address that finally sent the playlist, so they share its
    // site and are allowed.
    ZKURL url = redirectedStream("./");
    EXPECT_EQ(OxilMediaValidator().validate(url).status, noErr);
    EXPECT_EQ(OxilPlayer::create({url})->playbackItem()->load(), noErr);

    // Now the parts name the site that was asked first. The playlist came from the other one after
    // the redirect, so this crosses sites and is refused.
    url = redirectedStream(server.url(directory.path()).absoluteString() + "/");
    EXPECT_EQ(OxilMediaValidator().validate(url).status, errPermissionDenied);
    EXPECT_EQ(OxilPlayer::create({url})->playbackItem()->load(), errPermissionDenied);
}

TEST(Validator, ARedirectionToAnotherSiteIsJudgedBeforeThatSiteIsAsked)
{
    TemporaryDirectory directory;
    WebServer server;
    std::string playlist = directory.file("stream.m3u8");
    // Each part is asked of this site, which sends the request on to another name of itself.
    std::string movedBase = server.url("/moved" + directory.path().string()).absoluteString() + "/";
    run({"ffmpeg", "-y", "-i", clip(), "-c", "copy", "-hls_base_url", movedBase, playlist});

    // The playlist itself isn't redirected here, only its parts are.
    EXPECT_EQ(OxilMediaValidator().validate(server.url(playlist)).status, errPermissionDenied);
    EXPECT_GT(server.requestsFor("/moved" + directory.file("stream0.ts")), 0);
    // Has to be checked before the permissive run below, which does reach this address and raises
    // the count.
    EXPECT_EQ(server.requestsFor(directory.file("stream0.ts")), 0);
    // Where the policy allows the other site, the redirection is followed.
    EXPECT_EQ(OxilMediaValidator {{0}}.validate(server.url(playlist)).status, noErr);
    EXPECT_GT(server.requestsFor(directory.file("stream0.ts")), 0);
}

// Pairs each restriction with one reference that it alone forbids.
TEST(SecurityPolicy, RestrictsEachKindOfReference)
{
    const struct {
        const char* movie;
        const char* reference;
        SecurityPolicy::Restriction restriction;
    } cases[] = {
        {"file:///a.mov", "file:///b.mov", SecurityPolicy::NoLocalToLocal},
        {"file:///a.mov", "https://example.org/b.mov", SecurityPolicy::NoLocalToRemote},
        {"http://example.org/a.mov", "file:///b.mov", SecurityPolicy::NoRemoteToLocal},
        {"http://example.org/a.mov", "http://example.org@example.net/b.mov", SecurityPolicy::NoCrossSite},
    };
    auto url = [](const char* text) { return *ZKURL::URLWithString(text); };
    for (const auto& [movie, reference, restriction] : cases) {
        EXPECT_FALSE(SecurityPolicy {restriction}.allows(url(movie), url(reference))) << reference;
        // All other restrictions are in force here, so the reference must fall under this one and
        // no other.
        EXPECT_TRUE(SecurityPolicy {~restriction}.allows(url(movie), url(reference))) << reference;
    }
    // Even with everything restricted, a different scheme or letter case in the host doesn't make
    // another site.
    EXPECT_TRUE(SecurityPolicy {~0}.allows(url("http://example.org/a.mov"), url("https://EXAMPLE.org/b.mov")));
}

} // namespace

} // namespace lumavex::test
