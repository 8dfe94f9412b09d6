#pragma once

#include <lumavex/platform/base/ZKURL.h>

namespace lumavex {

/// Reads a boolean of the library's own settings into `value`, or else `defaultValue`, and answers
/// whether the setting was there.
bool LVDebugSettingGetKeyAsBOOL(std::string_view key, bool* value, bool defaultValue);

/// For a setting that is off unless it is given.
[[nodiscard]] inline bool LVDebugSettingIsOn(std::string_view key)
{
    bool isOn = false;
    LVDebugSettingGetKeyAsBOOL(key, &isOn, false);
    return isOn;
}

/// Logs that the method is obsolete, the first time that it is told of that method.
void LVWarnOnceOfObsoleteMethod(std::string_view method, std::string_view className);

/// Names the calling thread "Lumavex: <name>".
void LVSetThreadName(std::string_view name);

/// Whether the process runs under an emulator of another processor.
[[nodiscard]] constexpr bool LVIsRunningTranslated() { return false; }
/// Whether frames may be kept in memory that other processes can map.
[[nodiscard]] constexpr bool LumavexCanUseGlazen() { return true; }

[[nodiscard]] ZKURL LV_URLByRemovingFragment(const ZKURL& url);
/// Whether the text is four decimal numbers of at most 255, joined by dots.
[[nodiscard]] bool isIPAddress(std::string_view text);

} // namespace lumavex
