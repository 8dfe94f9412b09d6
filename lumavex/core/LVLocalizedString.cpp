#include <lumavex/core/LVLocalizedString.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/base/ZKLocale.h>
#include <lumavex/platform/base/ZKUserDefaults.h>

namespace lumavex {

std::string LVLocalizedStringFromTable(std::string_view key, std::string_view table)
{
    std::string text = ZKBundle::mainBundle().localizedStringForKey(key, table);
    return text != key ? text : ZKBundle::libraryBundle().localizedStringForKey(key, table);
}

std::string LVLocalizedStringFromKey(std::string_view key) { return LVLocalizedStringFromTable(key, "Localizable"); }

std::optional<std::string> LVLocalizedStringFromErrorCode(std::int64_t code)
{
    std::string key = formatString("lumavexErrorString%u", code < 0 ? -std::uint64_t(code) : std::uint64_t(code));
    std::string text = LVLocalizedStringFromKey(key);
    return code != 0 && text != key ? std::optional(text) : std::nullopt;
}

std::string localizedDataSizeString(std::uint64_t byteCount, bool isExact)
{
    constexpr std::string_view unitKeys[] = {"lumavexDataSizeInBytes", "lumavexDataSizeInKilobytes",
        "lumavexDataSizeInMegabytes", "lumavexDataSizeInGigabytes", "lumavexDataSizeInTerabytes",
        "lumavexDataSizeInPetabytes", "lumavexDataSizeInExabytes"};
    auto amount = float(byteCount);
    std::size_t unit = 0;
    for (; amount >= 1024 && unit + 1 < std::size(unitKeys); ++unit)
        amount /= 1024;

    auto locale = ZKLocale::currentLocale();
    std::string exact = formatString(LVLocalizedStringFromKey(unitKeys[0]), locale->stringFromNumber(byteCount));
    if (unit == 0)
        return exact;
    std::string rounded = formatString(LVLocalizedStringFromKey(unitKeys[unit]), locale->stringFromNumber(amount, 2));
    return isExact ? formatString(LVLocalizedStringFromKey("lumavexInexactAndExactDataSize"), rounded, exact) : rounded;
}

std::optional<std::string> LVCurrentLanguageString()
{
    auto languages = ZKUserDefaults::standardUserDefaults().preferredLanguages();
    return languages.empty() ? std::nullopt : std::optional(languages.front());
}

} // namespace lumavex
