#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/oxil/Line21Decoder.h>
#include <lumavex/platform/oxil/OxilSubtitleSample.h>
#include <lumavex/platform/oxil/OxilTimedMetadata.h>

#include <bit>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using Subtitle = OxilSubtitleSample;
using testing::ElementsAre;

// The modifier boxes go straight after the text in the same sample, which is where the decoder
// looks for styles and marks.
Data subtitleSample(std::string_view text, const std::function<void(BoxWriter&)>& addModifiers)
{
    BoxWriter writer;
    writer.bytes(sampleWithText(text).bytes());
    addModifiers(writer);
    return writer.take();
}

TLFormatDescription formatWithDisplayFlags(std::uint32_t flags)
{
    TLFormatDescription format = *plainTextFormat(kTLMediaType_Subtitle);
    ByteWriter writer;
    writer.u32(flags);
    // The flags are the first four bytes of the configuration; everything after them is carried
    // over unchanged.
    writer.bytes(format.configuration.slice(4).bytes());
    format.configuration = writer.take();
    return format;
}

TEST(Subtitles, StylesCountCharactersAndAreClippedToTheText)
{
    // The text has 8 characters but takes 10 bytes in UTF-8. Characters 2 to 6 are "bold", whereas
    // bytes 2 to 6 would be " bol".
    Data sample = subtitleSample("ä bold é", [](BoxWriter& writer) {
        writer.box("styl", [&] {
            // Claims 500 records although two follow, so the decoder has to stop where the box
            // ends.
            writer.u16(500);
            // The second style overlaps the first and runs past the text. Its run starts at 6,
            // where the first one ends, and is cut from 900 to 8, leaving " é". Face 1 is bold;
            // face 6 is italic (2) and underlined (4) together.
            for (auto [start, end, face] : {std::array {2, 6, 1}, {4, 900, 6}}) {
                writer.u16(start);
                writer.u16(end);
                writer.u16(1);
                writer.u8(face);
                writer.u8(24);
                writer.u32(0xFF0000FF);
            }
        });
    });
    auto content = Subtitle::decode(formatWithDisplayFlags(0), sample.bytes()).content;
    ASSERT_EQ(content->runs.size(), 3u);
    auto [plain, bold, italic] = std::tie(content->runs[0], content->runs[1], content->runs[2]);
    EXPECT_EQ(plain.text, "ä ");
    EXPECT_EQ(bold.text, "bold");
    EXPECT_EQ(italic.text, " é");
    // No style covers the first run, so it keeps the white of the format.
    EXPECT_EQ(plain.attributes[Subtitle::foreColor], Value(Array {1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(plain.attributes[Subtitle::verticalJustification], Value(-1));
    EXPECT_EQ(bold.attributes[Subtitle::foreColor], Value(Array {1.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(bold.attributes[Subtitle::fontName], Value("Sans-Serif"));
    EXPECT_TRUE(bold.attributes[Subtitle::bold].boolValue());
    EXPECT_TRUE(italic.attributes[Subtitle::italic].boolValue() && italic.attributes[Subtitle::underline].boolValue());
}

TEST(Subtitles, AreForcedByTheirTrackOrByTheirOwnMark)
{
    Data plain = sampleWithText("text");
    Data marked = subtitleSample("text", [](BoxWriter& writer) { writer.box("frcd", [] { }); });
    auto isForced = [](std::uint32_t flags, const Data& sample) {
        return Subtitle::decode(formatWithDisplayFlags(flags), sample.bytes()).isForced;
    };
    EXPECT_TRUE(isForced(Subtitle::AllSamplesAreForced, plain));
    // Under this flag the sample's own "frcd" box decides, so the marked sample is forced and the
    // plain one isn't.
    EXPECT_TRUE(isForced(Subtitle::SomeSamplesAreForced, marked));
    EXPECT_FALSE(isForced(Subtitle::SomeSamplesAreForced, plain));
    EXPECT_FALSE(Subtitle::decode(formatWithDisplayFlags(0), sampleWithText("").bytes()).content);
}

TEST(Line21, DecodesAPopOnCaption)
{
    using enum OxilCaptionCommand;
    BoxWriter writer;
    writer.box("cdat", [&] {
        // Load (sent twice); row 14, indent 4; "Hi"; red, underlined; "E" replaced by "É"; a note; on channel 2, show.
        for (unsigned byte :
            {0x14, 0x20, 0x14, 0x20, 0x14, 0x52, 0x48, 0x69, 0x11, 0x29, 0x45, 0, 0x12, 0x21, 0x11, 0x37, 0x1C, 0x2F})
            writer.u8(std::popcount(byte) % 2 ? byte : byte | 0x80);
        // 0x41 has two ones and is written without the parity bit, so this pair must add nothing
        // to the commands.
        writer.u16(0x4141); // Bad parity.
    });
    std::vector<OxilCaptionCommand> commands;
    std::vector<OxilCaptionCommandData> data;
    Line21Decoder([&](auto command, const auto& given) {
        commands.push_back(command);
        data.push_back(OxilCaptionCommandData::fromBytes(given.bytes().bytes()));
    }).decodeSample(writer.take().bytes());

    // The doubled load counts once. The extended "É" arrives as a Backspace that takes away the
    // plain "E" sent before it, followed by the character itself.
    ASSERT_THAT(commands,
        ElementsAre(ResumeCaptionLoading, PreambleAddressCode, Character, Character, MidRowCode, Character, Backspace,
            Character, Character, EndOfCaption));
    EXPECT_EQ(std::pair(data[1].row, data[1].count), std::pair(std::uint8_t(14), std::uint8_t(4)));
    EXPECT_TRUE(data[4].color == OxilCaptionCommandData::Red && data[4].isUnderlined);
    EXPECT_TRUE(
        (std::u16string {data[2].character, data[3].character, data[7].character, data[8].character} == u"HiÉ♪"));
    EXPECT_EQ(data[8].channel, 1);
    // The last pair starts with 0x1C instead of 0x14; the added bit 0x08 selects the second
    // channel.
    EXPECT_EQ(data[9].channel, 2);
}

TEST(TimedMetadata, NamesValuesByTheFormatsKeys)
{
    BoxWriter keys;
    // The first four characters, "mdta", become the namespace and the rest becomes the key's name.
    keys.box(
        "keys", [&] { keys.box("key1", [&] { keys.box("keyd", [&] { keys.text("mdtaorg.example.heading"); }); }); });
    BoxWriter sample;
    // The format declares no "key2", so this value must be missing from the result.
    sample.box("key2", [&] { sample.text("unknown"); });
    sample.box("key1", [&] { sample.text("north"); });

    EXPECT_THAT(OxilTimedMetadataValues({.mediaSubType = fourCC("mebx"), .configuration = keys.take()}, sample.take()),
        ElementsAre(Value(Dictionary {{"MetaData", Data::copying("north")}, {"MetaDataKey", "org.example.heading"},
            {"MetaDataNamespace", "mdta"}})));
}

} // namespace

} // namespace lumavex::test
