#pragma once

#include <lumavex/platform/graphics/SBImage.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {

/// Hands each frame on as an image, at once and on the producer's thread, for sharing in a call. It keeps none.
class LVPalcastManagerImageConsumer final : public LVImageConsumer {
public:
    struct Delegate {
        std::function<void(const SBImageRef& image, HostTime time)> _PalcastViewWillDisplayImage;
    };

    explicit LVPalcastManagerImageConsumer(std::string name = {})
        : _name(std::move(name))
    {
    }

    [[nodiscard]] const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    [[nodiscard]] std::shared_ptr<Delegate> delegate() const { return _delegate.lock(); }
    /// Set it before the consumer is given to a producer.
    void setDelegate(const std::shared_ptr<Delegate>& delegate) { _delegate = delegate; }

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override
    {
        if (const auto listener = delegate(); listener && listener->_PalcastViewWillDisplayImage)
            listener->_PalcastViewWillDisplayImage(SBImage::imageWithPXImageBuffer(buffer), hostTime);
    }
    void flushImageBuffersAfterHostTime(HostTime) override { }

private:
    std::string _name;
    std::weak_ptr<Delegate> _delegate;
};

} // namespace lumavex
