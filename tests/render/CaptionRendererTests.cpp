/*
 * Drives the caption renderer and the caption layer with decoder commands and checks what they
 * show. The `Captions` fixture registers a callback that turns each drawing message into a short
 * string; a test issues commands, then calls `changes` to render and collect the strings since the
 * last render. The layer test instead renders into a bitmap, with a clock it moves by hand, and
 * measures pixel bounds.
 */
#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/platform/oxil/OxilCaptionCommand.h>
#include <lumavex/render/CEA608CustomRenderer.h>
#include <lumavex/render/OxilCaptionLayer.h>

#include <tests/support/Pixels.h>
#include <tests/support/Wait.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Captions : testing::Test {
    Captions()
    {
        using Message = CEA608CustomRenderer::Message;
        auto record = [this](Message message, const Dictionary& entries) {
            const Dictionary& at = entries[kLVClosedCaptionLocationKey].dictionaryValue();
            const std::string row = at[kLVClosedCaptionLocation_YKey].description();
            if (message == Message::EraseRow)
                _messages.push_back("erase " + row);
            if (const auto text = entries[kLVClosedCaptionStringKey].object<ZKAttributedString>()) {
                // Italics are read from the first character alone, so the mark stands for the
                // whole piece of text.
                const bool isItalic = text->attributesAtIndex(0)[kLVClosedCaptionAttributeItalicKey].boolValue();
                _messages.push_back(row + "," + at[kLVClosedCaptionLocation_XKey].description() + (isItalic ? "/" : ":")
                    + text->string());
            }
        };
        EXPECT_EQ(captions.SetProperty(kTextRendererPropertyKey_RenderCallback,
                      std::make_shared<CEA608CustomRenderer::Callback>(record)),
            noErr);
    }

    void type(std::string_view text)
    {
        // An underscore sets the last argument, which leaves its cell empty and splits the row
        // into separate pieces.
        for (char character : text)
            captions.Character(0, char16_t(character), character == '_');
    }

    /// What a render sends: "erase ROW", and "ROW,COLUMN:text" with a slash for italics.
    std::vector<std::string> changes()
    {
        // A one-pixel bitmap is enough, since the tests look at the callback's messages and not at
        // the drawing. Taking the list empties it for the next render.
        EXPECT_EQ(captions.Render(*DWContext::createBitmap(1, 1), {}, nullptr), noErr);
        return std::exchange(_messages, {});
    }

    CEA608CustomRenderer captions;

private:
    std::vector<std::string> _messages;
};

TEST_F(Captions, PopOnWhenTheMemoriesAreSwapped)
{
    captions.ResumeCaptionLoading(1);
    type("old");
    // Loading writes to the hidden memory, so there is nothing to draw until `EndOfCaption` swaps
    // the two.
    EXPECT_THAT(changes(), IsEmpty());
    EXPECT_FALSE(captions.IsDisplayDirty());
    captions.EndOfCaption(1);
    EXPECT_TRUE(captions.IsDisplayDirty());
    EXPECT_THAT(changes(), ElementsAre("15,1:old"));
    EXPECT_THAT(changes(), IsEmpty());

    // Columns count from 1, so an indent of 4 starts the text in column 5.
    captions.PreambleAddressCode(1, 2, nullptr, 4);
    type("new");
    captions.EndOfCaption(1);
    EXPECT_THAT(changes(), ElementsAre("2,5:new", "erase 15"));
    // The swap does not clear the memory that goes out of sight, so a second one brings "old"
    // back.
    captions.EndOfCaption(1);
    EXPECT_THAT(changes(), ElementsAre("erase 2", "15,1:old"));
}

TEST_F(Captions, RollUpInAWindowThatMovesAndShrinks)
{
    captions.RollUpCaptions(1, 3);
    for (const char* line : {"a", "b", "c", "d"}) {
        captions.CarriageReturn(1);
        type(line);
    }
    // Three rows ending at row 15 hold b, c and d; a has rolled out at the top.
    EXPECT_THAT(changes(), ElementsAre("13,1:b", "14,1:c", "15,1:d"));
    // Three rows cannot end at row 1, so the window is pushed down to rows 1 to 3 and its text
    // moves with it.
    captions.PreambleAddressCode(1, 1, nullptr, 0);
    EXPECT_THAT(changes(), ElementsAre("1,1:b", "2,1:c", "3,1:d", "erase 13", "erase 14", "erase 15"));
    captions.RollUpCaptions(1, 2);
    EXPECT_THAT(changes(), ElementsAre("erase 1"));
    // Four rows cannot end at row 3, so the bottom moves to row 4, taking c and d one row down.
    // The b cut off by the smaller window does not return. A row whose text changes is erased
    // before it is drawn again.
    captions.RollUpCaptions(1, 4);
    EXPECT_THAT(changes(), ElementsAre("erase 2", "erase 3", "3,1:c", "4,1:d"));
}

TEST_F(Captions, AreEditedWithinTheirRow)
{
    captions.ResumeDirectCaptioning(1);
    type("ab_cx");
    captions.Backspace(1);
    CaptionStyle italics {.italic = CaptionStyle::On};
    captions.MidRowCode(1, &italics);
    // Clearing the style after the call shows that `MidRowCode` has already taken what it needs
    // from the pointer.
    italics = {};
    type("d");
    // The offset stops at the last column, 32. There y is written first and z replaces it.
    captions.TabOffset(1, 255);
    type("yz");
    // Backspace removed x from column 5, the mid-row code put a space there, and d follows in
    // column 6, all in italics.
    EXPECT_THAT(changes(), ElementsAre("15,1:ab", "15,4:c", "15,5/ d", "15,32/z"));

    captions.PreambleAddressCode(1, 15, nullptr, 1);
    // Deletion includes the cell at the cursor: from column 2 it leaves a, and from column 1 it
    // leaves nothing to draw.
    captions.DeleteToEndOfRow(1);
    EXPECT_THAT(changes(), ElementsAre("erase 15", "15,1:a"));
    captions.PreambleAddressCode(1, 15, nullptr, 0);
    captions.DeleteToEndOfRow(1);
    EXPECT_THAT(changes(), ElementsAre("erase 15"));
}

TEST_F(Captions, IgnoreOtherChannelsAndPlacesOutsideTheGrid)
{
    captions.Character(1, u'x');
    captions.ResumeDirectCaptioning(1);
    // Row 0, row 16 and indent 32 lie outside the grid, as do window depths 0 and 16 below. None
    // may move the cursor, so a still lands at row 15, column 1.
    for (auto [row, indent] : {std::pair<std::uint8_t, std::uint8_t>(0, 0), {16, 0}, {1, 32}})
        captions.PreambleAddressCode(1, row, nullptr, indent);
    captions.RollUpCaptions(1, 0);
    captions.RollUpCaptions(1, 16);
    type("a");
    // A command for channel 2 leaves the text of channel 1 on display, and the x typed after it is
    // not shown.
    captions.EraseDisplayedMemory(2);
    type("x");
    EXPECT_THAT(changes(), ElementsAre("15,1:a"));
    captions.TextRestart(2);
    captions.Character(1, u'x');
    EXPECT_THAT(changes(), ElementsAre("erase 15"));
}

TEST(CaptionLayer, GlidesRowsUpInsideTheSafeArea)
{
    struct Clock : HostClock {
        // Time moves only when the test adds to it, so the glide can be stopped at an exact point.
        HostTime time = hostTicksPerSecond;
        HostTime now() const override { return time; }
    };
    const auto clock = std::make_shared<Clock>();
    const auto layer = std::make_shared<OxilCaptionLayer>(clock);
    layer->setBounds({0, 0, 500, 300});
    auto send = [&](OxilCaptionCommand command, OxilCaptionCommandData data = {}) {
        // A command that names no channel is sent on channel 1.
        data.channel = std::max<std::uint8_t>(data.channel, 1);
        layer->processCaptionCommand(std::uint32_t(command), data.bytes());
    };
    auto boundsOf = [&](bool (*matches)(DWColor)) {
        const auto context = DWContext::createBitmap(500, 300);
        layer->renderInContext(*context);
        return boundsOfPixels(*context, matches);
    };
    auto box = [&] { return boundsOf([](DWColor color) { return color.alpha > 0.5; }); };

    // The safe area is 320 by 240 at (90, 30), so a cell is 10 by 16.
    send(OxilCaptionCommand::RollUpCaptions, {.count = 2});
    send(OxilCaptionCommand::PreambleAddressCode, {.row = 15, .count = 4, .color = OxilCaptionCommandData::Red});
    send(OxilCaptionCommand::Character, {.character = u'M'});
    // An indent of 4 puts the letter at x = 90 + 4 * 10 = 130, and its box reaches one cell
    // further on both sides, from 120 to 150. Row 15 is the lowest, so it starts at y = 30.
    EXPECT_EQ(box(), DWRect(120, 30, 30, 16));
    EXPECT_TRUE(DWRect(130, 33, 10, 13).contains(boundsOf([](DWColor color) { return color.red > 0.5; })));

    send(OxilCaptionCommand::CarriageReturn);
    // The clock has not moved yet, so the row is still in its old place, with its top at 30 + 16 =
    // 46.
    EXPECT_EQ(box().maxY(), 46);
    // After 0.217 seconds the row is half a cell up, at 46 + 8 = 54; a second later it rests at 62
    // and goes no further.
    for (auto [seconds, top] : {std::pair(0.217, 54), {1, 62}}) {
        clock->time += hostTicksFromSeconds(seconds);
        // The layer asks for a redraw in its own time, so each step waits for that request before
        // measuring.
        ASSERT_TRUE(waitUntil([&] { return layer->needsDisplay(); }));
        EXPECT_EQ(box().maxY(), top);
    }

    send(OxilCaptionCommand::Backspace, {.channel = 2});
    send(OxilCaptionCommand::InvalidData);
    EXPECT_TRUE(box().isEmpty());
}

} // namespace
} // namespace lumavex::test
