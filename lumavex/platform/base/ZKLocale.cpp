#include <lumavex/platform/base/ZKLocale.h>

#include <lumavex/platform/base/UnicodeString.h>
#include <lumavex/platform/base/ZKCoder.h>

#include <cstdlib>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>

namespace lumavex {

ZKLocale::ZKLocale(std::string_view identifier)
    : _identifier(icu::Locale::createCanonical(std::string(identifier.substr(0, ULOC_FULLNAME_CAPACITY / 2)).c_str())
              .getBaseName())
{
}

std::shared_ptr<ZKLocale> ZKLocale::currentLocale()
{
    std::string_view name;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(variable); value && name.empty())
            name = value;
    }
    name = name.substr(0, name.find_first_of(".@"));
    return std::make_shared<ZKLocale>(name.empty() || name == "C" || name == "POSIX" ? "en_US" : name);
}

std::shared_ptr<ZKLocale> ZKLocale::initWithCoder(ZKDecoder& coder)
{
    auto identifier = coder.decode("identifier").as<std::string>();
    return identifier ? std::make_shared<ZKLocale>(*identifier) : nullptr;
}

void ZKLocale::encodeWithCoder(ZKCoder& coder) const { coder.encode(_identifier, "identifier"); }

std::string ZKLocale::languageCode() const { return icu::Locale(_identifier.c_str()).getLanguage(); }

std::string ZKLocale::threeLetterLanguageCode() const
{
    std::string code = icu::Locale(_identifier.c_str()).getISO3Language();
    return code.size() == 3 ? code : "und";
}

std::string ZKLocale::stringFromNumber(double number, int mostFractionDigits) const
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = icu::number::NumberFormatter::withLocale(_identifier.c_str())
                         .precision(icu::number::Precision::maxFraction(mostFractionDigits));
    return utf8(formatter.formatDouble(number, status).toString(status));
}

std::string ZKLocale::stringFromNumber(std::uint64_t number) const
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = icu::number::NumberFormatter::withLocale(_identifier.c_str());
    return utf8(formatter.formatDecimal(std::to_string(number), status).toString(status));
}

bool ZKLocale::isEqual(const ZKObject& other) const
{
    const auto* locale = dynamic_cast<const ZKLocale*>(&other);
    return locale && locale->_identifier == _identifier;
}

std::size_t ZKLocale::hash() const { return std::hash<std::string> {}(_identifier); }

} // namespace lumavex
