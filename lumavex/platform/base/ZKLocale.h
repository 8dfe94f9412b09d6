#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// A language, and perhaps a region. Immutable.
class ZKLocale final : public ZKObject {
public:
    /// Takes "en_US", "en-US" or "eng", and keeps the usual form: "en_US", "en".
    explicit ZKLocale(std::string_view identifier);

    /// From the environment: LC_ALL, then LC_MESSAGES, then LANG.
    [[nodiscard]] static std::shared_ptr<ZKLocale> currentLocale();
    [[nodiscard]] static std::shared_ptr<ZKLocale> initWithCoder(ZKDecoder& coder);

    [[nodiscard]] const std::string& localeIdentifier() const { return _identifier; }
    /// The shortest ISO 639 code, such as "en".
    [[nodiscard]] std::string languageCode() const;
    /// The three-letter code that movie files store, such as "eng"; "und" when there is none.
    [[nodiscard]] std::string threeLetterLanguageCode() const;

    /// With this locale's digits and grouping, and no trailing zeros.
    [[nodiscard]] std::string stringFromNumber(double number, int mostFractionDigits) const;
    [[nodiscard]] std::string stringFromNumber(std::uint64_t number) const;

    [[nodiscard]] std::string description() const override { return _identifier; }
    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;
    void encodeWithCoder(ZKCoder& coder) const override;

private:
    std::string _identifier;
};

} // namespace lumavex
