#pragma once

#include <lumavex/Utilities/LVRunLoopSchedulingSet.h>
#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/render/LVImageBufferQueue.h>
#include <lumavex/render/LVImageConsumer.h>

namespace lumavex {

class DWContext;

/// Posted by the renderer, on a run loop that it is scheduled on, when another frame has become due.
inline constexpr std::string_view LVDWContextRendererNewImageDidBecomeAvailableNotification
    = "LVDWContextRendererNewImageDidBecomeAvailableNotification";

/// Keeps frames, and draws the one that is due whenever its owner asks. Any thread may use it.
class LVDWContextRenderer final : public LVImageConsumer {
public:
    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override;
    void flushImageBuffersAfterHostTime(HostTime hostTime) override;
    /// Forgets every frame, the current one too, and tells the owner to draw again, which then draws nothing
    /// until the next frame is due. For when the frames that come next belong to something else.
    void clear();
    [[nodiscard]] std::string diagnosticString() const override { return "DW Context Renderer"; }

    [[nodiscard]] static const Dictionary& defaultPreferredAttributes();
    [[nodiscard]] std::optional<Dictionary> preferredAttributes() const override;
    /// Asks producers for frames of that size in pixels. It takes both to count.
    void setTargetWidth(std::uint64_t width, std::uint64_t height);

    void scheduleInRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode);
    void unscheduleFromRunLoop(const std::shared_ptr<ZKRunLoop>& runLoop, std::string_view mode);

    /// Stretches the frame's clean aperture over the rectangle. A frame is converted once, however often it is drawn.
    void renderWithFrame(const DWRect& rect, DWContext& context);

private:
    void _postImageAvailableNotification();
    /// Makes the frame that is due the current one, and answers whether it is another. Needs the lock.
    bool advance();

    mutable std::mutex _mutex;
    LVRunLoopSchedulingSet _runLoopSchedulingSet;
    LVImageBufferQueue _imageBufferQueue;
    std::uint64_t _targetWidth = 0;
    std::uint64_t _targetHeight = 0;
    PXImageBufferRef _currentImageBuffer;
    /// Null until the current frame is first drawn.
    DWImageRef _currentImage;
};

} // namespace lumavex
