/*
 * Passes images from a producer to a taker through a map sorted by time. Enqueuing stores an image
 * and then announces its time, and the taker's copy removes it from the map again. One mutex
 * guards both the map and the callbacks.
 */
#include <lumavex/platform/oxil/OxilVisualContext.h>

namespace lumavex {

void OxilVisualContext::setImageAvailableCallbacks(Callbacks callbacks)
{
    std::scoped_lock lock(_mutex);
    _callbacks = std::move(callbacks);
    _images.clear();
}

std::optional<OxilVisualContext::Image> OxilVisualContext::copyImageForTime(TLTime time)
{
    std::scoped_lock lock(_mutex);
    auto entry = _images.extract(time);
    return entry ? std::optional(std::move(entry.mapped())) : std::nullopt;
}

void OxilVisualContext::enqueueImage(Image image, TLTime time, std::uint32_t flags)
{
    std::unique_lock lock(_mutex);
    auto announce = _callbacks.sequential;
    if (!announce || !time.isValid())
        return;
    _images.insert_or_assign(time, std::move(image));
    // Unlocked before the call, as the taker may fetch the image from inside its callback, which
    // takes the same mutex.
    lock.unlock();
    announce(time, flags);
}

void OxilVisualContext::flush()
{
    std::unique_lock lock(_mutex);
    _images.clear();
    auto announce = _callbacks.immediate;
    lock.unlock();
    if (announce)
        announce(Flushed);
}

} // namespace lumavex
