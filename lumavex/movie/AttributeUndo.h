#pragma once

#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/ZKUndoManager.h>

namespace lumavex {

/// Registers the undoing of a change that is about to be made to an attribute of a movie or track,
/// if its undo attributes ask for that. Track objects come and go, so the action belongs to the
/// movie, in which `findOwner` finds the owner again. Private to the movie model.
template <class Owner, class FindOwner>
void registerAttributeUndo(
    Owner& owner, std::string_view key, const std::shared_ptr<LVMovie>& movie, FindOwner findOwner)
{
    auto manager = owner.restrictedToPlaybackAPI() ? nullptr : owner.undoManager();
    if (!manager || !owner.undoAttributes().contains(key))
        return;
    manager->registerUndoWithTarget(
        movie, [findOwner, key = std::string(key), old = owner.attributeForKey(key)](LVMovie& target) {
            if (auto found = findOwner(target))
                found->setAttribute(old, key);
        });
    manager->setActionName(LVLocalizedStringFromKey(key));
}

} // namespace lumavex
