#pragma once

#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

class ZKResponder;

/// The action of a cell or a menu item, and the object that it is meant for.
struct TargetAction {
    std::string action;
    std::weak_ptr<ZKObject> target;
    /// It tells a target that is gone, which gets nothing, from none, which means the responder chain.
    bool hasTarget = false;

    void setTarget(const std::shared_ptr<ZKObject>& object)
    {
        target = object;
        hasTarget = object != nullptr;
    }
    /// The object that would get the action now, searching from `start` if that is given. Null for none.
    [[nodiscard]] std::shared_ptr<ZKObject> receiver(ZKResponder* start) const;

    /// The target is archived only if something else archives it.
    void encode(ZKCoder& coder) const;
    void decode(ZKDecoder& coder);
};

} // namespace lumavex
