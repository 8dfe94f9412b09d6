// What the legacy helper makes of records from the server that don't fit what it asked for, and of
// routines that fail without a word.

#include <tests/backends/legacy/ScriptedLink.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using RemoteRecords = ScriptedLink;

TEST_F(RemoteRecords, LevelsNeverCountMoreThanTheCallerMadeRoomFor)
{
    auto movie = newLegacyMovie();
    LVAudioVolumeLevels power {std::vector<float>(2)};
    movie->powerLevels(power, 0);
    EXPECT_THAT(power.levels, testing::ElementsAre(0.5, 0.5));
    LVAudioFrequencyLevels bands {.channelCount = 2, .bandCount = 3};
    movie->equalizerBandLevels(bands);
    EXPECT_EQ(bands.levels.size(), 6u);

    // At rate 1 the server answers with more than was asked: 3 channels for 2, and 2 x 4 bands for
    // 2 x 3. Such a record is to be dropped whole, not cut to fit.
    movie->setRate(1);
    movie->powerLevels(power, 0);
    EXPECT_TRUE(power.levels.empty());
    movie->equalizerBandLevels(bands);
    EXPECT_EQ(bands.channelCount, 0u);
    EXPECT_EQ(bands.bandCount, 0u);
    EXPECT_TRUE(bands.levels.empty());
}

TEST_F(RemoteRecords, AChannelLayoutMustCoverAllItsDescriptions)
{
    auto movie = newLegacyMovie();
    ASSERT_TRUE(movie->audioChannelLayout());
    EXPECT_EQ(movie->audioChannelLayout()->mChannelDescriptions.size(), 2u);
    // The reply now lacks its last byte, so the second description isn't complete.
    movie->setRate(1);
    EXPECT_FALSE(movie->audioChannelLayout());
}

TEST_F(RemoteRecords, LongTextOfUserDataIsCutWhereItsLengthSays)
{
    auto movie = newLegacyMovie();
    constexpr Tetrakind madeBy = 0xA9u << 24 | 'm' << 16 | 'a' << 8 | 'k';
    auto make = movie->userDataOfType(madeBy);
    // Two bytes of length, the higher first, two more, then the text. The literal is split because
    // the C and a of Cam would otherwise be read as further hex digits after FF.
    EXPECT_EQ(make,
        Data::copying("\x00\x03\x7F\xFF"
                      "Cam",
            7));
    EXPECT_FALSE(movie->userDataOfType(fourCC("name")));

    movie->setRate(1);
    auto longMake = movie->userDataOfType(madeBy).value();
    // 65,535 bytes would end inside a two-byte character.
    ASSERT_EQ(longMake.size(), 4u + 65'534);
    EXPECT_EQ(longMake.bytes()[0] << 8 | longMake.bytes()[1], 65'534);
    // An é is the bytes C3 A9, so ending in A9 shows that the last character was kept whole.
    EXPECT_EQ(longMake.bytes().back(), 0xA9);
}

TEST_F(RemoteRecords, ARoutineThatFailsWithoutAnErrorStillReportsOne)
{
    auto movie = newLegacyMovie();
    // Gives noErr when no error object was filled in, so a failure that goes unreported can't pass
    // for errUnknownRoutine, the refusal of a routine that the scripted server has no handler for.
    auto failsWith = [](const std::function<bool(std::shared_ptr<ZKError>*)>& attempt) {
        std::shared_ptr<ZKError> error;
        EXPECT_FALSE(attempt(&error));
        return error ? error->status() : noErr;
    };
    EXPECT_EQ(failsWith([&](auto* error) { return movie->addChapters({}, {}, error); }), errUnknownRoutine);
    EXPECT_EQ(failsWith([&](auto* error) { return movie->setAudioDevice("speakers", error); }), errUnknownRoutine);
    EXPECT_EQ(
        failsWith([&](auto* error) { return movie->setAudioChannelLayout(AudioChannelLayout::standard(2), error); }),
        errUnknownRoutine);
}

} // namespace
} // namespace lumavex::test
