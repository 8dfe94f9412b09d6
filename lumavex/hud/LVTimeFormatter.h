#pragma once

#include <lumavex/platform/base/ZKLocale.h>

#include <typeindex>

namespace lumavex {

// The properties of a time formatter. Those of digits, separators and signs start out as the locale's.

/// Booleans.
inline constexpr std::string_view kLVTimeFormatterShowsSignInAllComponents = "kLVTimeFormatterShowsSignInAllComponents";
inline constexpr std::string_view kLVTimeFormatterUsesDigitGroupingSeparator
    = "kLVTimeFormatterUsesDigitGroupingSeparator";

/// Numbers. Only the smallest component that is shown has a fraction.
inline constexpr std::string_view kLVTimeFormatterMinimumIntegerDigits = "kLVTimeFormatterMinimumIntegerDigits";
inline constexpr std::string_view kLVTimeFormatterMaximumIntegerDigits = "kLVTimeFormatterMaximumIntegerDigits";
inline constexpr std::string_view kLVTimeFormatterMinimumFractionDigits = "kLVTimeFormatterMinimumFractionDigits";
inline constexpr std::string_view kLVTimeFormatterMaximumFractionDigits = "kLVTimeFormatterMaximumFractionDigits";

/// Strings. The non-finite symbol stands for each digit of a time that has no value.
inline constexpr std::string_view kLVTimeFormatterComponentSeparator = "kLVTimeFormatterComponentSeparator";
inline constexpr std::string_view kLVTimeFormatterDigitGroupingSeparator = "kLVTimeFormatterDigitGroupingSeparator";
inline constexpr std::string_view kLVTimeFormatterDecimalSeparator = "kLVTimeFormatterDecimalSeparator";
inline constexpr std::string_view kLVTimeFormatterNonfiniteSymbol = "kLVTimeFormatterNonfiniteSymbol";
inline constexpr std::string_view kLVTimeFormatterPositivePrefix = "kLVTimeFormatterPositivePrefix";
inline constexpr std::string_view kLVTimeFormatterPositiveSuffix = "kLVTimeFormatterPositiveSuffix";
inline constexpr std::string_view kLVTimeFormatterNegativePrefix = "kLVTimeFormatterNegativePrefix";
inline constexpr std::string_view kLVTimeFormatterNegativeSuffix = "kLVTimeFormatterNegativeSuffix";

/// One of the two orders that follow; at first big-endian, with the largest component first.
inline constexpr std::string_view kLVTimeFormatterComponentOrder = "kLVTimeFormatterComponentOrder";
inline constexpr std::string_view kLVTimeFormatterComponentOrderBigEndian = "kLVTimeFormatterComponentOrderBigEndian";
inline constexpr std::string_view kLVTimeFormatterComponentOrderLittleEndian
    = "kLVTimeFormatterComponentOrderLittleEndian";

/// Arrays of the four components that follow. A time is divided among the optional ones, at first all, which are
/// shown unless they are 0. The required ones, at first the seconds, are always shown.
inline constexpr std::string_view kLVTimeFormatterRequiredComponents = "kLVTimeFormatterRequiredComponents";
inline constexpr std::string_view kLVTimeFormatterOptionalComponents = "kLVTimeFormatterOptionalComponents";
inline constexpr std::string_view kLVTimeFormatterComponentDays = "kLVTimeFormatterComponentDays";
inline constexpr std::string_view kLVTimeFormatterComponentHours = "kLVTimeFormatterComponentHours";
inline constexpr std::string_view kLVTimeFormatterComponentMinutes = "kLVTimeFormatterComponentMinutes";
inline constexpr std::string_view kLVTimeFormatterComponentSeconds = "kLVTimeFormatterComponentSeconds";

// These two divide a time among the components whose pointers aren't null, and give what is left over. All have
// the time's sign, or are 0. A time that isn't finite, or has no scale, gives zeros.

void LVGetComponentsFromFloatTime(std::int64_t* days, std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds,
    double* fraction, double time);
void LVGetComponentsFromRationalTime(std::int64_t value, std::uint32_t timeScale, std::int64_t* days,
    std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* remainder);

/// Writes times such as "1:02:03.5", rounding toward zero. One thread at a time may use it.
struct LVTimeFormatter;
using LVTimeFormatterRef = std::shared_ptr<LVTimeFormatter>;

[[nodiscard]] std::type_index LVTimeFormatterGetTypeID();
/// Null stands for the current locale.
[[nodiscard]] LVTimeFormatterRef LVTimeFormatterCreate(std::shared_ptr<ZKLocale> locale = nullptr);
[[nodiscard]] std::shared_ptr<ZKLocale> LVTimeFormatterGetLocale(const LVTimeFormatter& formatter);

/// Ignores a key, an order or a component that it doesn't know.
void LVTimeFormatterSetProperty(LVTimeFormatter& formatter, std::string_view key, const Value& value);
/// Nil for an unknown key.
[[nodiscard]] Value LVTimeFormatterCopyProperty(const LVTimeFormatter& formatter, std::string_view key);

[[nodiscard]] std::string LVTimeFormatterCreateStringFromFloatTime(const LVTimeFormatter& formatter, double seconds);
/// A time scale of 0 gives the text of a time that isn't finite.
[[nodiscard]] std::string LVTimeFormatterCreateStringFromRationalTime(
    const LVTimeFormatter& formatter, std::int64_t value, std::uint32_t timeScale);

// A formatter reads no text: these two answer false, and write nothing.

bool LVTimeFormatterGetFloatTimeFromString(const LVTimeFormatter& formatter, std::string_view text, double* seconds);
bool LVTimeFormatterGetRationalTimeFromString(
    const LVTimeFormatter& formatter, std::string_view text, std::int64_t* value, std::uint32_t* timeScale);

} // namespace lumavex
