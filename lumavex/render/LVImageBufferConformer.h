#pragma once

#include <lumavex/platform/media/PXPixelBufferPool.h>
#include <lumavex/render/LVPixelBufferConverter.h>

namespace lumavex {

/// Turns whatever frames a producer delivers into the kind that a consumer's preferred attributes ask
/// for. A frame that already fits is not copied. One thread at a time may use it.
class LVImageBufferConformer {
public:
    explicit LVImageBufferConformer(Dictionary attributes = {});

    [[nodiscard]] const Dictionary& imageBufferAttributes() const { return _attributes; }
    void setImageBufferAttributes(Dictionary attributes) { _attributes = std::move(attributes); }

    /// False for null, and for a texture.
    [[nodiscard]] bool isConformantImageBuffer(const PXImageBufferRef& buffer) const;
    /// The frame itself, a texture's backing, or a converted copy. Null without an error for an unknown kind of frame.
    [[nodiscard]] PXImageBufferRef copyConformedImageBufferForImageBuffer(
        const PXImageBufferRef& buffer, std::shared_ptr<ZKError>* error = nullptr);

private:
    [[nodiscard]] const Dictionary& pixelBufferAttributes() const;
    [[nodiscard]] PXPixelBufferRef converted(const PXPixelBufferRef& pixels, std::shared_ptr<ZKError>* error);

    Dictionary _attributes;
    LVPixelBufferConverter _converter;
    PXPixelBufferPool _pool;
};

} // namespace lumavex
