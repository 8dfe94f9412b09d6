#pragma once

#include <lumavex/render/LVHostTimeQueue.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {

/// Logs each frame and flush, for diagnosis. One thread at a time may use it.
class LVLogRenderer final : public LVImageConsumer {
public:
    explicit LVLogRenderer(std::string name = {})
        : _name(std::move(name))
    {
    }

    [[nodiscard]] const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override;
    void flushImageBuffersAfterHostTime(HostTime hostTime) override;

private:
    std::string _name;
    LVHostTimeQueue _queue;
};

} // namespace lumavex
