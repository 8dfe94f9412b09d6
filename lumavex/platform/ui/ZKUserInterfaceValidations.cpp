/*
 * Validates a menu item as a `ZKValidatedUserInterfaceItem`, a conversion that needs the full type
 * of `ZKMenuItem`.
 */
#include <lumavex/platform/ui/ZKUserInterfaceValidations.h>

#include <lumavex/platform/ui/ZKMenuItem.h>

namespace lumavex {

bool ZKUserInterfaceValidations::validateMenuItem(ZKMenuItem& item) { return validateUserInterfaceItem(item); }

} // namespace lumavex
