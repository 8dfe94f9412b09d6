// Whatever an archive decodes to must be safe to describe, hash and archive again.

#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKUnarchiver.h>

using namespace lumavex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Value root = ZKUnarchiver::unarchiveObjectWithData({data, size});
    std::ignore = root.description();
    std::ignore = root.hash();
    std::ignore = ZKArchiver::archivedDataWithRootObject(root);
    return 0;
}
