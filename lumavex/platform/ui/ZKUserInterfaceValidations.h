#pragma once

#include <string>

namespace lumavex {

class ZKMenuItem;

/// A menu item or a control, as its target sees it when asked whether it should be enabled.
class ZKValidatedUserInterfaceItem {
public:
    virtual ~ZKValidatedUserInterfaceItem() = default;

    [[nodiscard]] virtual std::string action() const = 0;
    [[nodiscard]] virtual int tag() const = 0;
};

/// For a target whose actions aren't always possible.
class ZKUserInterfaceValidations {
public:
    virtual ~ZKUserInterfaceValidations() = default;

    [[nodiscard]] virtual bool validateUserInterfaceItem(const ZKValidatedUserInterfaceItem& item) = 0;
    /// The place to bring an item's state up to date as well. By default it asks the function above.
    [[nodiscard]] virtual bool validateMenuItem(ZKMenuItem& item);
};

} // namespace lumavex
