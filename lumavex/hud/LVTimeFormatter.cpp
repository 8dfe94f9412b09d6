/*
 * Writes a time as text in a style that starts from a locale and can be changed one property at a
 * time. A formatting call divides the time into whole counts of the optional components and gives
 * what is left to the smallest of them. The components that are required or not 0 are then joined
 * in order, each written by the number formatter. A time without a value skips the division and
 * shows a symbol in place of digits. Properties are set and read through one table of member
 * pointers, with the component order handled apart.
 */
#include <lumavex/hud/LVTimeFormatter.h>

#include <lumavex/hud/TimeComponents.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/NumberFormatter.h>
#include <lumavex/platform/base/ZKBundle.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <variant>

namespace lumavex {
namespace {

// The style of a single number, extended by what concerns the time as a whole. stringForComponents
// copies the number part for each component and adjusts the copy.
struct TimeStyle : NumberStyle {
    std::string componentSeparator;
    std::string nonfiniteSymbol;
    bool showsSignInAllComponents = false;
    bool isLittleEndian = false;
    // The component table runs from the largest to the smallest, so its last entry is the seconds.
    unsigned requiredComponents = timeComponents.back().bit;
    unsigned optionalComponents = allTimeComponents;
};

/// Every property but the order. The unsigned ones are masks of components.
struct Property {
    std::string_view key;
    // The type of the member pointer picks the overloads of `assign` and `boxed`, so an unsigned
    // field is converted as a set of components and the others as plain values.
    std::variant<bool TimeStyle::*, std::int64_t TimeStyle::*, unsigned TimeStyle::*, std::string TimeStyle::*> field;
};

// A row here makes a property both settable and readable.
constexpr Property properties[] = {
    {kLVTimeFormatterShowsSignInAllComponents, &TimeStyle::showsSignInAllComponents},
    {kLVTimeFormatterComponentSeparator, &TimeStyle::componentSeparator},
    {kLVTimeFormatterRequiredComponents, &TimeStyle::requiredComponents},
    {kLVTimeFormatterOptionalComponents, &TimeStyle::optionalComponents},
    {kLVTimeFormatterMinimumIntegerDigits, &TimeStyle::minimumIntegerDigits},
    {kLVTimeFormatterMaximumIntegerDigits, &TimeStyle::maximumIntegerDigits},
    {kLVTimeFormatterMinimumFractionDigits, &TimeStyle::minimumFractionDigits},
    {kLVTimeFormatterMaximumFractionDigits, &TimeStyle::maximumFractionDigits},
    {kLVTimeFormatterUsesDigitGroupingSeparator, &TimeStyle::usesGroupingSeparator},
    {kLVTimeFormatterDigitGroupingSeparator, &TimeStyle::groupingSeparator},
    {kLVTimeFormatterDecimalSeparator, &TimeStyle::decimalSeparator},
    {kLVTimeFormatterNonfiniteSymbol, &TimeStyle::nonfiniteSymbol},
    {kLVTimeFormatterPositivePrefix, &TimeStyle::positivePrefix},
    {kLVTimeFormatterPositiveSuffix, &TimeStyle::positiveSuffix},
    {kLVTimeFormatterNegativePrefix, &TimeStyle::negativePrefix},
    {kLVTimeFormatterNegativeSuffix, &TimeStyle::negativeSuffix},
};

// For an unsigned field this overload is preferred to the template below, because a plain function
// wins over a template that matches equally well.
void assign(unsigned& mask, const Value& value) { mask = MakeComponentMaskFromSet(value.arrayValue()); }

template <class T>
void assign(T& field, const Value& value)
{
    field = value.to<T>();
}

Value boxed(unsigned mask) { return CreateSetFromComponentMask(mask); }
Value boxed(const auto& field) { return field; }

Dictionary loadStringsTable(const ZKLocale& locale)
{
    // The search goes from the full locale to its language and then to English. The first folder
    // that has the file supplies the whole table; entries aren't filled in from the later ones.
    for (const std::string& folder : {locale.localeIdentifier(), locale.languageCode(), std::string("en")}) {
        if (const auto path = ZKBundle::libraryBundle().pathForResource(folder + ".lproj/LVTimeFormat", "strings"))
            return parseStringTable(contentsOfFile(*path).value_or(Data()).text());
    }
    return {};
}

std::string localizedSymbol(std::string_view symbol, const ZKLocale& locale)
{
    // Tables are kept for the life of the process under the locale's identifier, an empty one
    // included, so a locale without a file isn't searched for again. The lock covers the loading
    // as well as the lookup.
    static std::mutex mutex;
    static Dictionary tables;
    const std::scoped_lock lock(mutex);
    if (!tables.contains(locale.localeIdentifier()))
        tables.set(locale.localeIdentifier(), loadStringsTable(locale));
    // A symbol that the table lacks stands for itself, so ":" stays ":".
    return tables[locale.localeIdentifier()].dictionaryValue()[symbol].as<std::string>().value_or(std::string(symbol));
}

/// `part` with no more decimals than it takes to write `whole`: 65.1 leaves 5.1 seconds, not 5.099999999999994.
double withDecimalsOf(double whole, double part)
{
    std::array<char, NumberStyle::mostDigits> text;
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 65.1 becomes "65.1" and not a long binary expansion.
    char* end = std::to_chars(text.begin(), text.end(), whole, std::chars_format::fixed).ptr;
    // In "65.1" the point is at index 2 of 4 characters, which leaves 4 - 2 - 1 = 1 decimal.
    // Without a point the search stops at the end and the sum is -1, which the maximum raises to
    // 0.
    const auto decimals = std::max<std::ptrdiff_t>(0, end - std::find(text.begin(), end, '.') - 1);
    end = std::to_chars(text.begin(), text.end(), part, std::chars_format::fixed, int(decimals)).ptr;
    std::from_chars(text.begin(), end, part);
    return part;
}

/// A time that is being divided among the optional components.
struct Division {
    unsigned mask;
    std::array<std::int64_t, timeComponents.size()> counts {};

    // The null for a component outside the mask tells the dividing functions to leave it out, and
    // its count stays 0.
    std::int64_t* operator[](std::size_t i) { return mask & timeComponents[i].bit ? &counts[i] : nullptr; }

    /// `withRest(count, unit)` gives the amount of the smallest component, which takes what is left over.
    [[nodiscard]] auto amounts(const auto& withRest) const
    {
        std::array<double, timeComponents.size()> amounts {};
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            // `mask & -mask` keeps the lowest set bit, which belongs to the smallest component:
            // binary 0110 gives 0010. An empty mask gives 0, which matches no component, so the
            // amounts all stay 0.
            const bool isSmallest = timeComponents[i].bit == (mask & -mask);
            amounts[i]
                = isSmallest ? withRest(double(counts[i]), double(timeComponents[i].seconds)) : double(counts[i]);
        }
        return amounts;
    }
};

/// Joins the texts of the components in `shown`, which `write(index, isFirst, isSmallest)` gives.
std::string joinComponents(const TimeStyle& style, unsigned shown, const auto& write)
{
    std::string text;
    bool isFirst = true;
    for (std::size_t step = 0; step < timeComponents.size(); ++step) {
        // With four components, the first step of little-endian order is index 3, the seconds.
        const std::size_t i = style.isLittleEndian ? timeComponents.size() - 1 - step : step;
        if (!(shown & timeComponents[i].bit))
            continue;
        text += isFirst ? "" : style.componentSeparator;
        // The smallest component is found from the mask and not from its position, so in
        // little-endian order the first one written is the one that may have a fraction.
        text += write(i, std::exchange(isFirst, false), timeComponents[i].bit == (shown & -shown));
    }
    return text;
}

std::string stringForNonfiniteTime(const TimeStyle& style)
{
    auto symbols = [&](std::int64_t count) {
        std::string text;
        // The cap bounds the text however large the digit setting is; a count of 0 or less gives
        // no symbols.
        for (count = std::min<std::int64_t>(count, NumberStyle::mostDigits); count > 0; --count)
            text += style.nonfiniteSymbol;
        return text;
    };
    // Only the required components appear. With minutes and seconds required, two integer digits,
    // one fraction digit, and the symbols "-", ":" and ".", the text is "--:--.-".
    return joinComponents(style, style.requiredComponents, [&](std::size_t, bool, bool isSmallest) {
        const bool hasFraction = isSmallest && style.minimumFractionDigits > 0;
        return symbols(style.minimumIntegerDigits)
            + (hasFraction ? style.decimalSeparator + symbols(style.minimumFractionDigits) : "");
    });
}

std::string stringForComponents(
    const NumberFormatter& numbers, const TimeStyle& style, const std::array<double, timeComponents.size()>& amounts)
{
    unsigned shown = style.requiredComponents;
    for (std::size_t i = 0; i < amounts.size(); ++i)
        shown |= amounts[i] != 0 ? timeComponents[i].bit : 0;
    // The amounts share the time's sign or are 0, so a single negative one makes the whole time
    // negative.
    const bool isNegative = std::ranges::min(amounts) < 0;

    return joinComponents(style, shown, [&](std::size_t i, bool isFirst, bool isSmallest) {
        NumberStyle number = style;
        // The larger components are whole counts, so a minimum of fraction digits must not reach
        // them.
        if (!isSmallest)
            number.minimumFractionDigits = number.maximumFractionDigits = 0;
        // -65 seconds divide into -1 minute and -5 seconds. With the later signs cleared, the
        // minute keeps its minus and the seconds are written as a bare 5.
        if (!isFirst && !style.showsSignInAllComponents)
            number.positivePrefix = number.positiveSuffix = number.negativePrefix = number.negativeSuffix = {};
        // The first component shows the sign of the whole time, even when it is 0 itself.
        const bool showsMinus = isFirst ? isNegative : amounts[i] < 0;
        // For -5 seconds with the minutes required, copysign turns the 0 minutes into -0.0, which
        // carries the minus to the number formatter.
        return numbers.stringFromNumber(std::copysign(amounts[i], showsMinus ? -1 : 1), number);
    });
}

} // namespace

struct LVTimeFormatter {
    explicit LVTimeFormatter(std::shared_ptr<ZKLocale> ownLocale)
        : locale(std::move(ownLocale))
    {
    }

    // Members are initialised in the order of their declaration: `numbers` reads `locale`, and
    // `style` reads both, so this order has to stay.
    const std::shared_ptr<ZKLocale> locale;
    const NumberFormatter numbers {*locale};
    TimeStyle style {numbers.usualStyle(), localizedSymbol(":", *locale), localizedSymbol("-", *locale)};
};

std::type_index LVTimeFormatterGetTypeID() { return typeid(LVTimeFormatter); }

LVTimeFormatterRef LVTimeFormatterCreate(std::shared_ptr<ZKLocale> locale)
{
    return std::make_shared<LVTimeFormatter>(locale ? std::move(locale) : ZKLocale::currentLocale());
}

std::shared_ptr<ZKLocale> LVTimeFormatterGetLocale(const LVTimeFormatter& formatter) { return formatter.locale; }

void LVTimeFormatterSetProperty(LVTimeFormatter& formatter, std::string_view key, const Value& value)
{
    const bool isLittleEndian = value.stringValue() == kLVTimeFormatterComponentOrderLittleEndian;
    const bool isOrder = isLittleEndian || value.stringValue() == kLVTimeFormatterComponentOrderBigEndian;
    // An unknown order falls through to the table, which has no row for the order key, so nothing
    // changes.
    if (key == kLVTimeFormatterComponentOrder && isOrder)
        formatter.style.isLittleEndian = isLittleEndian;
    else if (const auto* property = std::ranges::find(properties, key, &Property::key);
        property != std::end(properties))
        std::visit([&](auto field) { assign(formatter.style.*field, value); }, property->field);
}

Value LVTimeFormatterCopyProperty(const LVTimeFormatter& formatter, std::string_view key)
{
    if (key == kLVTimeFormatterComponentOrder) {
        return formatter.style.isLittleEndian ? kLVTimeFormatterComponentOrderLittleEndian
                                              : kLVTimeFormatterComponentOrderBigEndian;
    }
    const auto* property = std::ranges::find(properties, key, &Property::key);
    if (property == std::end(properties))
        return {};
    return std::visit([&](auto field) { return boxed(formatter.style.*field); }, property->field);
}

std::string LVTimeFormatterCreateStringFromFloatTime(const LVTimeFormatter& formatter, double seconds)
{
    if (!std::isfinite(seconds))
        return stringForNonfiniteTime(formatter.style);
    Division division {formatter.style.optionalComponents};
    double rest = 0;
    // Indices 0 to 3 stand for days, hours, minutes and seconds, so the component table and these
    // arguments must keep the same order.
    LVGetComponentsFromFloatTime(division[0], division[1], division[2], division[3], &rest, seconds);
    return stringForComponents(formatter.numbers, formatter.style, division.amounts([&](double count, double unit) {
        // The decimals are trimmed while the amount is still in seconds, as the time is, and only
        // then is it divided by the unit. If minutes are the smallest component, 90 seconds give a
        // count of 1 and a rest of 30, so 90 / 60 = 1.5.
        return withDecimalsOf(seconds, count * unit + rest) / unit;
    }));
}

std::string LVTimeFormatterCreateStringFromRationalTime(
    const LVTimeFormatter& formatter, std::int64_t value, std::uint32_t timeScale)
{
    if (timeScale == 0)
        return stringForNonfiniteTime(formatter.style);
    Division division {formatter.style.optionalComponents};
    std::int64_t rest = 0;
    LVGetComponentsFromRationalTime(value, timeScale, division[0], division[1], division[2], division[3], &rest);
    // A single division gives the double nearest to the exact amount, which a sum may miss.
    return stringForComponents(formatter.numbers, formatter.style, division.amounts([&](double count, double unit) {
        // The rest is counted in ticks of the time scale. A value of 9000 at a scale of 100, with
        // minutes the smallest, leaves a count of 1 and a rest of 3000: (1 * 60 * 100 + 3000) /
        // (60 * 100) = 1.5.
        return (count * unit * timeScale + double(rest)) / (unit * timeScale);
    }));
}

bool LVTimeFormatterGetFloatTimeFromString(const LVTimeFormatter&, std::string_view, double*) { return false; }

bool LVTimeFormatterGetRationalTimeFromString(const LVTimeFormatter&, std::string_view, std::int64_t*, std::uint32_t*)
{
    return false;
}

} // namespace lumavex
