#pragma once

#include <lumavex/protocol/WireTypes.h>

namespace lumavex {

// The attributes of an object in the server, all at once or by key. A failed call reads as nothing.

[[nodiscard]] std::optional<Dictionary> attributesFromProxy(const MachRight& server, wire::Proxy proxy);
Errstat setAttributesOnProxy(const MachRight& server, wire::Proxy proxy, const Dictionary& attributes);
[[nodiscard]] Value attributeForKeyFromProxy(const MachRight& server, wire::Proxy proxy, std::string_view key);
Errstat setAttributeForKeyOnProxy(const MachRight& server, wire::Proxy proxy, const Value& value, std::string_view key);

} // namespace lumavex
