/*
 * Checks the small value types one by one: values and their conversions, formatting, text
 * encodings, URLs, dates, locales, geometry and rational time. Most tests compare a result with a
 * literal written out beforehand, and several go there and back again to show that nothing is
 * lost. The inputs lean towards the limits, such as the ends of integer ranges, NaN, malformed
 * text and references that climb past the root. The tests share no state.
 */
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKLocale.h>
#include <lumavex/platform/media/TLTime.h>

#include <gtest/gtest.h>

namespace lumavex {
namespace {

// Dereferences the result unchecked, so it's only for texts that parse. Texts to be refused go to
// URLWithString directly.
ZKURL url(std::string_view text) { return *ZKURL::URLWithString(text); }

TEST(Value, EqualValuesHashAlike)
{
    auto nested = [](Value leaf) { return Value(Dictionary {{"list", Array {std::move(leaf), DWSize {4, 3}}}}); };
    // Numbers are equal by amount and not by type, so their hashes must agree across integers and
    // doubles. NaN equals itself here, unlike with the == of doubles.
    std::pair<Value, Value> equal[] = {{1, 1.0}, {0.0, -0.0}, {NAN, NAN}, {nested(2), nested(2.0)},
        {ZKError::errorWithStatus(-50, "a"), ZKError::errorWithStatus(-50, "a")}};
    for (const auto& [a, b] : equal) {
        EXPECT_EQ(a, b);
        EXPECT_EQ(a.hash(), b.hash()) << a;
    }
    // UINT64_MAX and -1 share the same 64 bits. The last integer, 2^53 + 1, is the first that a
    // double can't hold: converted for the comparison, it would round to 2^53 and wrongly match.
    std::pair<Value, Value> different[] = {{true, 1}, {"1", 1}, {UINT64_MAX, -1}, {nested(2), nested(3)},
        {DWPoint {1, 2}, DWSize {1, 2}}, {Value(), Value::null()}, {(1LL << 53) + 1, 0x1p53}};
    for (const auto& [a, b] : different)
        EXPECT_NE(a, b);
}

TEST(Value, ConversionsSaturateAndCheckTheKind)
{
    EXPECT_EQ(Value(1e30).intValue(), INT_MAX);
    EXPECT_EQ(Value(NAN).integerValue(), 0);
    EXPECT_EQ(Value(-5).unsignedValue(), 0u);
    EXPECT_EQ(Value(UINT64_MAX).integerValue(), INT64_MAX);
    EXPECT_EQ(Value(" +12 frames").intValue(), 12);
    EXPECT_TRUE(Value("YES").boolValue());
    // as demands the right kind, where intValue would read a number from the text. A record must
    // also have the right size, and to leaves out the elements that don't fit.
    EXPECT_FALSE(Value("12").as<int>());
    EXPECT_FALSE(Value(DWPoint {1, 2}).as<DWSize>());
    EXPECT_FALSE(Value::withRecord("DWSize", Data::copying("short").bytes()).as<DWSize>());
    EXPECT_EQ(Value(Array {1, "two", 3}).to<std::vector<int>>(), (std::vector {1, 3}));
}

TEST(Format, FillsDirectivesAndSurvivesWrongOnes)
{
    // 0.25 lies exactly between 0.2 and 0.3 and goes to the even digit.
    EXPECT_EQ(formatString("%@ %02lld %.1f %x %c 100%%", "a", 5, 0.25, 255, 'z'), "a 05 0.2 ff z 100%");
    EXPECT_EQ(formatString("%2$@ %1$@ %9$@ %0$@", "a", "b"), "b a (null) (null)");
    // Text given to %d is read up to where its number ends, a missing argument prints as (null),
    // and %n is copied out instead of being carried out.
    EXPECT_EQ(formatString("%d %@ %n %", "7 up"), "7 (null) %n %");
    // Some of these pairs, such as # with d, are undefined in C's printf, so the test asks only
    // that none of them throws.
    for (char flag : std::string_view("-+ #0")) {
        for (char conversion : std::string_view("@sdiuxXocpfeEgG"))
            EXPECT_NO_THROW(std::ignore = formatString(std::string("%") + flag + "5.2" + conversion, "text"));
    }
}

TEST(Text, ConvertsEncodings)
{
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += char(byte);
    EXPECT_EQ(romanFromText(textFromRoman(everyByte)), everyByte);
    EXPECT_EQ(textFromRoman("\xA9nam"), "©nam");
    // Conversion ends at the first character that the encoding lacks, so the b after it is lost as
    // well.
    EXPECT_EQ(romanFromText("a日b"), "a");
    // The mark at the front puts the low byte first, and the two units behind it are a surrogate
    // pair that must join into one character.
    EXPECT_EQ(textFromUTF16("\xFF\xFE\x3C\xD8\xAC\xDF"), "🎬");
    EXPECT_FALSE(isValidUTF8("\xC3("));
}

TEST(URL, KeepsAnyPathIntact)
{
    // Holds characters that would otherwise start a fragment or a query, a ready made escape that
    // must not be decoded, and a byte that isn't valid UTF-8.
    for (std::string path : {"/tmp/a b#c?d%41.mov", "/tmp/http://x/é\n\xFF.mp4"}) {
        ZKURL file = ZKURL::fileURLWithPath(path);
        EXPECT_EQ(url(file.absoluteString()).path(), path);
        EXPECT_FALSE(file.fragment());
    }
    // Decoded, %00 would put a zero byte into the path, and C functions would open "/a.mov"
    // instead. No path is given out at all.
    EXPECT_EQ(url("file:///a.mov%00.txt").path(), "");
    EXPECT_EQ(url("HTTP://me:pw@[::1]:80/x").host(), "::1");
    EXPECT_FALSE(ZKURL::URLWithString("http://a/\r\nHost: b"));
}

TEST(URL, ResolvesReferences)
{
    // Climbing past the root stops there, as in "../../../g", and doubled slashes survive. The
    // last reference has a scheme of its own, so its slashes are contents and not the start of a
    // host.
    std::pair<const char*, const char*> cases[] = {{"g", "http://a/b/c/g"}, {"../g?y", "http://a/b/g?y"},
        {"../../../g", "http://a/g"}, {"#s", "http://a/b/c/d?q#s"}, {"//h/i", "http://h/i"}, {".", "http://a/b/c/"},
        {"..", "http://a/b/"}, {"x//y/./z", "http://a/b/c/x//y/z"}, {"https://h/p//q", "https://h/p//q"},
        {"data:video/mp4;base64,AA//BB", "data:video/mp4;base64,AA//BB"}};
    for (auto [reference, expected] : cases)
        EXPECT_EQ(url("http://a/b/c/d?q").resolving(url(reference)).absoluteString(), expected);
}

TEST(Date, ReadsAndWritesISO8601)
{
    EXPECT_EQ(ZKDate::fromString("2024-02-29T13:05:09.5+01:00")->iso8601(), "2024-02-29T12:05:09Z");
    EXPECT_EQ(ZKDate::fromString("2024-02-29T13:05:09-0330")->iso8601(), "2024-02-29T16:35:09Z");
    // A bare year means the start of its first day. From 1904 to 1970 there are 66 years with 17
    // leap days, 24,107 days of 86,400 seconds.
    EXPECT_EQ(ZKDate::fromString("1904")->secondsSince1970, -2082844800);
    for (const char* text : {"", "soon", "2024-13-01", "2023-02-29", "2024-01-01x"})
        EXPECT_FALSE(ZKDate::fromString(text)) << text;
}

TEST(Locale, KnowsCodesAndNumbers)
{
    EXPECT_EQ(ZKLocale("deu").languageCode(), "de");
    EXPECT_EQ(ZKLocale("pt-BR").threeLetterLanguageCode(), "por");
    EXPECT_EQ(ZKLocale("de_DE").stringFromNumber(1234.5, 2), "1.234,5");
}

TEST(Geometry, TransformsComposeAndInvert)
{
    // The quarter turn takes (x, y) to (-y, x), which puts the 480 high picture between -480 and
    // 0; the shift then brings it back to 0. In the other order it would end up elsewhere.
    auto transform = DWAffineTransform::rotation(M_PI / 2).then(DWAffineTransform::translation(480, 0));
    EXPECT_EQ(transform.apply(DWRect(0, 0, 640, 480)), DWRect(0, 0, 480, 640));
    EXPECT_TRUE(transform.then(*transform.inverted()).isIdentity());
    EXPECT_FALSE(DWAffineTransform::scaling(0, 1).inverted());
    // 4 by 2 grows 25 times to 100 by 50, and the 50 left over is split evenly above and below.
    EXPECT_EQ(DWRect(0, 0, 100, 100).fitting({4, 2}), DWRect(0, 25, 100, 50));
    EXPECT_EQ(ZKRectFromString(ZKStringFromRect({0.1, -2, 3e20, 4})), DWRect(0.1, -2, 3e20, 4));
}

TEST(RationalTime, IsExactBeyond64BitProducts)
{
    // As doubles, both counts would round to the same number and the times would look equal.
    EXPECT_LT(TLTimeMake(INT64_MAX - 1, INT32_MAX), TLTimeMake(INT64_MAX, INT32_MAX));
    // Both scales divide 4,410,000, where the sum is 147,147 + 100 and taking the 100 away again
    // leaves nothing over.
    EXPECT_EQ(TLTimeMake(1001, 30000) + TLTimeMake(1, 44100) - TLTimeMake(1, 44100), TLTimeMake(1001, 30000));
    EXPECT_TRUE((TLTimeMake(INT64_MAX, 1) + TLTimeMake(1, 1)).isPositiveInfinity());
    EXPECT_FALSE((kTLTimePositiveInfinity + kTLTimeNegativeInfinity).isValid());
    for (int value = -40; value <= 40; ++value) {
        // A tick of 600 is 5/3 of a tick of 1000, so only multiples of 3 convert exactly. The
        // others are rounded twice and must still return to where they began, below zero too.
        TLTime finer = TLTimeConvertScale(TLTimeMake(value, 600), 1000, TLTimeRounding::Reversible);
        EXPECT_EQ(finer.ticks(600, TLTimeRounding::Reversible), value);
    }
}

} // namespace
} // namespace lumavex
