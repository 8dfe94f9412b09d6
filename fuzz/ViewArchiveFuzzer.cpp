// Views, controls, cells and menus come back from archives, and are then laid out and drawn.

#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/ui/ZKView.h>

using namespace lumavex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Drawn text fills the font caches, which would otherwise remain at exit and look like leaks.
    releaseFontCachesAtExit();
    const Value root = ZKUnarchiver::unarchiveObjectWithData({data, size}, {ArchivedClass::of<ZKView>("ZKView")});
    if (const auto view = root.object<ZKView>()) {
        view->setFrameSize({64, 64});
        std::ignore = view->hitTest({20, 20});
        std::ignore = view->imageOfRect({0, 0, 64, 64});
    }
    return 0;
}
