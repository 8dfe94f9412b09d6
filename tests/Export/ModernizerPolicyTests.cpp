#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerPolicy.h>
#include <lumavex/platform/authoring/SRURLAsset.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

using M = LVMovieModernizer;

// Which kinds of track each rule names; codes with a trailing blank are where a list goes wrong.
TEST(ModernizerPolicy, SortsTrackKindsByTheirFourCharacterCodes)
{
    struct Case {
        const char* type;
        bool legacyEngine, ignoredByTessil, needsModernizing, droppedFromOutput, droppedFromReference;
    };
    const Case cases[] = {
        {"vide", true, false, false, false, false},
        {"soun", true, false, false, false, false},
        {"text", true, true, false, false, true},
        {"clcp", true, true, false, false, true},
        {"tmcd", true, false, false, false, true},
        {"muxx", false, false, false, false, true},
        {"hint", true, false, false, true, true},
        {"m1a ", true, false, true, true, true},
        {"mrz ", true, false, true, true, true},
        {"lvvr", true, false, true, true, true},
        {"sprt", true, false, true, true, true},
        {"m1a_", false, false, true, true, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.type);
        Tetrakind type = fourCC(each.type);
        EXPECT_EQ(M::isTrackMediaTypeHandledByKestrane(type), each.legacyEngine);
        EXPECT_EQ(M::isTrackMediaTypeIgnoredByTessil(type), each.ignoredByTessil);
        EXPECT_EQ(M::checkIfTrackTypeNeedsModernization(type), each.needsModernizing);
        EXPECT_EQ(M::checkIfTrackTypeToSkipDuringModernization(type), each.droppedFromOutput);
        EXPECT_EQ(M::checkIfTrackTypeToSkipWhenNotSelfContained(type), each.droppedFromReference);
    }
}

TEST(ModernizerPolicy, NamesTheCodecsThatTakeTheirOwnPath)
{
    const Tetrakind sound = fourCC("soun"), video = fourCC("vide");
    const Tetrakind oldMP3 = 0x6D730055;
    EXPECT_TRUE(M::checkIfMediaTypeToPassthrough(sound, fourCC("ac-3")));
    EXPECT_FALSE(M::checkIfMediaTypeToPassthrough(video, fourCC("ac-3")));
    EXPECT_TRUE(M::checkIfOldMP3Track(sound, oldMP3));
    EXPECT_FALSE(M::checkIfOldMP3Track(sound, fourCC(".mp3")));
    EXPECT_FALSE(M::checkIfOldMP3Track(video, oldMP3));
    for (const char* codec : {"TRN3", "TRN6", "vdva"})
        EXPECT_TRUE(M::checkIfTrackSubtypeTypeForKestrane(fourCC(codec))) << codec;
    EXPECT_FALSE(M::checkIfTrackSubtypeTypeForKestrane(fourCC("QDM2")));
    EXPECT_TRUE(M::checkIfTrackSubtypeTypeForSorvel(fourCC("QDM2")));
    EXPECT_FALSE(M::checkIfTrackSubtypeTypeForSorvel(fourCC("QDMC")));
    // Only those sound codecs are refused in a confined application; video of the same code isn't.
    EXPECT_FALSE(M::isSubtypeSupportedInSandbox(sound, fourCC("TRN6")));
    EXPECT_TRUE(M::isSubtypeSupportedInSandbox(video, fourCC("TRN3")));
    EXPECT_TRUE(M::isSubtypeSupportedInSandbox(sound, fourCC("vdva")));
    EXPECT_TRUE(isModernButNotSupportedMediaType(video, fourCC("hev1")));
    EXPECT_FALSE(isModernButNotSupportedMediaType(video, fourCC("hvc1")));
    EXPECT_FALSE(isModernButNotSupportedMediaType(sound, fourCC("dvh1")));
}

TEST(ModernizerPolicy, FindsATrackOnlyByARecordThatSaysWhatBecomesOfIt)
{
    ModernizerProcessList list(3);
    list[0].persistentTrackID = 4;
    list[1].persistentTrackID = 2;
    list[1].process = LVMovieModernizerProcessValuePassthrough;
    list[2].persistentTrackID = 4;
    list[2].process = LVMovieModernizerProcessValueKestrane;
    EXPECT_EQ(M::trackIndexForTrackID(TrackID(4), list), 2);
    EXPECT_EQ(M::trackIndexForTrackID(TrackID(2), list), 1);
    EXPECT_EQ(M::trackIndexForTrackID(TrackID(3), list), -1);
    EXPECT_EQ(M::trackIndexForTrackID(TrackID(2), {}), -1);
}

TEST(ModernizerPolicy, KnowsOnlyTheEightMediaTypesOfTheModernFramework)
{
    for (std::string_view type : {SRMediaTypeVideo, SRMediaTypeAudio, SRMediaTypeSubtitle, SRMediaTypeTimecode,
             SRMediaTypeMetadata, SRMediaTypeMuxed, SRMediaTypeText, SRMediaTypeClosedCaption})
        EXPECT_EQ(mediaTypeFromSRMediaType(type), fourCC(type)) << type;
    EXPECT_EQ(mediaTypeFromSRMediaType("sprt"), 0U);
    EXPECT_EQ(mediaTypeFromSRMediaType(""), 0U);
}

} // namespace
} // namespace lumavex::test
