#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <mutex>

namespace lumavex {

/// The objects that hang off an owner, such as a movie's tracks, and that are invalidated with it.
/// It keeps none of them alive. Any thread may use it.
class LVInvalidationSet {
public:
    /// Takes any object with a member `invalidate()`. Adding it again changes nothing.
    template <class T>
    void addObject(const std::shared_ptr<T>& object)
    {
        if (object)
            add({object.get(), object, [](ZKObject& member) { static_cast<T&>(member).invalidate(); }});
    }
    /// A member's destructor may call it.
    void removeObject(const ZKObject* object);
    /// Invalidates each object that is a member now, once, whatever they do to the set meanwhile.
    void invalidate();

private:
    struct Member {
        const ZKObject* address;
        std::weak_ptr<ZKObject> object;
        void (*invalidate)(ZKObject&);
    };

    void add(Member member);

    std::mutex _mutex;
    std::vector<Member> _members;
};

} // namespace lumavex
