#include <lumavex/backends/legacy/LVMediaKeys.h>

#include <lumavex/backends/legacy/ServerCalls.h>

namespace lumavex {
namespace {

Subscription serverUse() { return LumavexServerController::sharedServerController().startUsingServer(); }

} // namespace

LVMediaKeys& LVMediaKeys::mediaKeys()
{
    static LVMediaKeys* const shared = new LVMediaKeys();
    return *shared;
}

bool LVMediaKeys::boolForType(std::string_view type, bool defaultValue)
{
    auto use = serverUse();
    auto [status, answer] = callServerForStatus(routine::boolForType, std::string(type), defaultValue);
    return status == noErr ? answer : defaultValue;
}

std::optional<std::vector<std::string>> LVMediaKeys::mediaKeysForType(std::string_view type) const
{
    auto use = serverUse();
    auto keys = callServer(routine::mediaKeysForType, std::string(type));
    if (!keys || keys->empty())
        return std::nullopt;
    return Value(*keys).to<std::vector<std::string>>();
}

void LVMediaKeys::addMediaKey(std::string_view key, std::string_view type) const
{
    auto use = serverUse();
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    std::ignore = callServer(routine::addMediaKeyForType, std::string(key), std::string(type));
}

void LVMediaKeys::removeMediaKey(std::string_view key, std::string_view type) const
{
    auto use = serverUse();
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    std::ignore = callServer(routine::removeMediaKeyForType, std::string(key), std::string(type));
}

} // namespace lumavex
