/*
 * Pins down the text of time values at two levels: plain functions that split a time into
 * components or write it from a dictionary of properties, and LVHUDTimeFormatter, which adds
 * bounds, typed setters, copying and archiving. The two helpers fix the locale, so the expected
 * text does not depend on the machine. Tables of inputs and literal texts cover the ordinary
 * cases; other checks push digit counts, scales and damaged archives to extremes, where the text
 * must stay bounded.
 */
#include <lumavex/hud/LVHUDTimeFormatter.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>

#include <cmath>
#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

// Creates the formatter for the locale first and sets the properties on top, so a key that is not
// given keeps the formatter's default.
LVTimeFormatterRef formatterWith(const Dictionary& properties, std::string_view locale = "en_US")
{
    auto formatter = LVTimeFormatterCreate(std::make_shared<ZKLocale>(locale));
    for (const auto& [key, value] : properties)
        LVTimeFormatterSetProperty(*formatter, key, value);
    return formatter;
}

// Minutes and seconds are required and padded to two digits, so 5 seconds read 00:05 and a time
// that has no value reads --:--.
std::shared_ptr<LVHUDTimeFormatter> clockFormatter()
{
    auto formatter = std::make_shared<LVHUDTimeFormatter>();
    formatter->setLocale(std::make_shared<ZKLocale>("en_US"));
    formatter->setRequiredComponents({LVHUDTimeFormatterComponentMinutes, LVHUDTimeFormatterComponentSeconds});
    formatter->setMinimumIntegerDigits(2);
    return formatter;
}

TEST(TimeComponents, GoToTheUnitsThatAreAskedFor)
{
    std::int64_t count[4] = {};
    double fraction = 0;
    // A null pointer passes a unit's share on to the next smaller one: without days, 90061.5 s are
    // 25 h, 1 min, 1 s and a fraction of 0.5. Each part carries the sign. The fourth count is not
    // passed and keeps its zero.
    LVGetComponentsFromFloatTime(nullptr, &count[0], &count[1], &count[2], &fraction, -90061.5);
    EXPECT_THAT(count, ElementsAre(-25, -1, -1, 0));
    EXPECT_EQ(fraction, -0.5);
    // Infinity has no components, so the counts left by the call above must be overwritten with
    // zeros.
    LVGetComponentsFromFloatTime(&count[0], &count[1], &count[2], &count[3], nullptr, INFINITY);
    EXPECT_THAT(count, ElementsAre(0, 0, 0, 0));
    // 1e300 s are far more days than 64 bits hold; the count stops at the largest value instead of
    // overflowing.
    LVGetComponentsFromFloatTime(&count[0], nullptr, nullptr, nullptr, nullptr, 1e300);
    EXPECT_EQ(count[0], INT64_MAX);
    // 900615 tenths are 90061.5 s. With minutes left out, 1 day and 1 hour leave 61 s, and the
    // last count is the rest in units of the scale: 5 tenths.
    LVGetComponentsFromRationalTime(900615, 10, &count[0], &count[1], nullptr, &count[2], &count[3]);
    EXPECT_THAT(count, ElementsAre(1, 1, 61, 5));
    // A scale of zero cannot be divided by, so the components are zeros that replace the earlier
    // counts.
    LVGetComponentsFromRationalTime(900615, 0, &count[0], &count[1], nullptr, &count[2], &count[3]);
    EXPECT_THAT(count, ElementsAre(0, 0, 0, 0));
}

TEST(TimeFormatter, WritesSecondsAndRationalTimesAlike)
{
    using Entry = std::pair<std::string_view, Value>;
    const Entry clock {
        kLVTimeFormatterRequiredComponents, Array {kLVTimeFormatterComponentMinutes, kLVTimeFormatterComponentSeconds}};
    const Entry padded {kLVTimeFormatterMinimumIntegerDigits, 2};
    // Seconds alone take in the hours and minutes, so 3725.5 s are written with four integer
    // digits and the grouping separator comes into play.
    const Entry onlySeconds {kLVTimeFormatterOptionalComponents, Array {kLVTimeFormatterComponentSeconds}};
    // An unknown name counts as no component. With nothing required, a time of zero has nothing to
    // show and gives empty text.
    const Entry noneRequired {kLVTimeFormatterRequiredComponents, Array {"unknown"}};
    const struct {
        std::int64_t milliseconds;
        std::string_view text;
        Dictionary properties = {};
        std::string_view locale = "en_US";
    } cases[] = {
        {0, "0"},
        {3725500, "1:2:5.5"},
        {65100, "1:5.1"},
        {2470, "2.47"},
        {65000, "01:05", {clock, padded}},
        {3600000, "01:00:00", {clock, padded}},
        {65250, "05.25:01",
            {clock, padded, {kLVTimeFormatterComponentOrder, kLVTimeFormatterComponentOrderLittleEndian}}},
        {59999, "59.99", {{kLVTimeFormatterMaximumFractionDigits, 2}}},
        {61000, "1:1.00", {{kLVTimeFormatterMinimumFractionDigits, 2}}},
        {-75000, "-1:15", {clock}},
        {-30000, "-0:30", {clock}},
        {-75000, "(1):(15)",
            {{kLVTimeFormatterShowsSignInAllComponents, true}, {kLVTimeFormatterNegativePrefix, "("},
                {kLVTimeFormatterNegativeSuffix, ")"}}},
        {90500, "1.508",
            {noneRequired, {kLVTimeFormatterOptionalComponents, Array {kLVTimeFormatterComponentMinutes}}}},
        {0, "", {noneRequired}},
        {3725500, "3.725,5", {onlySeconds}, "de_DE"},
        {3725500, "3'725_5",
            {onlySeconds, {kLVTimeFormatterDigitGroupingSeparator, "'"}, {kLVTimeFormatterDecimalSeparator, "_"}}},
        {3725500, "3725.5", {onlySeconds, {kLVTimeFormatterUsesDigitGroupingSeparator, false}}},
        {75500, "1.15,5", {}, "fi_FI"},
        {75000, "١:١٥", {}, "ar_EG"},
    };
    // Both entry points must agree on each row. The double nearest to 65.1 lies slightly below it,
    // so plainly cutting off its digits would give 1:5.099 where 1:5.1 is expected. Yet 59.999
    // with at most two fraction digits is cut to 59.99, not rounded up.
    for (const auto& row : cases) {
        const auto formatter = formatterWith(row.properties, row.locale);
        EXPECT_EQ(LVTimeFormatterCreateStringFromFloatTime(*formatter, double(row.milliseconds) / 1000), row.text);
        EXPECT_EQ(LVTimeFormatterCreateStringFromRationalTime(*formatter, row.milliseconds, 1000), row.text);
    }

    const auto formatter = formatterWith({clock, padded, {kLVTimeFormatterMinimumFractionDigits, 1}});
    // The symbol stands in for each digit that the settings demand: two in each component and one
    // in the fraction.
    EXPECT_EQ(LVTimeFormatterCreateStringFromFloatTime(*formatter, NAN), "--:--.-");
    EXPECT_EQ(LVTimeFormatterCreateStringFromRationalTime(*formatter, 1, 0), "--:--.-");
    EXPECT_EQ(LVTimeFormatterCreateStringFromFloatTime(*formatter, 5e-324), "00:00.0");
    // The leading component stops at the 64-bit limit, so the text begins with the first digits of
    // 9,223,372,036,854,775,807.
    EXPECT_THAT(LVTimeFormatterCreateStringFromFloatTime(*formatter, -1e308), testing::StartsWith("-9,223,372"));
}

TEST(HUDTimeFormatter, KeepsEachKindOfTimeWithinItsBounds)
{
    using Maker = Value (*)(int);
    // The same seconds arrive as a plain number, as an LVTime with 600 units a second and as a
    // TLTime. The bounds are given in the same kind as the value.
    for (Maker time : std::initializer_list<Maker> {[](int s) { return Value(s); },
             [](int s) { return Value(LVMakeTime(s * 600, 600)); }, [](int s) { return Value(TLTimeMake(s, 1)); }}) {
        const auto formatter = clockFormatter();
        formatter->setMinimum(time(10));
        formatter->setMaximum(time(20));
        // 5 is raised to the minimum of 10, 15 passes unchanged and 25 is lowered to the maximum
        // of 20.
        for (auto [seconds, text] : {std::pair(5, "00:10"), {15, "00:15"}, {25, "00:20"}})
            EXPECT_EQ(formatter->stringForObjectValue(time(seconds)), text);
        // Times without a finite value are not bounded: positive infinity does not become the
        // maximum, 00:20.
        EXPECT_EQ(formatter->stringForObjectValue(LVIndefiniteTime), "--:--");
        EXPECT_EQ(formatter->stringForObjectValue(kTLTimePositiveInfinity), "--:--");
    }
    EXPECT_EQ(clockFormatter()->stringForObjectValue("12"), "--:--");
    // Value and scale both exceed 32 bits, and their quotient is 3 s.
    EXPECT_EQ(clockFormatter()->stringFromLVTime({30'000'000'000, 10'000'000'000}), "00:03");
}

TEST(HUDTimeFormatter, EditsWhatItShowsButReadsNoTextBack)
{
    const auto formatter = clockFormatter();
    EXPECT_EQ(formatter->editingStringForObjectValue(Value(LVMakeTime(75, 1))), "01:15");
    EXPECT_TRUE(formatter->isPartialStringValid("01:1"));
    // The 7 shows that a refused parse leaves the caller's value as it was.
    Value parsed = 7;
    EXPECT_FALSE(formatter->getObjectValue(&parsed, "01:15"));
    EXPECT_EQ(parsed, Value(7));
}

TEST(HUDTimeFormatter, FollowsItsSettingsBackToTheirDefaults)
{
    const auto formatter = clockFormatter();
    formatter->setComponentOrder(LVHUDTimeFormatterLittleEndianOrder);
    formatter->setComponentSeparator("|");
    EXPECT_EQ(formatter->stringFromTimeInterval(5), "05|00");

    // Zero, no separator and a digit count of UINT64_MAX each bring back a default, so 05|00
    // becomes 0:5: minutes first, a colon and no padding.
    formatter->setComponentOrder(0);
    formatter->setComponentSeparator({});
    formatter->setMinimumIntegerDigits(UINT64_MAX);
    EXPECT_EQ(formatter->stringFromTimeInterval(5), "0:5");
    // Days are not kept as a required component here; the list reads back as seconds.
    formatter->setRequiredComponents({kLVTimeFormatterComponentDays});
    EXPECT_THAT(formatter->requiredComponents(), ElementsAre(LVHUDTimeFormatterComponentSeconds));

    // A huge digit count must not make huge text. NaN is tried too, because its symbol is repeated
    // for the padded digits.
    formatter->setMinimumIntegerDigits(INT64_MAX);
    for (double seconds : {1.0, double(NAN)})
        EXPECT_LT(formatter->stringFromTimeInterval(seconds).size(), 1000u);
}

TEST(HUDTimeFormatter, FormatsAlikeWhenCopiedOrArchived)
{
    const auto formatter = clockFormatter();
    formatter->setLocale(std::make_shared<ZKLocale>("de"));
    // -100 is raised to this minimum. -61.5 s are -1 min and -1.5 s, which with seconds first, a
    // sign on both and a decimal comma read -01,5 -01. A setting lost on the way to a copy would
    // change that text.
    formatter->setMinimum(-61.5);
    formatter->setShowsSignInAllComponents(true);
    formatter->setComponentSeparator(" ");
    formatter->setComponentOrder(LVHUDTimeFormatterLittleEndianOrder);
    const Value decoded
        = ZKUnarchiver::unarchiveObjectWithData(ZKArchiver::archivedDataWithRootObject(formatter).bytes(),
            {ArchivedClass::of<LVHUDTimeFormatter>("LVHUDTimeFormatter")});
    for (const auto& other : {formatter, formatter->copy(), decoded.object<LVHUDTimeFormatter>()}) {
        ASSERT_TRUE(other);
        EXPECT_EQ(other->stringFromTimeInterval(-100), "-01,5 -01");
    }
}

TEST(HUDTimeFormatter, DamagedArchivesFormatWithinBounds)
{
    const auto formatter = clockFormatter();
    formatter->setMinimumFractionDigits(3);
    formatter->setNonfiniteSymbol("?");
    const Data data = ZKArchiver::archivedDataWithRootObject(formatter);
    const std::string archive(data.text());
    int damagedButDecoded = 0;
    // Overwrites one byte at a time with three values in turn. The archive may then fail to decode
    // or yield other settings; either is accepted as long as the text stays bounded.
    for (std::size_t at = 0; at < archive.size(); ++at) {
        for (const char byte : {'\0', '9', '\xff'}) {
            std::string damaged = archive;
            damaged[at] = byte;
            const auto twin = ZKUnarchiver::unarchiveObjectWithData(
                Data::copying(damaged), {ArchivedClass::of<LVHUDTimeFormatter>("LVHUDTimeFormatter")})
                                  .object<LVHUDTimeFormatter>();
            if (!twin)
                continue;
            ++damagedButDecoded;
            for (double seconds : {-3725.5, double(NAN), 1e300})
                EXPECT_LT(twin->stringFromTimeInterval(seconds).size(), 20'000u);
        }
    }
    // Had no archive been decoded, the size check above would have run on nothing.
    EXPECT_GT(damagedButDecoded, 0);
}

} // namespace
} // namespace lumavex::test
