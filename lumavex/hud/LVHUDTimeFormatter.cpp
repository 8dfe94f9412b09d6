#include <lumavex/hud/LVHUDTimeFormatter.h>

#include <lumavex/hud/TimeComponents.h>

#include <cmath>

namespace lumavex {
namespace {

constexpr int classVersion = 1;
constexpr std::string_view localeKey = "LVHUDTimeFormatterLocaleKey";
constexpr std::string_view minimumKey = "LVHUDTimeFormatterMinimumKey";
constexpr std::string_view maximumKey = "LVHUDTimeFormatterMaximumKey";

/// How a setting is stored. Nil, a negative count, and a code or mask of 0 mean that it isn't set.
enum class Form { Text, Count, Flag, Order, Mask };
// A flag needs three states, so 0 stays free for "not set", and an explicit no (2) differs from
// it. Both fit in the two bits that codeBits keeps.
constexpr int codeBits = 3, noCode = 2, yesCode = 3;

struct Setting {
    std::string_view property;
    std::string_view archiveKey;
    Form form;
};

// Archiving and liveFormatter() both walk this table, so a property without a row could be stored
// but would reach neither an archive nor the formatter. The archive keys are part of the saved
// format: renaming one loses that setting from existing archives. The form must match what the
// property's setter stores.
constexpr Setting settings[] = {
    {kLVTimeFormatterShowsSignInAllComponents, "LVHUDTimeFormatterShowsSignInAllComponentsKey", Form::Flag},
    {kLVTimeFormatterComponentSeparator, "LVHUDTimeFormatterComponentsSeparatorKey", Form::Text},
    {kLVTimeFormatterComponentOrder, "LVHUDTimeFormatterComponentOrderKey", Form::Order},
    {kLVTimeFormatterUsesDigitGroupingSeparator, "LVHUDTimeFormatterUsesDigitGroupingSeparatorKey", Form::Flag},
    {kLVTimeFormatterDigitGroupingSeparator, "LVHUDTimeFormatterDigitGroupingSeparatorKey", Form::Text},
    {kLVTimeFormatterRequiredComponents, "LVHUDTimeFormatterRequiredComponentsKey", Form::Mask},
    {kLVTimeFormatterOptionalComponents, "LVHUDTimeFormatterOptionalComponentsKey", Form::Mask},
    {kLVTimeFormatterMinimumIntegerDigits, "LVHUDTimeFormatterMinimumIntegerDigitsKey", Form::Count},
    {kLVTimeFormatterMaximumIntegerDigits, "LVHUDTimeFormatterMaximumIntegerDigitsKey", Form::Count},
    {kLVTimeFormatterMinimumFractionDigits, "LVHUDTimeFormatterMinimumFractionDigitsKey", Form::Count},
    {kLVTimeFormatterMaximumFractionDigits, "LVHUDTimeFormatterMaximumFractionDigitsKey", Form::Count},
    {kLVTimeFormatterDecimalSeparator, "LVHUDTimeFormatterDecimalSeparatorKey", Form::Text},
    {kLVTimeFormatterNonfiniteSymbol, "LVHUDTimeFormatterNonfiniteSymbolKey", Form::Text},
    {kLVTimeFormatterPositivePrefix, "LVHUDTimeFormatterPositivePrefixKey", Form::Text},
    {kLVTimeFormatterPositiveSuffix, "LVHUDTimeFormatterPositiveSuffixKey", Form::Text},
    {kLVTimeFormatterNegativePrefix, "LVHUDTimeFormatterNegativePrefixKey", Form::Text},
    {kLVTimeFormatterNegativeSuffix, "LVHUDTimeFormatterNegativeSuffixKey", Form::Text},
};

// Normalizes a stored setting, so that the encoder and propertyForm() work from the same values.
// Text that isn't a string becomes nil, a missing count becomes -1, and surplus bits of codes and
// masks are cut off: a code of 6 is kept as 2.
Value archivedForm(const Value& stored, Form form)
{
    switch (form) {
    case Form::Text:
        return stored.as<std::string>();
    case Form::Count:
        return stored.isNil() ? -1 : stored.integerValue();
    case Form::Mask:
        return stored.intValue() & allTimeComponents;
    default:
        return stored.intValue() & codeBits;
    }
}

/// What the live formatter is given; nil leaves its default.
Value propertyForm(const Value& stored, Form form)
{
    Value setting = archivedForm(stored, form);
    const std::int64_t number = setting.integerValue();
    switch (form) {
    case Form::Text:
        return setting;
    case Form::Count:
        return number < 0 ? Value() : setting;
    // 0 gives nil, 2 gives false, and the remaining codes 1 and 3 both give true.
    case Form::Flag:
        return number ? Value(number != noCode) : Value();
    case Form::Order:
        if (number == LVHUDTimeFormatterBigEndianOrder)
            return kLVTimeFormatterComponentOrderBigEndian;
        // A code of 3 survives the masking but names no order, so it ends up as nil like 0 does.
        return number == LVHUDTimeFormatterLittleEndianOrder ? kLVTimeFormatterComponentOrderLittleEndian : Value();
    case Form::Mask:
        return number ? Value(CreateSetFromComponentMask(unsigned(number))) : Value();
    }
    return {};
}

// Pairs the names that callers use with those of the live formatter; components() and
// storeComponents() translate through it in opposite directions.
constexpr std::pair<std::string_view, std::string_view> componentNames[] = {
    {LVHUDTimeFormatterComponentDays, kLVTimeFormatterComponentDays},
    {LVHUDTimeFormatterComponentHours, kLVTimeFormatterComponentHours},
    {LVHUDTimeFormatterComponentMinutes, kLVTimeFormatterComponentMinutes},
    {LVHUDTimeFormatterComponentSeconds, kLVTimeFormatterComponentSeconds},
};

// Lets through only numbers and records, the kinds that a time can have; anything else, such as a
// string, becomes nil and thus no bound.
Value boundFrom(const Value& value)
{
    return value.isNumber() || value.kind() == Value::Kind::Record ? value : Value();
}

} // namespace

std::shared_ptr<LVHUDTimeFormatter> LVHUDTimeFormatter::initWithCoder(ZKDecoder& coder)
{
    auto formatter = std::make_shared<LVHUDTimeFormatter>();
    formatter->setLocale(coder.decode(localeKey).object<ZKLocale>());
    // Going through the setters filters what the archive holds, so a bound of an unsuitable kind
    // is dropped here too.
    formatter->setMinimum(coder.decode(minimumKey));
    formatter->setMaximum(coder.decode(maximumKey));
    for (const Setting& setting : settings) {
        const Value stored = coder.decode(setting.archiveKey);
        // Text is stored as it was decoded, since archivedForm() checks its kind later; the other
        // forms are reduced to integers.
        formatter->store(setting.property, setting.form == Form::Text ? stored : Value(stored.integerValue()));
    }
    return formatter;
}

void LVHUDTimeFormatter::encodeWithCoder(ZKCoder& coder) const
{
    coder.setVersionForClassName(className(), classVersion);
    coder.encode(_locale, localeKey);
    coder.encode(_minimum, minimumKey);
    coder.encode(_maximum, maximumKey);
    // Settings that aren't set are written as well, in their "not set" form, for example -1 for a
    // count.
    for (const Setting& setting : settings)
        coder.encode(archivedForm(_settings[setting.property], setting.form), setting.archiveKey);
}

// The live formatter isn't carried over; the copy builds its own when it first needs one.
std::shared_ptr<LVHUDTimeFormatter> LVHUDTimeFormatter::copy() const
{
    auto copy = std::make_shared<LVHUDTimeFormatter>();
    copy->_locale = _locale;
    copy->_minimum = _minimum;
    copy->_maximum = _maximum;
    copy->_settings = _settings;
    return copy;
}

std::string LVHUDTimeFormatter::stringForObjectValue(const Value& value) const
{
    // The kinds are tried in turn, so that exact times keep their fraction and only plain numbers
    // take the floating-point path.
    if (const auto time = value.as<TLTime>())
        return stringFromTLTime(*time);
    if (const auto time = value.as<LVTime>())
        return stringFromLVTime(*time);
    return stringFromTimeInterval(value.as<double>().value_or(NAN));
}

ZKAttributedStringRef LVHUDTimeFormatter::attributedStringForObjectValue(
    const Value& value, Dictionary attributes) const
{
    return std::make_shared<ZKAttributedString>(stringForObjectValue(value), std::move(attributes));
}

std::string LVHUDTimeFormatter::stringFromTLTime(TLTime time) const
{
    // Only a numeric time is clamped. A bound that isn't a TLTime has no effect: the time itself
    // stands in for the minimum and positive infinity for the maximum. The maximum is applied
    // last, so it wins if the bounds cross.
    if (time.isNumeric())
        time = std::min(std::max(time, _minimum.as<TLTime>().value_or(time)),
            _maximum.as<TLTime>().value_or(kTLTimePositiveInfinity));
    // Checked again after clamping, because a bound may itself be non-numeric. A scale of 0 marks
    // such a time.
    return LVTimeFormatterCreateStringFromRationalTime(
        liveFormatter(), time.value, time.isNumeric() ? std::uint32_t(time.timescale) : 0);
}

std::string LVHUDTimeFormatter::stringFromLVTime(LVTime time) const
{
    if (!LVTimeIsIndefinite(time)) {
        // A time equal to a bound is replaced too, and so takes on the bound's value and scale.
        if (!_minimum.isNil() && LVTimeCompare(LVTimeValue(_minimum), time) >= 0)
            time = LVTimeValue(_minimum);
        if (!_maximum.isNil() && LVTimeCompare(LVTimeValue(_maximum), time) <= 0)
            time = LVTimeValue(_maximum);
    }
    // This follows the clamping so that an indefinite bound is caught as well.
    if (LVTimeIsIndefinite(time))
        time.timeScale = 0;
    // The rational call takes a 32-bit unsigned scale. A scale outside that range is divided out
    // instead of truncated: 10000000000 at a scale of 5000000000 is passed on as 2.0 seconds.
    if (!std::in_range<std::uint32_t>(time.timeScale))
        return LVTimeFormatterCreateStringFromFloatTime(
            liveFormatter(), double(time.timeValue) / double(time.timeScale));
    return LVTimeFormatterCreateStringFromRationalTime(liveFormatter(), time.timeValue, std::uint32_t(time.timeScale));
}

std::string LVHUDTimeFormatter::stringFromTimeInterval(double seconds) const
{
    // fmax and fmin ignore a NaN operand, so with bounds 0 and 10, 12 becomes 10 and NaN becomes
    // 0. With a maximum alone, NaN becomes the maximum.
    if (!_minimum.isNil())
        seconds = std::fmax(seconds, _minimum.doubleValue());
    if (!_maximum.isNil())
        seconds = std::fmin(seconds, _maximum.doubleValue());
    return LVTimeFormatterCreateStringFromFloatTime(liveFormatter(), seconds);
}

// NaN is the sign of failure here. The output is then left untouched, and it may be null if the
// caller only wants to know whether the text can be read. The error description is never filled
// in.
bool LVHUDTimeFormatter::getObjectValue(Value* value, std::string_view text, std::string*) const
{
    const double seconds = timeIntervalFromString(text);
    if (value && !std::isnan(seconds))
        *value = seconds;
    return !std::isnan(seconds);
}

TLTime LVHUDTimeFormatter::TLTimeFromString(std::string_view text) const
{
    const LVTime time = LVTimeFromString(text);
    return LVTimeIsIndefinite(time) ? kTLTimeIndefinite : LVTimeToOxilTime(time);
}

LVTime LVHUDTimeFormatter::LVTimeFromString(std::string_view text) const
{
    std::int64_t value = 0;
    std::uint32_t scale = 0;
    return LVTimeFormatterGetRationalTimeFromString(liveFormatter(), text, &value, &scale) ? LVMakeTime(value, scale)
                                                                                           : LVIndefiniteTime;
}

double LVHUDTimeFormatter::timeIntervalFromString(std::string_view text) const
{
    double seconds = 0;
    return LVTimeFormatterGetFloatTimeFromString(liveFormatter(), text, &seconds) ? seconds : NAN;
}

void LVHUDTimeFormatter::setLocale(std::shared_ptr<ZKLocale> locale)
{
    _locale = std::move(locale);
    // The locale is fixed when the live formatter is created, so a new one is needed.
    _liveFormatter = nullptr;
}

// The live formatter can stay, since it knows nothing of the bounds.
void LVHUDTimeFormatter::setMinimum(const Value& minimum) { _minimum = boundFrom(minimum); }
void LVHUDTimeFormatter::setMaximum(const Value& maximum) { _maximum = boundFrom(maximum); }

std::uint64_t LVHUDTimeFormatter::componentOrder() const
{
    return property(kLVTimeFormatterComponentOrder).stringValue() == kLVTimeFormatterComponentOrderLittleEndian
        ? LVHUDTimeFormatterLittleEndianOrder
        : LVHUDTimeFormatterBigEndianOrder;
}

void LVHUDTimeFormatter::setComponentOrder(std::uint64_t order)
{
    // Only the low two bits count: 5 is stored as 1, big-endian, and 4 as 0, the default.
    store(kLVTimeFormatterComponentOrder, order & codeBits);
}

// The reference holds only until the next store() or setLocale(), which release the formatter.
// Settings whose form is nil are skipped, which leaves the formatter's defaults in force.
const LVTimeFormatter& LVHUDTimeFormatter::liveFormatter() const
{
    if (!_liveFormatter) {
        _liveFormatter = LVTimeFormatterCreate(_locale);
        for (const Setting& setting : settings) {
            if (const Value value = propertyForm(_settings[setting.property], setting.form); !value.isNil())
                LVTimeFormatterSetProperty(*_liveFormatter, setting.property, value);
        }
    }
    return *_liveFormatter;
}

Value LVHUDTimeFormatter::property(std::string_view key) const
{
    return LVTimeFormatterCopyProperty(liveFormatter(), key);
}

// The names returned are views of constants, so they outlive this object. Names of the formatter
// that have no counterpart in the table are left out.
LVHUDTimeFormatter::Components LVHUDTimeFormatter::components(std::string_view key) const
{
    const Value theirs = property(key);
    Components names;
    for (const auto& [ourName, theirName] : componentNames) {
        if (std::ranges::count(theirs.arrayValue(), Value(theirName)))
            names.insert(ourName);
    }
    return names;
}

// Every change of a setting has to come through here; writing to the dictionary directly would
// leave a live formatter with the old setting in use.
void LVHUDTimeFormatter::store(std::string_view key, Value setting)
{
    _settings.set(key, std::move(setting));
    _liveFormatter = nullptr;
}

void LVHUDTimeFormatter::storeFlag(std::string_view key, bool flag) { store(key, flag ? yesCode : noCode); }

// Names outside the table are silently ignored.
void LVHUDTimeFormatter::storeComponents(std::string_view key, const Components& names)
{
    Array theirs;
    for (const auto& [ourName, theirName] : componentNames) {
        if (names.contains(ourName))
            theirs.emplace_back(theirName);
    }
    store(key, MakeComponentMaskFromSet(theirs));
}

} // namespace lumavex
