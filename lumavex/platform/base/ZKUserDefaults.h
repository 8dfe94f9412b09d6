#pragma once

#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/base/Value.h>

#include <mutex>

namespace lumavex {

/// An array of language identifiers, the most wanted first.
inline constexpr std::string_view ZKLanguagesKey = "ZKLanguages";

/// The settings of one domain: the property list `$XDG_CONFIG_HOME/lumavex/<domain>.plist`, which
/// is read once. Any thread may use them.
class ZKUserDefaults {
public:
    explicit ZKUserDefaults(std::string_view domain);

    /// The application's, in the domain of its program's name.
    [[nodiscard]] static ZKUserDefaults& standardUserDefaults();
    /// Ours, in the domain "org.lumavex.Lumavex".
    [[nodiscard]] static ZKUserDefaults& libraryDefaults();

    [[nodiscard]] Value objectForKey(std::string_view key) const;
    /// Sets a value for this process only, until the subscription ends.
    Subscription overriding(std::string_view key, Value value);
    /// The setting `ZKLanguagesKey`, or else the languages of LANGUAGE and of the current locale.
    [[nodiscard]] std::vector<std::string> preferredLanguages() const;

private:
    Value exchange(std::string_view key, Value value);

    mutable std::mutex _mutex;
    Dictionary _values;
};

} // namespace lumavex
