/*
 * Independent helpers for settings, warnings, thread names, URLs and addresses; only the
 * obsolete-method warning keeps state, a set shared by all threads under a lock.
 */
#include <lumavex/Utilities/LVRuntime.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/base/ZKUserDefaults.h>

#include <algorithm>

#include <set>

namespace lumavex {
namespace {

bool isBoolean(const Value& setting)
{
    constexpr std::string_view words[] = {"yes", "no", "true", "false", "1", "0"};
    // Case doesn't matter for words: "YES" counts, while "maybe" doesn't, so the caller gets its
    // default.
    return setting.isNumber() || std::ranges::count(words, lowercased(setting.stringValue())) > 0;
}

} // namespace

bool LVDebugSettingGetKeyAsBOOL(std::string_view key, bool* value, bool defaultValue)
{
    Value setting = ZKUserDefaults::libraryDefaults().objectForKey(key);
    bool exists = isBoolean(setting);
    if (value)
        *value = exists ? setting.boolValue() : defaultValue;
    return exists;
}

void LVWarnOnceOfObsoleteMethod(std::string_view method, std::string_view className)
{
    static std::mutex mutex;
    // The set is never destroyed, so a call during process exit still finds it.
    static auto& warned = *new std::set<std::string>;
    std::string warning = formatString("*** WARNING: Method %@ in class %@ is obsolete ***", method, className);
    std::unique_lock lock(mutex);
    bool isNew = warned.insert(warning).second;
    // Logging happens after unlocking, so a slow log doesn't hold up other threads.
    lock.unlock();
    if (isNew)
        logLine(warning);
}

void LVSetThreadName(std::string_view name) { ZKThread::setCurrentName(std::string("Lumavex: ").append(name)); }

ZKURL LV_URLByRemovingFragment(const ZKURL& url)
{
    std::string_view text = url.absoluteString();
    // Without a '#', find gives npos and substr keeps the whole text. A result that doesn't parse
    // gives back the URL unchanged.
    return ZKURL::URLWithString(text.substr(0, text.find('#'))).value_or(url);
}

bool isIPAddress(std::string_view text)
{
    auto parts = split(text, '.');
    return parts.size() == 4 && std::ranges::all_of(parts, [](std::string_view part) {
        // The digit test comes first because "-1" would pass the limit of 255.
        return !part.empty() && part.find_first_not_of("0123456789") == part.npos && Value(part).integerValue() <= 255;
    });
}

} // namespace lumavex
