/*
 * Turns the bytes of a command back into its fields, copying them whole when the length matches.
 */
#include <lumavex/platform/oxil/OxilCaptionCommand.h>

#include <cstring>

namespace lumavex {

OxilCaptionCommandData OxilCaptionCommandData::fromBytes(Bytes bytes)
{
    OxilCaptionCommandData data;
    if (bytes.size() == sizeof data)
        std::memcpy(&data, bytes.data(), sizeof data);
    return data;
}

} // namespace lumavex
