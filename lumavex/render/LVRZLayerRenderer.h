#pragma once

#include <lumavex/render/LVImageConsumer.h>
#include <lumavex/render/RendererThread.h>

namespace lumavex {

class LVRZLayerRendererState;
class RZLayer;

/// Shows a stream of frames on a layer, each at its host time and without the main thread. Producers never wait
/// for the compositor: a thread of the renderer's keeps the compositor's queue between two water levels.
///
/// What concerns the layer is for the layer's thread; any thread may do the rest.
class LVRZLayerRenderer final : public LVImageConsumer {
public:
    LVRZLayerRenderer();

    [[nodiscard]] RZLayer* layer() const { return _layer; }
    /// Makes the frames that layer's contents. It isn't kept alive: call `invalidate` before it goes.
    void setLayer(RZLayer* layer);
    /// Forgets the layer, and leaves its contents alone.
    void invalidate() { _layer = nullptr; }
    /// The layer calls these when it comes into sight or leaves it, and when it moves to another display.
    void setHasRZRenderingContext(bool hasContext);
    void setDisplay(std::uint32_t displayID);

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override;
    void flushImageBuffersAfterHostTime(HostTime hostTime) override;
    /// Drops every frame, the one on show too, so that the layer is empty until the next frame comes. For when
    /// the frames that come next belong to something else.
    void clear();
    [[nodiscard]] std::string diagnosticString() const override { return "Vantrel Tavolin Renderer"; }

    [[nodiscard]] std::optional<Dictionary> preferredAttributes() const override;
    void setPreferredAttributes(Dictionary attributes);
    /// Nil removes the key. Observers hear nothing of a value that is there already.
    void setPreferredAttribute(const Value& value, std::string_view key);

    [[nodiscard]] std::shared_ptr<LVImageConsumerDelegateHelper> _imageConsumerDelegateHelper() const;
    /// It is called on the renderer's thread.
    void _setImageConsumerDelegateHelper(std::weak_ptr<LVImageConsumerDelegateHelper> helper);

private:
    mutable std::mutex _preferredAttributesLock;
    Dictionary _preferredAttributes;
    RZLayer* _layer = nullptr;
    const std::shared_ptr<LVRZLayerRendererState> _state;
    RendererThread _thread;
};

} // namespace lumavex
