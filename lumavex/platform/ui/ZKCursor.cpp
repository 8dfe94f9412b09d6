/*
 * Sets a cursor by handing its shape to every application window that has a server window at that
 * moment, passing over the others.
 */
#include <lumavex/platform/ui/ZKCursor.h>

#include <lumavex/platform/ui/ZKApplication.h>
#include <lumavex/platform/ui/ZKWindow.h>

namespace lumavex {
namespace {

constinit ZKCursor current;

} // namespace

void ZKCursor::set() const
{
    current = *this;
    for (const auto& window : ZKApp().windows()) {
        if (const auto& serverWindow = window->serverWindow())
            serverWindow->setCursor(shape);
    }
}

} // namespace lumavex
