/*
 * Describes a hotspot, turns its type into a code, and builds an enumerator that asks a node for
 * its hotspots one index at a time.
 */
#include <lumavex/backends/legacy/LVHotspot.h>

#include <lumavex/backends/legacy/LVNode.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>

namespace lumavex {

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

// Needs a node that isn't null, as each step dereferences it. The closure owns the node, which
// therefore outlasts the enumeration.
LVHotspotEnumerator::LVHotspotEnumerator(std::shared_ptr<LVNode> node)
    : ProxyEnumerator([node = std::move(node)](int index) { return node->hotspotAtIndex(index); }, 0)
{
}

} // namespace lumavex
