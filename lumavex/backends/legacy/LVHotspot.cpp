#include <lumavex/backends/legacy/LVHotspot.h>

#include <lumavex/backends/legacy/LVNode.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>

namespace lumavex {

LVHotspot::LVHotspot(LVProxy proxy)
    : _remote(proxy)
{
}

LVHotspot::~LVHotspot()
{
    if (_node)
        _node->_forgetAboutHotspot(this);
}

std::shared_ptr<LVHotspot> LVHotspot::hotspotWithProxy(LVProxy proxy)
{
    return LumavexServerController::sharedServerController().adoptProxy(proxy, [proxy] {
        std::shared_ptr<LVHotspot> hotspot(new LVHotspot(proxy));
        hotspot->_remote.setStandIn(hotspot);
        return hotspot;
    });
}

std::shared_ptr<LVNode> LVHotspot::node() const
{
    std::scoped_lock lock(_mutex);
    return _node;
}

void LVHotspot::setNode(const std::shared_ptr<LVNode>& node)
{
    std::unique_lock lock(_mutex);
    auto old = std::exchange(_node, node);
    lock.unlock();
    if (old && old != node)
        old->_forgetAboutHotspot(this);
}

std::string LVHotspot::description() const
{
    if (auto named = name(); named && !named->empty())
        return formatString("<LVHotspot: %p ID = %d, name = \"%@\">", this, uniqueID(), *named);
    return formatString("<LVHotspot: %p ID = %d>", this, uniqueID());
}

std::int64_t LVHotspot::hotspotType() const { return LVTetrakindForString(type().value_or("")); }

std::shared_ptr<LVHotspotEnumerator> LVHotspotEnumerator::hotspotEnumeratorWithNode(std::shared_ptr<LVNode> node)
{
    return node ? std::make_shared<LVHotspotEnumerator>(std::move(node)) : nullptr;
}

LVHotspotEnumerator::LVHotspotEnumerator(std::shared_ptr<LVNode> node)
    : _node(std::move(node))
{
}

std::shared_ptr<LVHotspot> LVHotspotEnumerator::nextObject() { return _node->hotspotAtIndex(int(_index++)); }

std::vector<std::shared_ptr<LVHotspot>> LVHotspotEnumerator::allObjects()
{
    std::vector<std::shared_ptr<LVHotspot>> hotspots;
    while (auto hotspot = nextObject())
        hotspots.push_back(std::move(hotspot));
    return hotspots;
}

} // namespace lumavex
