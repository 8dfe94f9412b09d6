/*
 * Has each kind of parent drop a child by its bare address, since ~ProxyChild calls this when the
 * child can no longer be shared.
 */
#include <lumavex/backends/legacy/ProxyChild.h>

#include <lumavex/backends/legacy/LVNode.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>

namespace lumavex {

void forgetChild(LVMovie& parent, const ZKObject* child) { parent._children().removeObject(child); }
void forgetChild(LVTrack& parent, const ZKObject* child) { parent._children().removeObject(child); }
void forgetChild(LVNode& parent, const ZKObject* child) { parent._forgetAboutHotspot(child); }

} // namespace lumavex
