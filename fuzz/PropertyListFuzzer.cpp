// Whatever reads as a property list must come back unchanged from the binary format.

#include <lumavex/platform/base/PropertyList.h>

using namespace lumavex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto list = propertyListFromData({data, size});
    if (list && propertyListFromData(dataFromPropertyList(*list, PropertyListFormat::Binary).bytes()).value() != *list)
        std::abort();
    return 0;
}
