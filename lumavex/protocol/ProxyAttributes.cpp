/*
 * Reads and writes a server object's attributes, with one routine call for each function. Whole
 * dictionaries are converted by their wire type on the way, so they are passed as they are; a
 * single value is converted here, by key, with archivableAttribute going out and lumavexAttribute
 * coming back.
 */
#include <lumavex/protocol/ProxyAttributes.h>

#include <lumavex/protocol/ArchivableAttributes.h>
#include <lumavex/protocol/Routines.h>

namespace lumavex {

std::optional<Dictionary> attributesFromProxy(const MachRight& server, wire::Proxy proxy)
{
    return routine::objectAttributes(server, proxy).value;
}

Errstat setAttributesOnProxy(const MachRight& server, wire::Proxy proxy, const Dictionary& attributes)
{
    return routine::setObjectAttributes(server, proxy, attributes).status;
}

Value attributeForKeyFromProxy(const MachRight& server, wire::Proxy proxy, std::string_view key)
{
    return lumavexAttribute(routine::attributeForKey(server, proxy, std::string(key)).value, key);
}

Errstat setAttributeForKeyOnProxy(const MachRight& server, wire::Proxy proxy, const Value& value, std::string_view key)
{
    return routine::setAttributeForKey(server, proxy, archivableAttribute(value, key), std::string(key)).status;
}

} // namespace lumavex
