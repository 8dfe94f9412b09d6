/*
 * Holds a domain's settings in a dictionary that is loaded at construction and from then on
 * changes only in memory. Lookups and overrides take the same mutex, each just for one access. The
 * language list goes through that lookup first and falls back to the environment and the current
 * locale.
 */
#include <lumavex/platform/base/ZKUserDefaults.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/PropertyList.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/ZKLocale.h>

#include <cerrno>
#include <cstdlib>

namespace lumavex {

ZKUserDefaults::ZKUserDefaults(std::string_view domain)
    : _values(dictionaryWithContentsOfFile(formatString("%@/%@.plist", userSettingsDirectory(), domain)))
{
}

ZKUserDefaults& ZKUserDefaults::standardUserDefaults()
{
    // Never deleted, so the reference stays valid even while other statics are being destroyed at
    // exit.
    static auto& defaults = *new ZKUserDefaults(program_invocation_short_name);
    return defaults;
}

ZKUserDefaults& ZKUserDefaults::libraryDefaults()
{
    static auto& defaults = *new ZKUserDefaults("org.lumavex.Lumavex");
    return defaults;
}

Value ZKUserDefaults::objectForKey(std::string_view key) const
{
    std::scoped_lock lock(_mutex);
    return _values[key];
}

Subscription ZKUserDefaults::overriding(std::string_view key, Value value)
{
    // The swap happens while the lambda's captures are initialized, so the override holds at once.
    // Overrides of one key must end in reverse order, since each puts back what it found. This
    // object has to outlive the subscription.
    return Subscription([this, key = std::string(key), old = exchange(key, std::move(value))] { exchange(key, old); });
}

Value ZKUserDefaults::exchange(std::string_view key, Value value)
{
    std::scoped_lock lock(_mutex);
    // Both steps share one lock, so no other thread finds the key missing in between.
    Value old = _values.remove(key);
    _values.set(key, std::move(value));
    return old;
}

std::vector<std::string> ZKUserDefaults::preferredLanguages() const
{
    if (auto set = objectForKey(ZKLanguagesKey).as<std::vector<std::string>>())
        return *set;
    std::vector<std::string> languages;
    const char* listed = std::getenv("LANGUAGE");
    // An unset LANGUAGE counts as empty text, and empty entries, as in "de::fr", are skipped.
    for (auto language : split(listed ? listed : "", ':')) {
        if (!language.empty())
            languages.push_back(ZKLocale(language).languageCode());
    }
    // Added without a check for duplicates, so the fallback list has at least one entry.
    languages.push_back(ZKLocale::currentLocale()->languageCode());
    return languages;
}

} // namespace lumavex
