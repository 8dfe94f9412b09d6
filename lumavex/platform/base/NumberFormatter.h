#pragma once

#include <lumavex/platform/base/ZKLocale.h>

namespace lumavex {

/// How a decimal number is written.
struct NumberStyle {
    /// No count of digits has an effect beyond this.
    static constexpr int mostDigits = 400;

    std::int64_t minimumIntegerDigits = 1;
    std::int64_t maximumIntegerDigits = mostDigits;
    std::int64_t minimumFractionDigits = 0;
    std::int64_t maximumFractionDigits = 0;
    bool usesGroupingSeparator = false;
    std::string groupingSeparator;
    std::string decimalSeparator;
    std::string positivePrefix;
    std::string positiveSuffix;
    std::string negativePrefix;
    std::string negativeSuffix;
};

/// Writes numbers with a locale's digits and groups. One thread at a time may use it.
class NumberFormatter {
public:
    explicit NumberFormatter(const ZKLocale& locale);
    ~NumberFormatter();

    /// The style that the locale's own numbers have.
    [[nodiscard]] const NumberStyle& usualStyle() const { return _usualStyle; }
    /// Rounds toward zero, from the shortest decimal form that reads back as the number: 5.1 never gives 5.099.
    /// A negative zero has the negative affixes.
    [[nodiscard]] std::string stringFromNumber(double number, const NumberStyle& style) const;

private:
    struct Handle;
    std::unique_ptr<Handle> _handle;
    NumberStyle _usualStyle;
};

} // namespace lumavex
