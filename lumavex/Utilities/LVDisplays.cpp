/*
 * Asks the window server for its connection, and joins the masks of the accelerated active
 * displays with OR, which gives 0 when there are none.
 */
#include <lumavex/Utilities/LVDisplays.h>

#include <lumavex/platform/window/WindowServer.h>

namespace lumavex {

bool LumavexIsWindowServerAvailable() { return DWSMainConnectionID() != 0; }

std::uint32_t LVAcceleratedDisplayMask()
{
    std::uint32_t mask = 0;
    for (const DWDisplay& display : DWGetActiveDisplayList()) {
        if (DWDisplayUsesOpenGLAcceleration(display.id))
            mask |= DWDisplayIDToOpenGLDisplayMask(display.id);
    }
    return mask;
}

} // namespace lumavex
