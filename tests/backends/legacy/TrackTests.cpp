#include <tests/support/Clips.h>

#include <gtest/gtest.h>
#include <lumavex/lumavex.h>

namespace lumavex::test {
namespace {

std::shared_ptr<LVTrack> videoTrackOf(const std::shared_ptr<LVMovie>& movie)
{
    if (!movie || !movie->usesKestrane() || movie->tracks().empty())
        throw std::runtime_error("no movie in the server");
    return movie->tracks().front();
}

TEST(LegacyTrack, DescribesItsPlaceAndPictures)
{
    auto movie = LVMovie::movieWithFile(clip());
    auto video = videoTrackOf(movie);
    auto sound = movie->tracks().at(1);
    EXPECT_EQ(video->index(), 1);
    EXPECT_EQ(sound->index(), 2);
    EXPECT_EQ(video->naturalWidth(), 160);
    EXPECT_EQ(video->naturalHeight(), 96);
    EXPECT_EQ(video->displayedWidth(), 160);
    EXPECT_EQ(video->videoFormatString(), video->formatSummary());
    EXPECT_EQ(video->audioFormatString(), std::nullopt);
    EXPECT_EQ(sound->audioFormatString(), sound->formatSummary());
    EXPECT_EQ(sound->videoFormatString(), std::nullopt);

    auto entry = video->getSampleDescriptionHandle();
    ASSERT_TRUE(entry);
    ASSERT_GT(entry->size(), 8u);
    EXPECT_EQ(std::size_t((*entry)[0]) << 24 | (*entry)[1] << 16 | (*entry)[2] << 8 | (*entry)[3], entry->size());
    EXPECT_EQ(entry->slice(4, 4).text(), "avc1");
    EXPECT_EQ(video->getSampleDescriptionHandle(2), std::nullopt);

    EXPECT_EQ(sound->extendedLanguageTagString(), std::nullopt);
    sound->setExtendedLanguageTagString("pt-BR");
    EXPECT_EQ(sound->extendedLanguageTagString(), "pt-BR");
    EXPECT_TRUE(sound->getSampleDescriptionHandle(1));
}

TEST(LegacyTrack, StartsAfterTheEmptyEditThatLeadsIt)
{
    auto movie = LVMovie::movieWithFile(clip({.audioCodec = ""}));
    movie->setEditable(true);
    auto track = videoTrackOf(movie);
    EXPECT_EQ(LVTimeCompare(track->offset(), LVZeroTime), 0);
    track->insertEmptySegmentAt({LVZeroTime, LVMakeTime(1, 2)});
    EXPECT_EQ(LVTimeCompare(track->offset(), LVMakeTime(1, 2)), 0);
    EXPECT_EQ(LVTimeCompare(track->range().time, LVMakeTime(1, 2)), 0);
}

TEST(LegacyTrack, TurnsItsPicturesInTheServer)
{
    auto movie = LVMovie::movieWithFile(clip({.audioCodec = ""}));
    auto track = videoTrackOf(movie);
    EXPECT_TRUE(track->affineTransform().isIdentity());

    track->scale(2, {0, 0});
    EXPECT_EQ(track->affineTransform(), DWAffineTransform::scaling(2, 2));
    EXPECT_EQ(track->displayedWidth(), 320);
    EXPECT_EQ(track->displayedHeight(), 192);
    track->flipX();
    EXPECT_EQ(track->affineTransform(), (DWAffineTransform {-2, 0, 0, 2, 320, 0}));
    track->setPosition({10, 20});
    EXPECT_EQ(track->bounds(), DWRect(10, 20, 320, 192));
    track->setBounds({40, 30, 80, 48});
    EXPECT_EQ(track->bounds(), DWRect(40, 30, 80, 48));
    EXPECT_EQ(track->position(), DWPoint(40, 30));
    track->resetMatrix();
    EXPECT_TRUE(track->affineTransform().isIdentity());
    track->rotate(90);
    auto turned = track->affineTransform();
    EXPECT_NEAR(turned.b, 1, 1e-4);
    EXPECT_NEAR(turned.c, -1, 1e-4);
}

TEST(LegacyTrack, TakesAMatrixOnlyFromDataThatHoldsOne)
{
    auto movie = LVMovie::movieWithFile(clip({.audioCodec = ""}));
    auto track = videoTrackOf(movie);
    MatrixRecord doubled;
    doubled.matrix[0][0] = doubled.matrix[1][1] = 0x20000;
    Data whole = Data::copying(Value(doubled).recordBytes());

    track->setMatrixData(whole.slice(0, whole.size() - 1));
    EXPECT_EQ(track->matrix(), LumavexIdentityMatrix);
    track->setMatrixData(whole);
    EXPECT_EQ(track->matrix(), doubled);
    EXPECT_EQ(track->currentMatrixAsData(), whole);
}

TEST(LegacyTrack, RefersToAndAlternatesWithOtherTracksOfItsMovie)
{
    auto movie = LVMovie::movieWithFile(clip({.chapters = {"One", "Two"}}));
    auto video = videoTrackOf(movie);
    auto sound = movie->tracks().at(1);
    auto chapters = video->chapterlist();
    ASSERT_TRUE(chapters);

    video->setChapterlist(nullptr);
    EXPECT_EQ(video->chapterlist(), nullptr);
    sound->setChapterlist(chapters);
    EXPECT_EQ(sound->chapterlist(), chapters);

    constexpr Tetrakind sync = fourCC("sync");
    video->setReference(sound, sync, 2);
    EXPECT_EQ(video->referenceByType(sync, 1), nullptr);
    video->setReference(sound, sync, 1);
    video->setReference(chapters, sync, 2);
    EXPECT_EQ(video->referenceByType(sync, 1), sound);
    EXPECT_EQ(video->referenceByType(sync, 2), chapters);
    video->setReference(nullptr, sync, 1);
    EXPECT_EQ(video->referenceByType(sync, 1), chapters);

    auto other = LVMovie::movieWithFile(clip());
    video->setReference(videoTrackOf(other), sync, 2);
    EXPECT_EQ(video->referenceByType(sync, 2), nullptr);

    EXPECT_EQ(video->alternate(), nullptr);
    sound->setAlternate(video);
    EXPECT_EQ(video->alternate(), sound);
    EXPECT_EQ(sound->alternate(), video);
    sound->setAlternate(nullptr);
    EXPECT_EQ(video->alternate(), video);
    EXPECT_EQ(sound->alternate(), nullptr);
}

} // namespace
} // namespace lumavex::test
