/*
 * Checks how codes, keys and raw DV bytes are turned into names, dates and numbers. Four-character
 * codes are converted in both directions, metadata keys from several formats are reduced to one
 * common set, and a DV frame made by ffmpeg is read back. Input that is unknown or too short is
 * reported as missing.
 */
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVMetadataKeys.h>
#include <lumavex/core/VKDVVideoInfo.h>
#include <lumavex/platform/base/Files.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <gtest/gtest.h>

namespace lumavex {
namespace {

TEST(FourCharacterCodes, ConvertToTextAndBack)
{
    // Leading zero bytes are dropped, and © is the single byte 0xA9 in the code although UTF-8
    // needs two for it.
    std::pair<Tetrakind, const char*> cases[] = {{0, ""}, {0x616263, "abc"}, {0x76696465, "vide"}, {0xA96E616D, "©nam"},
        // Control characters would print as they are; the code's number reads back to it.
        {0x0102FE7F, "0x0102FE7F"}, {0x6162631F, "0x6162631F"}};
    for (auto [code, text] : cases) {
        EXPECT_EQ(LVStringForTetrakind(code), text);
        EXPECT_EQ(LVTetrakindForString(text), code);
    }
    // These don't survive the round trip. Text ends at a zero byte inside the code, and a fifth
    // character is cut off. A character without a one-byte form leaves zeros for itself and what
    // follows, while the a keeps the place it has in a text of three.
    EXPECT_EQ(LVStringForTetrakind(0x00610062), "a");
    EXPECT_EQ(LVTetrakindForString("video"), fourCC("vide"));
    EXPECT_EQ(LVTetrakindForString("a日c"), 0x610000u);
    EXPECT_EQ(LVMediaTypeStringForTetrakind(fourCC("pano")), LVMediaTypeLVVR);
    EXPECT_EQ(LVMediaTypeStringForTetrakind(fourCC("m2v ")), LVMediaTypeMPEG);
}

TEST(MetadataKeys, MapToCommonKeys)
{
    EXPECT_EQ(LVCommonKeyFromKestraneMetadataKey(LVMetadataKestraneMetadataKeyKeywords), "subject");
    // A foreign prefix doesn't matter, but the match has to begin at a dot: albumartist isn't
    // artist.
    EXPECT_EQ(LVCommonKeyFromKestraneMetadataKey("com.example.camera.location.ISO6709"), "location");
    EXPECT_FALSE(LVCommonKeyFromKestraneMetadataKey("com.example.albumartist"));
    EXPECT_EQ(LVCommonKeyFromKestraneUserdataKey(LVStringForTetrakind(0xA96E616D)), "title");
    EXPECT_FALSE(LVCommonKeyFromKestraneUserdataKey("©NAM"));
    EXPECT_EQ(LVCommonKeyFromMelorackMetadataKey("@gen"), "type");
    EXPECT_EQ(LVCommonKeyFromID3MetadataKey("TOPE"), "artist");
    // Key is dropped, DataType is renamed, and an unknown attribute passes through unchanged.
    EXPECT_EQ(LVOxilExtraAttributesFromLVAttributes(Dictionary {{"Key", "a"}, {"DataType", 1}, {"Other", 2}}),
        (Dictionary {{"dataType", 1}, {"Other", 2}}));
}

TEST(DVFrames, TellTheirDateAndShape)
{
    test::TemporaryDirectory folder;
    auto made
        = test::run({"ffmpeg", "-nostdin", "-f", "lavfi", "-i", "color=s=720x576:r=25", "-frames:v", "1", "-pix_fmt",
            "yuv420p", "-aspect", "16:9", "-metadata", "creation_time=1998-11-23T14:35:56Z", folder.file("frame.dv")});
    ASSERT_EQ(made.status, 0) << made.errors;
    Data frame = contentsOfFile(folder.file("frame.dv")).value();

    VKDVVideoInfo info = VKGetDVVideoInfo(frame.bytes());
    ASSERT_TRUE(info.hasSource && info.hasSourceControl && info.hasRecDate && info.hasRecTime);
    EXPECT_EQ(std::tuple(info.recDate.year, info.recDate.month, info.recDate.day), std::tuple(1998, 11, 23));
    // The frame number isn't recorded in the file, which is told by -1, as for the channel below.
    EXPECT_EQ(std::tuple(info.recTime.hours, info.recTime.minutes, info.recTime.seconds, info.recTime.frames),
        std::tuple(14, 35, 56, -1));
    EXPECT_EQ(std::tuple(info.source.fieldRate, info.source.channel), std::tuple(50, -1));
    EXPECT_TRUE(VKGetWidescreenBit(frame.bytes()));

    // Too few bytes for the part that is needed count as no information.
    EXPECT_FALSE(VKGetDVVideoInfo(frame.bytes().first(479)).hasSource);
    EXPECT_FALSE(VKDVFrameIsNormalPlaySpeed(frame.bytes().first(5606)));
    // Years are two decimal digits, one in each half byte: 07 belongs to 2007, while the 98 in the
    // file above belongs to 1998.
    EXPECT_EQ(VKUnpackRecDate(std::array<std::uint8_t, 5> {0x62, 0, 0, 0, 0x07}).year, 2007);
    auto control = VKUnpackVideoSourceControl(std::array<std::uint8_t, 5> {0x61, 0, 0x7A, 0xFC, 0});
    EXPECT_EQ(std::tuple(control.recordingStart, control.display, control.broadcastSystem), std::tuple(1, 2, 0));
}

} // namespace
} // namespace lumavex
