/*
 * Pins down the arithmetic, text form, range operations, boxing and archiving of rational times,
 * each written as a value over a scale. Most tests are tables of a computed result beside its
 * expected value, run through one loop, so a new case is usually a new row. The boundary rows
 * matter most: overflow, zero scale and indefinite operands each have a fixed result that callers
 * can observe.
 */
#include <lumavex/core/LVTimeRange.h>
#include <lumavex/core/SMPTETime.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>

#include <gtest/gtest.h>

namespace lumavex {
namespace {

constexpr LVTimeRange indefiniteRange {LVIndefiniteTime, LVIndefiniteTime};

// Takes an end, not a length: span(5, 90) starts at 5 s and lasts 85 s.
LVTimeRange span(int start, int end) { return {{start, 1}, {end - start, 1}}; }

TEST(Time, IsMadeFromNumbersAndRecords)
{
    // Intervals take the finest scale whose value still fits 64 bits. 2^44 s overflows at
    // 1'000'000 but fits at 90000, 2^47 needs 600, 2^54 needs 1, and 2^63 fits none, so it becomes
    // indefinite. Rescaling rounds to nearest: 1/600 is 1.67/1000, giving 2.
    std::pair<LVTime, LVTime> cases[] = {
        {LVMakeTime(5, 0), LVIndefiniteTime},
        {LVMakeTime(0, 0), LVZeroTime},
        {LVMakeTimeWithTimeRecord({0, 0}), {0, 1'000'000}},
        {LVMakeTimeWithTimeRecord({INT32_MAX, 600}), {INT32_MAX, 600, 1}},
        {LVMakeTimeWithTimeInterval(-1.5), {-1'500'000, 1'000'000}},
        {LVMakeTimeWithTimeInterval(0x1p44), {90000LL << 44, 90000}},
        {LVMakeTimeWithTimeInterval(0x1p47), {600LL << 47, 600}},
        {LVMakeTimeWithTimeInterval(0x1p54), {1LL << 54, 1}},
        {LVMakeTimeWithTimeInterval(0x1p63), LVIndefiniteTime},
        {LVMakeTimeWithTimeInterval(NAN), LVIndefiniteTime},
        {LVMakeTimeScaled({1, 600}, 1000), {2, 1000}},
        {LVMakeTimeScaled({2, 1000}, 600), {1, 600}},
        {LVTimeIncrement({1, 2}, {1, 3}), {5, 6}},
        {LVTimeDecrement({1, 2}, LVIndefiniteTime), LVIndefiniteTime},
        {LVTimeIncrement({INT64_MAX, 1}, {1, 1}), LVIndefiniteTime},
    };
    for (auto [made, expected] : cases)
        EXPECT_EQ(made, expected);

    TimeRecord record {7, 7};
    EXPECT_FALSE(LVGetTimeRecord(&record, {5, 0}));
    // A failed conversion leaves the value as it was. Unary plus hands the macro a copy, so no
    // reference binds to the member.
    EXPECT_EQ(+record.value, 7);
    EXPECT_FALSE(LVGetTimeRecord(&record, LVIndefiniteTime));
    EXPECT_EQ(+record.scale, 1);
    EXPECT_EQ(LVTimeCompare({1, 2}, {300, 600}), 0);
    EXPECT_EQ(LVTimeCompare({INT64_MAX, 1}, LVIndefiniteTime), -1);
}

TEST(Time, HasATextForm)
{
    // The digits after the dot count units of the scale and aren't a decimal fraction: 605/600 is
    // 1 s and 5 units, hence 01.05/600.
    std::pair<LVTime, const char*> cases[] = {{{3661, 1}, "0:01:01:01.00/1"}, {{605, 600}, "0:00:00:01.05/600"},
        {{-1, 600}, "-0:00:00:00.01/600"}, {{-86401, 1}, "-1:00:00:01.00/1"}};
    for (auto [time, text] : cases) {
        EXPECT_EQ(LVStringFromTime(time), text);
        EXPECT_EQ(LVTimeFromString(text), time);
    }
    // The magnitude 2^63 has no positive 64-bit form; over 2^63 - 1 it is 1 s and 1 unit.
    EXPECT_EQ(LVStringFromTime({INT64_MIN, INT64_MAX}), "-0:00:00:01.01/9223372036854775807");
    EXPECT_FALSE(LVStringFromTime(LVIndefiniteTime));
    // The last text is well formed, but its value overflows 64 bits.
    for (const char* malformed : {"", "abc", "0:00:00:01.05/", "2147483647:00:00:00.00/2147483647"})
        EXPECT_EQ(LVTimeFromString(malformed), LVZeroTime) << malformed;
    EXPECT_EQ(LVTimeFromString("0:00:00:00.05/0"), LVIndefiniteTime);

    EXPECT_EQ(LVTimeRangeFromString(LVStringFromTimeRange(span(5, 90))), span(5, 90));
    // A lone time parses as an empty range at that time, in the same scale.
    EXPECT_EQ(LVTimeRangeFromString("0:00:00:01.05/600"), (LVTimeRange {{605, 600}, {0, 600}}));
    EXPECT_EQ(LVStringFromSMPTETime({.mType = 2, .mHours = 1}), "01:00:00;00");
    EXPECT_EQ(LVStringFromSMPTETime({.mType = 3, .mMinutes = 2, .mFrames = 29}), "00:02:00:29");
}

TEST(TimeRange, CombinesAsHalfOpenSpans)
{
    // Start and duration move to a common scale: 600 and 1000 meet at 3000, so 1/600 becomes
    // 5/3000. Touching spans intersect in an empty range at 10, while disjoint ones give an
    // indefinite start.
    std::pair<LVTimeRange, LVTimeRange> cases[] = {
        {LVMakeTimeRange({1, 600}, {1, 1000}), {{5, 3000}, {3, 3000}}},
        {LVMakeTimeRange({1 << 30, 1 << 30}, {3, 3}), {{1'000'000, 1'000'000}, {1'000'000, 1'000'000}}},
        {LVMakeTimeRange({}, {1, 600}), {{0, 600}, {1, 600}}},
        {LVMakeTimeRange({1, 600}, LVIndefiniteTime), {{1, 600}, LVIndefiniteTime}},
        {LVUnionTimeRange(span(10, 20), span(0, 5)), span(0, 20)},
        {LVUnionTimeRange(span(0, 5), {LVZeroTime, LVIndefiniteTime}), indefiniteRange},
        {LVIntersectionTimeRange(span(0, 15), span(10, 20)), span(10, 15)},
        {LVIntersectionTimeRange(span(0, 10), span(10, 20)), span(10, 10)},
        {LVIntersectionTimeRange(span(0, 5), span(10, 20)), {LVIndefiniteTime, LVZeroTime}},
    };
    for (auto [made, expected] : cases)
        EXPECT_EQ(made, expected);
    EXPECT_TRUE(LVTimeInTimeRange({600, 600}, span(1, 2)));
    EXPECT_FALSE(LVTimeInTimeRange({2, 1}, span(1, 2)));
    EXPECT_FALSE(LVTimeInTimeRange({2, 1}, {LVZeroTime, LVIndefiniteTime}));
    EXPECT_TRUE(LVEqualTimeRanges(span(1, 2), {{2, 2}, {3, 3}}));
}

TEST(Time, UnboxingChecksTheKind)
{
    EXPECT_EQ(LVTimeValue(LVMakeTime(1, 30)), LVMakeTime(1, 30));
    EXPECT_EQ(LVTimeValue(numberWithLVTime({5, 2})), LVMakeTime(2'500'000, 1'000'000));
    EXPECT_EQ(LVTimeValue(DWPoint {1, 2}), LVIndefiniteTime);
    EXPECT_EQ(LVTimeRangeValue(DWAffineTransform {}), indefiniteRange);
    EXPECT_EQ(SMPTETimeValue(LVMakeTime(1, 30)), SMPTETime {});
}

TEST(Time, SurvivesArchivesUnchanged)
{
    // Extreme and zero-scale values show that archiving doesn't normalise them.
    LVTimeRange range {{INT64_MIN, 600}, {7, 0, 1}};
    SMPTETime code {1, 2, UINT32_MAX, 4, 5, 6, 7, 8, -9};
    for (auto style : {ZKArchiver::Style::Keyed, ZKArchiver::Style::Sequential}) {
        ZKArchiver archiver(style);
        encodeLVTimeRange(archiver, range, "range");
        encodeSMPTETime(archiver, code, "code");
        auto coder = ZKUnarchiver::initForReadingWithData(archiver.encodedData().bytes());
        EXPECT_EQ(decodeLVTimeRangeForKey(*coder, "range"), range);
        EXPECT_EQ(decodeSMPTETimeForKey(*coder, "code"), code);
        EXPECT_EQ(decodeLVTimeForKey(*coder, "absent"), LVTime {});
        EXPECT_EQ(coder->containsValueForKey("range.time.timeScale"), coder->allowsKeyedCoding());
    }
}

} // namespace
} // namespace lumavex
