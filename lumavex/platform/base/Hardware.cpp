#include <lumavex/platform/base/Hardware.h>

#include <lumavex/platform/base/Text.h>

#include <fstream>

namespace lumavex {

std::string hardwareModel()
{
    // Boards without DMI tables name themselves in their device tree.
    for (const char* path : {"/sys/class/dmi/id/product_name", "/sys/firmware/devicetree/base/model"}) {
        std::ifstream file(path);
        if (std::string model; std::getline(file, model, '\0'))
            return std::string(trimmed(model));
    }
    return {};
}

} // namespace lumavex
