#include <lumavex/backends/legacy/LVNode.h>

#include <lumavex/backends/legacy/LVHotspot.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/Format.h>

namespace lumavex {

void LVNode::invalidate()
{
    std::unique_lock lock(_childrenMutex);
    LVInvalidationSet* children = _children.get();
    lock.unlock();
    if (children)
        children->invalidate();
    // Nothing is left to undo on a server that has gone, the one way in which this fails.
    std::ignore = _remote.call(routine::invalidate);
}

std::string LVNode::description() const
{
    if (auto named = name(); named && !named->empty())
        return formatString("<LVNode: %p ID = %d, name = \"%@\">", this, uniqueID(), *named);
    return formatString("<LVNode: %p ID = %d>", this, uniqueID());
}

std::shared_ptr<LVHotspot> LVNode::hotspotAtIndex(int index)
{
    auto hotspot = LVHotspot::hotspotWithProxy(_remote.call(routine::hotspotAtIndex, std::uint32_t(index)));
    if (hotspot) {
        hotspot->setNode(std::static_pointer_cast<LVNode>(shared_from_this()));
        _learnAboutHotspot(hotspot);
    }
    return hotspot;
}

std::vector<std::shared_ptr<LVHotspot>> LVNode::hotspots()
{
    return LVHotspotEnumerator(std::static_pointer_cast<LVNode>(shared_from_this())).allObjects();
}

void LVNode::_learnAboutHotspot(const std::shared_ptr<LVHotspot>& hotspot)
{
    std::unique_lock lock(_childrenMutex);
    if (!_children)
        _children = std::make_unique<LVInvalidationSet>();
    LVInvalidationSet& children = *_children;
    lock.unlock();
    children.addObject(hotspot);
}

void LVNode::_forgetAboutHotspot(const ZKObject* hotspot)
{
    std::unique_lock lock(_childrenMutex);
    LVInvalidationSet* children = _children.get();
    lock.unlock();
    if (children)
        children->removeObject(hotspot);
}

std::shared_ptr<LVNodeEnumerator> LVNodeEnumerator::nodeEnumeratorWithMovie(std::shared_ptr<LVMovie> movie)
{
    return movie ? std::make_shared<LVNodeEnumerator>(std::move(movie)) : nullptr;
}

LVNodeEnumerator::LVNodeEnumerator(std::shared_ptr<LVMovie> movie)
    : ProxyEnumerator([movie = std::move(movie)](int index) { return movie->nodeAtIndex(index); }, 0)
{
}

} // namespace lumavex
