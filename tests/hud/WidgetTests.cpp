/*
 * Exercises the widget functions that take a dictionary of options and a rectangle: measuring, hit
 * testing and drawing. Small named options are combined into widgets, and tables compare the
 * results with exact rectangles, part numbers and colours. Drawing is judged by its pixels, on a
 * fresh bitmap with a margin, so that ink outside the bounds shows as well. Further tests compare
 * flipped with upright drawing, feed in absurd numbers and make sure that the glyphs differ.
 */
#include <lumavex/hud/widgets/LVUIClass.h>
#include <lumavex/hud/widgets/LVUIGlyphs.h>

#include <tests/support/Pixels.h>

namespace lumavex {

// GoogleTest finds this by argument-dependent lookup, so it stands outside the test namespaces;
// failed comparisons then print readable rectangles.
void PrintTo(const DWRect& rect, std::ostream* stream) { *stream << ZKStringFromRect(rect); }

namespace test {
namespace {

using Option = std::pair<std::string_view, Value>;

const Option flipped {LVUIIsFlippedKey, true};
const Option focused {LVUIIsFocusedKey, true};
const Option pressed {LVUIStateKey, LVUIStatePressed};
const Option disabled {LVUIStateKey, LVUIStateDisabled};
const Option half {LVUIValueKey, 0.5};
const Option timeline {LVUIWidgetSliderHighlightedRangesKey, Array {0.25, 0.5}};
const Option vertical {LVUIWidgetSliderOrientationKey, LVUIWidgetSliderOrientationVertical};
const Option roundLeft {LVUIWidgetContainerRoundLeftEdgeKey, true};
const Option yellow {LVUIVariantKey, LVUIWidgetButtonVariantYellow};
const Option stopGlyph {LVUIValueKey, LVUIWidgetImageValueStopGlyph};

constexpr DWRect bounds {0, 0, 100, 20};

// The name is set last and so wins over a widget name among the options.
Dictionary widget(std::string_view name, Dictionary options = {})
{
    options.set(LVUIWidgetKey, name);
    return options;
}

// Includes variants of one widget, such as the slider upright, vertical and with a highlighted
// range, so that the tests looping over this list reach those cases too.
std::vector<Dictionary> everyWidget()
{
    return {widget(LVUIWidgetBackground), widget(LVUIWidgetBackground, {{LVUIWidgetBackgroundBorderKey, false}}),
        widget(LVUIWidgetPopUpBackground), widget(LVUIWidgetButton, {focused}),
        widget(LVUIWidgetContainer, {roundLeft}), widget(LVUIWidgetImage, {stopGlyph, pressed}),
        widget(LVUIWidgetSlider, {half}), widget(LVUIWidgetSlider, {half, vertical}),
        widget(LVUIWidgetSlider, {half, timeline}), widget(LVUIWidgetSliderThumb)};
}

/// The widget in `bounds`, with ten pixels to spare on each side.
std::unique_ptr<DWContext> drawn(const Dictionary& options)
{
    auto context = DWContext::createBitmap(120, 40);
    context->translateCTM(10, 10);
    // A flipped caller both turns its coordinates over and says so in the options. The two should
    // cancel out and leave the picture upright. The mere presence of the key counts here, not its
    // value.
    if (options.contains(LVUIIsFlippedKey))
        context->flipCTM(bounds);
    LVUIDraw(*context, options, bounds);
    return context;
}

// Takes coordinates relative to the bounds and adds the margin, so y = -1 reads the row just
// outside them.
DWColor colorOf(const Dictionary& options, int x, int y) { return pixelAt(*drawn(options), x + 10, y + 10); }

DWRect inkOf(const Dictionary& options)
{
    // Pixels with an alpha of 0.02 or less don't count as ink. The shift takes the margin off
    // again, which makes the result comparable with the bounds.
    return boundsOfPixels(*drawn(options), [](DWColor color) { return color.alpha > 0.02; }).offsetBy(-10, -10);
}

TEST(Widgets, AreLookedUpByName)
{
    auto minimumSize = [](std::string_view name) {
        const auto results = LVUICopyMeasurements(widget(name), {LVUIMeasurementMinimumSizeKey}, bounds);
        return results ? LVUIMeasuredSize(*results, LVUIMeasurementMinimumSizeKey) : std::nullopt;
    };
    LVUIRuntimeRegisterClass("mine", LVUIRuntimeGetClass(LVUIWidgetBackground));
    LVUIRuntimeRegisterClass("mine", LVUIRuntimeGetClass(LVUIWidgetButton));
    EXPECT_EQ(minimumSize("mine"), (DWSize {17, 17}));
    EXPECT_EQ(minimumSize(LVUIWidgetPopUpBackground), (DWSize {23, 23}));

    // The name was registered twice, yet removing it once is enough. From then on it has no
    // measurements, hits nothing and draws nothing.
    LVUIRuntimeUnregisterClass("mine");
    EXPECT_FALSE(minimumSize("mine"));
    EXPECT_EQ(LVUIHitTest(widget("mine"), {50, 10}, bounds), -1);
    EXPECT_TRUE(inkOf(widget("mine")).isEmpty());
    // Asking for no keys gives no result at all, while a key that the button doesn't measure gives
    // an empty dictionary.
    EXPECT_FALSE(LVUICopyMeasurements(widget(LVUIWidgetButton), {}, bounds));
    EXPECT_EQ(LVUICopyMeasurements(widget(LVUIWidgetButton), {LVUIMeasurementGlyphColorKey}, bounds), Dictionary());
}

TEST(Widgets, Measure)
{
    // Flipping mirrors a rectangle within the bounds: the slider's thumb at y = 2, 10 high in 20,
    // moves to 20 - 2 - 10 = 8. The integer 1 doesn't count as true for the flipped key, so that
    // button measures as upright. A value of 1.7 is held at 1, which puts the vertical thumb at 92
    // to 100.
    const struct {
        Dictionary options;
        std::string_view key;
        // Empty means that the key is missing from the results, as for the thumb of a slider
        // without a value.
        std::optional<DWRect> rect;
        // Rows replace the usual bounds to try a NaN width, a tall slider and one only 4 wide,
        // whose track shrinks to a width of 0 and not below.
        DWRect in = bounds;
    } cases[] = {
        {widget(LVUIWidgetBackground, {{LVUIWidgetBackgroundCornerRadiusKey, 0}}), LVUIMeasurementContentBoundsKey,
            {{1, 1, 98, 18}}},
        {widget(LVUIWidgetButton), LVUIMeasurementExtentKey, {{0, -1, 100, 21}}},
        {widget(LVUIWidgetButton, {flipped}), LVUIMeasurementExtentKey, {{0, 0, 100, 21}}},
        {widget(LVUIWidgetButton, {{LVUIIsFlippedKey, 1}}), LVUIMeasurementExtentKey, {{0, -1, 100, 21}}},
        {widget(LVUIWidgetContainer, {roundLeft}), LVUIMeasurementContentBoundsKey, {{7, 1, 92, 11}}},
        {widget(LVUIWidgetContainer), LVUIMeasurementBoundsKey, {{0, 0, 14, 13}}, {0, 0, NAN, 20}},
        {widget(LVUIWidgetImage, {pressed, focused}), LVUIMeasurementExtentKey, {{-8, -8, 116, 36}}},
        {widget(LVUIWidgetImage, {focused}), LVUIMeasurementExtentKey, {{-2, -2, 104, 24}}},
        {widget(LVUIWidgetSlider), LVUIMeasurementBoundsKey, {{0, 0, 100, 10}}},
        {widget(LVUIWidgetSlider), LVUIMeasurementTrackBoundsKey, {{5, 4, 90, 6}}},
        {widget(LVUIWidgetSlider), LVUIMeasurementThumbBoundsKey, {}},
        {widget(LVUIWidgetSlider, {half}), LVUIMeasurementThumbBoundsKey, {{45, 2, 10, 10}}},
        {widget(LVUIWidgetSlider, {half, flipped}), LVUIMeasurementThumbBoundsKey, {{45, 8, 10, 10}}},
        {widget(LVUIWidgetSlider, {{LVUIValueKey, 1.7}, vertical}), LVUIMeasurementThumbBoundsKey, {{1, 92, 8, 8}},
            {0, 0, 20, 100}},
        {widget(LVUIWidgetSlider, {half, timeline}), LVUIMeasurementThumbBoundsKey, {{46, 3, 8, 8}}},
        {widget(LVUIWidgetSlider, {{LVUIWidgetSliderAvailableRangesKey, Array()}}), LVUIMeasurementTrackBoundsKey,
            {{4, 2, 0, 10}}, {0, 0, 4, 20}},
        {widget(LVUIWidgetSliderThumb, {timeline}), LVUIMeasurementExtentKey, {{45, 6, 10, 10}}},
        {widget(LVUIWidgetSliderThumb, {vertical}), LVUIMeasurementBoundsKey, {{45, 5, 10, 10}}},
    };
    for (const auto& row : cases) {
        // Throws if there are no results at all, which is a different failure from a missing key.
        const Dictionary results = LVUICopyMeasurements(row.options, {row.key}, row.in).value();
        EXPECT_EQ(LVUIMeasuredRect(results, row.key), row.rect) << Value(row.options) << row.key;
    }
}

TEST(Widgets, HitTest)
{
    const struct {
        Dictionary options;
        // -1 is a miss and 0 the widget outside its inner parts. 1 is the content; on a slider 2
        // is the thumb, 3 the track before it and 4 the track after it. At value 0.5 the thumb
        // spans 45 to 55, so x = 44 gives 3, 45 gives 2 and 56 gives 4.
        std::vector<std::pair<DWPoint, int>> parts;
    } cases[] = {
        {widget(LVUIWidgetBackground), {{{1, 1}, -1}, {{3, 3}, 0}, {{3.4, 3.4}, 1}, {{50, 20}, 0}}},
        {widget(LVUIWidgetButton), {{{0.5, 0.5}, -1}, {{1.2, 1.2}, 0}, {{50, 10}, 1}}},
        {widget(LVUIWidgetContainer, {roundLeft}),
            {{{1, 1}, -1}, {{1, 6}, 0}, {{8, 6}, 1}, {{99.5, 0.5}, 0}, {{50, 13}, -1}}},
        {widget(LVUIWidgetImage), {{{0, 0}, 0}, {{100, 0}, -1}}},
        {widget(LVUIWidgetSlider), {{{50, 7}, 0}, {{50, 3}, -1}}},
        {widget(LVUIWidgetSlider, {half}), {{{44, 7}, 3}, {{45, 7}, 2}, {{56, 7}, 4}}},
        {widget(LVUIWidgetSlider, {half, flipped}), {{{50, 13}, 2}, {{50, 7}, -1}}},
        {widget(LVUIWidgetSlider, {half, vertical}), {{{5, 5}, 3}, {{5, 10}, 2}, {{5, 15}, 4}, {{0.5, 10}, 0}}},
        {widget(LVUIWidgetSlider, {half, timeline}), {{{45, 7}, 3}, {{50, 11}, 2}, {{50, 12}, 0}, {{55, 0}, 4}}},
        {widget(LVUIWidgetSliderThumb), {{{55, 10}, 0}, {{54, 14}, -1}}},
    };
    for (const auto& row : cases) {
        for (const auto& [point, part] : row.parts)
            EXPECT_EQ(LVUIHitTest(row.options, point, bounds), part) << Value(row.options) << ZKStringFromPoint(point);
    }
}

TEST(Widgets, TakeTheColoursOfTheirStates)
{
    // Levels are written on a scale of 0 to 255 and divided down to the range of DWColor.
    auto gray = [](double level, double alpha = 1) { return isColor(DWColor::gray(level / 255, alpha)); };
    EXPECT_THAT(colorOf(widget(LVUIWidgetButton), 50, 10), gray(57));
    EXPECT_THAT(colorOf(widget(LVUIWidgetButton, {pressed}), 50, 10), gray(82));
    // Disabled overrides the yellow variant: the gray is that of the plain button.
    EXPECT_THAT(colorOf(widget(LVUIWidgetButton, {yellow, disabled}), 50, 10), gray(57));
    EXPECT_THAT(colorOf(widget(LVUIWidgetButton, {yellow}), 50, 10), isColor({0.97, 0.82, 0.38}));
    // This is the extra row that makes the button's extent start at -1.
    EXPECT_THAT(colorOf(widget(LVUIWidgetButton), 50, -1), gray(255, 0.11));

    EXPECT_THAT(colorOf(widget(LVUIWidgetBackground), 50, 7), gray(17, 0.97));
    EXPECT_THAT(colorOf(widget(LVUIWidgetBackground), 50, 14), gray(38, 0.97));
    EXPECT_THAT(colorOf(widget(LVUIWidgetBackground), 50, 18), gray(76, 0.97));
    // Without its border the background also fills the corner pixel, which the rounded shape
    // leaves out.
    EXPECT_THAT(colorOf(widget(LVUIWidgetBackground, {{LVUIWidgetBackgroundBorderKey, false}}), 0, 0), gray(17, 0.92));

    EXPECT_THAT(colorOf(widget(LVUIWidgetImage, {stopGlyph}), 50, 15), gray(216));
    EXPECT_LT(colorOf(widget(LVUIWidgetImage, {stopGlyph, disabled}), 50, 15).alpha, 0.8);
    // An image given as the value, in the normal variant, must come out with its own colours and
    // the right way up.
    const Dictionary plain {{LVUIValueKey, flagImage()}, {LVUIVariantKey, LVUIWidgetImageNormalVariant}};
    EXPECT_TRUE(showsFlag(drawn(widget(LVUIWidgetImage, plain))->pixelBuffer(), bounds.offsetBy(10, 10)));
}

TEST(Widgets, DrawThePartsThatAreAskedFor)
{
    const Option thumbOnly {LVUIWidgetSliderIndicatorOnlyKey, true}, trackOnly {LVUIWidgetSliderNoIndicatorKey, true};
    EXPECT_EQ(inkOf(widget(LVUIWidgetContainer, {roundLeft, {LVUIWidgetContainerRoundRightEdgeKey, true}})),
        DWRect(0, 0, 100, 13));
    EXPECT_EQ(inkOf(widget(LVUIWidgetSlider, {half, trackOnly})), DWRect(0, 3, 100, 7));
    // The thumb measures 10 by 10 at (45, 2); the larger square leaves a little room for soft
    // edges around it.
    EXPECT_TRUE(DWRect(44, 0, 12, 12).contains(inkOf(widget(LVUIWidgetSlider, {half, thumbOnly}))));
    // Without a value there is no thumb, so asking for the thumb alone draws nothing.
    EXPECT_TRUE(inkOf(widget(LVUIWidgetSlider, {thumbOnly})).isEmpty());
    EXPECT_TRUE(inkOf(widget(LVUIWidgetImage, {{LVUIValueKey, "unknown"}})).isEmpty());
    EXPECT_LT(inkOf(widget(LVUIWidgetButton, {focused})).minX(), 0);
    EXPECT_LT(inkOf(widget(LVUIWidgetImage, {stopGlyph, pressed})).minX(), -3);

    // The pair is a start and a length, so 0.25 and 0.5 cover 0.25 to 0.75. The thumb is 8 wide
    // here, and its centre runs from 4 to 96: 4 + 0.25 * 92 = 27 and 4 + 0.75 * 92 = 73. Pixels 27
    // to 72 lie inside the range and stay dark.
    for (auto [x, isShaded] : {std::pair(2, true), {26, true}, {27, false}, {72, false}, {73, true}, {97, true}})
        EXPECT_EQ(colorOf(widget(LVUIWidgetSlider, {timeline}), x, 7).red > 0.3, isShaded) << x;
}

TEST(Widgets, LookTheSameToAFlippedCaller)
{
    for (Dictionary options : everyWidget()) {
        const DWImageRef upright = drawn(options)->createImage();
        options.set(LVUIIsFlippedKey, true);
        // Compares the bytes of the whole picture, so a shadow or highlight on the wrong side
        // would show.
        EXPECT_TRUE(drawn(options)->createImage()->data() == upright->data()) << Value(options);
    }
}

TEST(Widgets, SurviveAbsurdNumbers)
{
    // One context serves all the drawing, so that whatever a widget leaves behind is still there
    // for the check at the end.
    const auto context = DWContext::createBitmap(32, 32);
    for (const Dictionary& options : everyWidget()) {
        for (double number : {0.0, -5.0, 1e-9, 1e9, 1e300, double(INFINITY), double(NAN)}) {
            for (const DWRect& rect :
                {DWRect(0, 0, number, number), DWRect(0, 0, number, 20), DWRect(number, number, 20, 20)})
                LVUIDraw(*context, options, rect);
            Dictionary absurd = options;
            // Each widget gets the whole set of absurd options, which also replaces a slider's
            // sensible value and range.
            absurd.merge({{LVUIValueKey, number}, {LVUIWidgetBackgroundCornerRadiusKey, number},
                {LVUIWidgetBackgroundHighlightedFractionKey, number}, {timeline.first, Array {number, number}}});
            LVUIDraw(*context, absurd, bounds);
        }
    }
    // A clip, transform or transparency left over from the drawing above could keep the far corner
    // from turning red.
    context->setFillColor(red);
    context->fillRect({0, 0, 32, 32});
    EXPECT_THAT(pixelAt(*context, 31, 31), isColor(red)) << "The context is no longer fit for use.";
}

TEST(Glyphs, AreAllThereAndDiffer)
{
    std::set<std::string> pictures;
    for (std::string name : {"Play", "Pause", "Stop", "Forward", "Backward", "Beginning", "End", "AudioVolumeMuted",
             "AudioVolumeOff", "AudioVolumeLow", "AudioVolumeMedium", "AudioVolumeHigh", "EnterFullscreen",
             "ExitFullscreen", "Retreat30", "Previous", "Next"}) {
        // Play becomes LVUIWidgetImageValuePlayGlyph.
        name.insert(0, "LVUIWidgetImageValue").append("Glyph");
        ASSERT_TRUE(LVUICopyImageWithName(name)) << name;
        EXPECT_EQ(LVUICopyImageWithName(name), LVUICopyImageWithName(name));
        // The set drops equal pictures, so 17 entries for 17 names mean that no two glyphs look
        // alike.
        pictures.emplace(drawn(widget(LVUIWidgetImage, {{LVUIValueKey, name}}))->createImage()->data().text());
    }
    EXPECT_EQ(pictures.size(), 17u);
}

} // namespace
} // namespace test
} // namespace lumavex
