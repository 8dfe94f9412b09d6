#pragma once

#include <lumavex/core/LVTime.h>
#include <lumavex/hud/LVTimeFormatter.h>
#include <lumavex/platform/base/ZKFormatter.h>
#include <lumavex/platform/graphics/ZKAttributedString.h>

#include <set>

namespace lumavex {

inline constexpr std::string_view LVHUDTimeFormatterComponentDays = "LVHUDTimeFormatterComponentDays";
inline constexpr std::string_view LVHUDTimeFormatterComponentHours = "LVHUDTimeFormatterComponentHours";
inline constexpr std::string_view LVHUDTimeFormatterComponentMinutes = "LVHUDTimeFormatterComponentMinutes";
inline constexpr std::string_view LVHUDTimeFormatterComponentSeconds = "LVHUDTimeFormatterComponentSeconds";

enum LVHUDTimeFormatterComponentOrder : std::uint64_t {
    LVHUDTimeFormatterBigEndianOrder = 1,
    LVHUDTimeFormatterLittleEndianOrder = 2
};

/// Shows a TLTime, an LVTime or a number of seconds in a control, as days, hours, minutes and seconds. Its settings
/// are those of LVTimeFormatter.h, and one that isn't set reads as its default. One thread at a time may use it.
class LVHUDTimeFormatter final : public ZKFormatter {
public:
    using Components = std::set<std::string_view>;
    using Text = std::optional<std::string>;

    [[nodiscard]] static std::shared_ptr<LVHUDTimeFormatter> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] std::shared_ptr<LVHUDTimeFormatter> copy() const;

    /// A value of any other kind counts as NaN seconds.
    [[nodiscard]] std::string stringForObjectValue(const Value& value) const override;
    [[nodiscard]] ZKAttributedStringRef attributedStringForObjectValue(const Value& value, Dictionary attributes) const;
    [[nodiscard]] std::string stringFromTLTime(TLTime time) const;
    [[nodiscard]] std::string stringFromLVTime(LVTime time) const;
    /// NaN becomes a bound, if there is one.
    [[nodiscard]] std::string stringFromTimeInterval(double seconds) const;

    // No text can be read, so these give false, the indefinite times and NaN.

    bool getObjectValue(Value* value, std::string_view text, std::string* errorDescription = nullptr) const override;
    [[nodiscard]] TLTime TLTimeFromString(std::string_view text) const;
    [[nodiscard]] LVTime LVTimeFromString(std::string_view text) const;
    [[nodiscard]] double timeIntervalFromString(std::string_view text) const;

    /// Null stands for the current locale.
    [[nodiscard]] const std::shared_ptr<ZKLocale>& locale() const { return _locale; }
    void setLocale(std::shared_ptr<ZKLocale> locale);

    /// Times are kept within these bounds, which are of the same kind as they are. Nil is no bound.
    [[nodiscard]] const Value& minimum() const { return _minimum; }
    void setMinimum(const Value& minimum);
    [[nodiscard]] const Value& maximum() const { return _maximum; }
    void setMaximum(const Value& maximum);

    // Nothing restores the default.

    [[nodiscard]] std::string componentSeparator() const
    {
        return property(kLVTimeFormatterComponentSeparator).stringValue();
    }
    void setComponentSeparator(const Text& text) { store(kLVTimeFormatterComponentSeparator, text); }
    [[nodiscard]] std::string digitGroupingSeparator() const
    {
        return property(kLVTimeFormatterDigitGroupingSeparator).stringValue();
    }
    void setDigitGroupingSeparator(const Text& text) { store(kLVTimeFormatterDigitGroupingSeparator, text); }
    [[nodiscard]] std::string decimalSeparator() const
    {
        return property(kLVTimeFormatterDecimalSeparator).stringValue();
    }
    void setDecimalSeparator(const Text& text) { store(kLVTimeFormatterDecimalSeparator, text); }
    [[nodiscard]] std::string nonfiniteSymbol() const
    {
        return property(kLVTimeFormatterNonfiniteSymbol).stringValue();
    }
    void setNonfiniteSymbol(const Text& text) { store(kLVTimeFormatterNonfiniteSymbol, text); }
    [[nodiscard]] std::string positivePrefix() const { return property(kLVTimeFormatterPositivePrefix).stringValue(); }
    void setPositivePrefix(const Text& text) { store(kLVTimeFormatterPositivePrefix, text); }
    [[nodiscard]] std::string positiveSuffix() const { return property(kLVTimeFormatterPositiveSuffix).stringValue(); }
    void setPositiveSuffix(const Text& text) { store(kLVTimeFormatterPositiveSuffix, text); }
    [[nodiscard]] std::string negativePrefix() const { return property(kLVTimeFormatterNegativePrefix).stringValue(); }
    void setNegativePrefix(const Text& text) { store(kLVTimeFormatterNegativePrefix, text); }
    [[nodiscard]] std::string negativeSuffix() const { return property(kLVTimeFormatterNegativeSuffix).stringValue(); }
    void setNegativeSuffix(const Text& text) { store(kLVTimeFormatterNegativeSuffix, text); }

    // A count with all bits set restores the default.

    [[nodiscard]] std::uint64_t minimumIntegerDigits() const
    {
        return property(kLVTimeFormatterMinimumIntegerDigits).unsignedValue();
    }
    void setMinimumIntegerDigits(std::uint64_t count)
    {
        store(kLVTimeFormatterMinimumIntegerDigits, std::int64_t(count));
    }
    [[nodiscard]] std::uint64_t maximumIntegerDigits() const
    {
        return property(kLVTimeFormatterMaximumIntegerDigits).unsignedValue();
    }
    void setMaximumIntegerDigits(std::uint64_t count)
    {
        store(kLVTimeFormatterMaximumIntegerDigits, std::int64_t(count));
    }
    [[nodiscard]] std::uint64_t minimumFractionDigits() const
    {
        return property(kLVTimeFormatterMinimumFractionDigits).unsignedValue();
    }
    void setMinimumFractionDigits(std::uint64_t count)
    {
        store(kLVTimeFormatterMinimumFractionDigits, std::int64_t(count));
    }
    [[nodiscard]] std::uint64_t maximumFractionDigits() const
    {
        return property(kLVTimeFormatterMaximumFractionDigits).unsignedValue();
    }
    void setMaximumFractionDigits(std::uint64_t count)
    {
        store(kLVTimeFormatterMaximumFractionDigits, std::int64_t(count));
    }

    [[nodiscard]] bool showsSignInAllComponents() const
    {
        return property(kLVTimeFormatterShowsSignInAllComponents).boolValue();
    }
    void setShowsSignInAllComponents(bool flag) { storeFlag(kLVTimeFormatterShowsSignInAllComponents, flag); }
    [[nodiscard]] bool usesDigitGroupingSeparator() const
    {
        return property(kLVTimeFormatterUsesDigitGroupingSeparator).boolValue();
    }
    void setUsesDigitGroupingSeparator(bool flag) { storeFlag(kLVTimeFormatterUsesDigitGroupingSeparator, flag); }

    /// An LVHUDTimeFormatterComponentOrder; 0 restores the default.
    [[nodiscard]] std::uint64_t componentOrder() const;
    void setComponentOrder(std::uint64_t order);

    // A set without any of the four names restores the default.

    [[nodiscard]] Components requiredComponents() const { return components(kLVTimeFormatterRequiredComponents); }
    void setRequiredComponents(const Components& names) { storeComponents(kLVTimeFormatterRequiredComponents, names); }
    [[nodiscard]] Components optionalComponents() const { return components(kLVTimeFormatterOptionalComponents); }
    void setOptionalComponents(const Components& names) { storeComponents(kLVTimeFormatterOptionalComponents, names); }

private:
    [[nodiscard]] const LVTimeFormatter& liveFormatter() const;
    [[nodiscard]] Value property(std::string_view key) const;
    [[nodiscard]] Components components(std::string_view key) const;
    void store(std::string_view key, Value setting);
    void storeFlag(std::string_view key, bool flag);
    void storeComponents(std::string_view key, const Components& names);

    std::shared_ptr<ZKLocale> _locale;
    Value _minimum;
    Value _maximum;
    /// By the keys of the live formatter, in the form in which they are archived.
    Dictionary _settings;
    /// Made when it is needed, and dropped when a setting changes.
    mutable LVTimeFormatterRef _liveFormatter;
};

} // namespace lumavex
