/*
 * Splits a sample of timed metadata into dictionaries, finding for each box in the sample the
 * entry of the format's key table that has the same box type.
 */
#include <lumavex/platform/oxil/OxilTimedMetadata.h>

#include <lumavex/platform/container/Box.h>
#include <lumavex/platform/container/StoredText.h>

namespace lumavex {

Array OxilTimedMetadataValues(const TLFormatDescription& format, const Data& sample)
{
    if (format.mediaSubType != fourCC("mebx"))
        return sample.empty() ? Array() : Array {Dictionary {{kOxilTimedMetadataKey_Data, sample}}};

    // Each value is a box whose type is the number of its key in the format's table.
    std::vector<Box> keys = Box::find(format.configuration.bytes(), "keys").children();
    Array values;
    for (const Box& value : Box::sequence(sample.bytes())) {
        auto key = std::ranges::find(keys, value.type(), &Box::type);
        // A value whose number isn't in the table is left out, and the rest still come through.
        if (key == keys.end())
            continue;
        // The reader moves on as it reads: the first four bytes are the namespace, and what
        // remains is the key.
        ByteReader declaration((*key)["keyd"].contents());
        std::string keySpace = printableFourCC(declaration.u32());
        values.emplace_back(Dictionary {{kOxilTimedMetadataKey_Data, Data::copying(value.contents())},
            {kOxilTimedMetadataKey_Key, textFromStoredBytes(asText(declaration.rest()))},
            {kOxilTimedMetadataKey_Namespace, keySpace}});
    }
    return values;
}

} // namespace lumavex
