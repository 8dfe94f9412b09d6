#include <lumavex/platform/graphics/ZKGraphicsContext.h>

namespace lumavex {
namespace {
thread_local const ZKGraphicsContext* current = nullptr;
}

ZKGraphicsContext::ZKGraphicsContext(DWContext& port, bool isFlipped, Destination destination)
    : _port(port)
    , _isFlipped(isFlipped)
    , _destination(destination)
    , _previous(std::exchange(current, this))
{
}

ZKGraphicsContext::~ZKGraphicsContext() { current = _previous; }

const ZKGraphicsContext* ZKGraphicsContext::currentContext() { return current; }

} // namespace lumavex
