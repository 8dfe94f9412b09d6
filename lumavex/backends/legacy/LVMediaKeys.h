#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <optional>
#include <string>
#include <vector>

namespace lumavex {

/// The legacy engine's lists of media keys, by type. The lists are LumavexServer's, which is started
/// for each call and let go of after it. Any thread may use it; each call waits for its answer.
class LVMediaKeys final : public ZKObject {
public:
    /// One for the process, kept to its end.
    [[nodiscard]] static LVMediaKeys& mediaKeys();

    /// Whether the engine holds keys of the type; `defaultValue` when it has none or can't be asked.
    [[nodiscard]] static bool boolForType(std::string_view type, bool defaultValue);

    /// Nothing when there are none, or when the server can't be asked.
    [[nodiscard]] std::optional<std::vector<std::string>> mediaKeysForType(std::string_view type) const;
    void addMediaKey(std::string_view key, std::string_view type) const;
    void removeMediaKey(std::string_view key, std::string_view type) const;

    [[nodiscard]] std::string className() const override { return "LVMediaKeys"; }

private:
    LVMediaKeys() = default;
};

} // namespace lumavex
