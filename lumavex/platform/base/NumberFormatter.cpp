#include <lumavex/platform/base/NumberFormatter.h>

#include <lumavex/platform/base/UnicodeString.h>

#include <algorithm>
#include <cmath>
#include <unicode/decimfmt.h>

namespace lumavex {
namespace {

using Symbols = icu::DecimalFormatSymbols;

int digitCount(std::int64_t count) { return int(std::clamp<std::int64_t>(count, 0, NumberStyle::mostDigits)); }

std::unique_ptr<icu::DecimalFormat> decimalFormatOf(const ZKLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(locale.localeIdentifier().c_str(), status));
    if (dynamic_cast<icu::DecimalFormat*>(format.get()))
        return std::unique_ptr<icu::DecimalFormat>(static_cast<icu::DecimalFormat*>(format.release()));
    status = U_ZERO_ERROR;
    return std::make_unique<icu::DecimalFormat>(status);
}

} // namespace

struct NumberFormatter::Handle {
    std::unique_ptr<icu::DecimalFormat> format;
};

NumberFormatter::NumberFormatter(const ZKLocale& locale)
    : _handle(std::make_unique<Handle>(decimalFormatOf(locale)))
{
    icu::DecimalFormat& format = *_handle->format;
    const Symbols& symbols = *format.getDecimalFormatSymbols();
    icu::UnicodeString affix;
    _usualStyle = {format.getMinimumIntegerDigits(), digitCount(format.getMaximumIntegerDigits()),
        format.getMinimumFractionDigits(), format.getMaximumFractionDigits(), bool(format.isGroupingUsed()),
        utf8(symbols.getSymbol(Symbols::kGroupingSeparatorSymbol)),
        utf8(symbols.getSymbol(Symbols::kDecimalSeparatorSymbol)), utf8(format.getPositivePrefix(affix)),
        utf8(format.getPositiveSuffix(affix)), utf8(format.getNegativePrefix(affix)),
        utf8(format.getNegativeSuffix(affix))};
    format.setRoundingMode(icu::DecimalFormat::kRoundDown);
    format.setPositivePrefix({});
    format.setPositiveSuffix({});
}

NumberFormatter::~NumberFormatter() = default;

std::string NumberFormatter::stringFromNumber(double number, const NumberStyle& style) const
{
    icu::DecimalFormat& format = *_handle->format;
    Symbols symbols = *format.getDecimalFormatSymbols();
    symbols.setSymbol(Symbols::kGroupingSeparatorSymbol, icu::UnicodeString::fromUTF8(style.groupingSeparator));
    symbols.setSymbol(Symbols::kDecimalSeparatorSymbol, icu::UnicodeString::fromUTF8(style.decimalSeparator));
    if (symbols != *format.getDecimalFormatSymbols())
        format.setDecimalFormatSymbols(symbols);
    format.setGroupingUsed(style.usesGroupingSeparator);
    // Where a minimum exceeds its maximum, the one that is set last holds.
    format.setMinimumIntegerDigits(digitCount(style.minimumIntegerDigits));
    format.setMaximumIntegerDigits(digitCount(style.maximumIntegerDigits));
    format.setMinimumFractionDigits(digitCount(style.minimumFractionDigits));
    format.setMaximumFractionDigits(digitCount(style.maximumFractionDigits));

    icu::UnicodeString text;
    const std::string digits = utf8(format.format(std::abs(number), text));
    return std::signbit(number) ? style.negativePrefix + digits + style.negativeSuffix
                                : style.positivePrefix + digits + style.positiveSuffix;
}

} // namespace lumavex
