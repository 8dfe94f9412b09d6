/*
 * Keeps weak references in the order added, and invalidates from a copy of the list so that the
 * lock isn't held while members run.
 */
#include <lumavex/Utilities/LVInvalidationSet.h>

#include <algorithm>

namespace lumavex {

void LVInvalidationSet::add(Member member)
{
    std::scoped_lock lock(_mutex);
    // Done before the search, since a new object may reuse a dead member's address and would pass
    // for a duplicate.
    std::erase_if(_members, [](const Member& old) { return old.object.expired(); });
    if (std::ranges::find(_members, member.address, &Member::address) == _members.end())
        _members.push_back(std::move(member));
}

void LVInvalidationSet::removeObject(const ZKObject* object)
{
    std::scoped_lock lock(_mutex);
    std::erase_if(_members, [object](const Member& member) { return member.address == object; });
}

void LVInvalidationSet::invalidate()
{
    std::unique_lock lock(_mutex);
    std::vector<Member> members = _members;
    lock.unlock();
    for (const Member& member : members) {
        if (auto object = member.object.lock())
            member.invalidate(*object);
    }
}

} // namespace lumavex
