#pragma once

#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/platform/base/ZKUndoManager.h>

namespace lumavex {

/// Registers the undoing of a change that is about to be made to an attribute of a movie or track,
/// if its undo attributes ask for that. Private to the movie model.
template <class Owner>
void registerAttributeUndo(Owner& owner, std::string_view key)
{
    auto manager = owner.restrictedToPlaybackAPI() ? nullptr : owner.undoManager();
    if (!manager || !owner.undoAttributes().contains(key))
        return;
    manager->registerUndoWithTarget(shared(&owner),
        [key = std::string(key), old = owner.attributeForKey(key)](Owner& target) { target.setAttribute(old, key); });
    manager->setActionName(LVLocalizedStringFromKey(key));
}

} // namespace lumavex
