#include <lumavex/platform/oxil/OxilCaptionCommand.h>
#include <lumavex/render/OxilCaptionLayer.h>

/// The input is a series of commands: a byte for each, and then its data.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    using namespace lumavex;
    constexpr std::size_t dataSize = sizeof(OxilCaptionCommandData);
    const auto layer = std::make_shared<OxilCaptionLayer>();
    layer->setBounds({0, 0, 64, 48});
    for (std::size_t offset = 0; offset + dataSize < size; offset += 1 + dataSize)
        layer->processCaptionCommand(bytes[offset], Data::copying(bytes + offset + 1, dataSize));
    layer->drawInContext(*DWContext::createBitmap(64, 48));
    return 0;
}
