#pragma once

#include <lumavex/platform/graphics/SBImage.h>
#include <lumavex/render/LVImageConsumer.h>

#include <mutex>

namespace lumavex {

/// The clean aperture of a frame, with square pixels and its bottom left corner at the origin.
[[nodiscard]] SBImageRef displayImageOfFrame(const PXImageBufferRef& frame, DWColorSpaceRef colorSpace = nullptr);

/// A renderer's link to the helper that may alter its frames, which it doesn't keep alive. Any thread may use it.
class FrameAlteration {
public:
    [[nodiscard]] std::shared_ptr<LVImageConsumerDelegateHelper> helper() const;
    void setHelper(std::weak_ptr<LVImageConsumerDelegateHelper> helper);

    /// What the helper wants shown instead of the frame; null when the frame stays as it is.
    [[nodiscard]] SBImageRef alteredImageOfFrame(const PXImageBufferRef& frame) const;

private:
    mutable std::mutex _mutex;
    std::weak_ptr<LVImageConsumerDelegateHelper> _helper;
};

} // namespace lumavex
