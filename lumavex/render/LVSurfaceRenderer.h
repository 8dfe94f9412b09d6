#pragma once

#include <lumavex/render/LVImageBufferQueue.h>
#include <lumavex/render/LVSurfaceRendererIntermediateDelegateRenderer.h>
#include <lumavex/render/LVSurfaceRendererTile.h>
#include <lumavex/render/RendererThread.h>

namespace lumavex {

/// Posted by the renderer before and after it changes its tiles, on the thread that configures it.
inline constexpr std::string_view LVSurfaceRendererWillRelocateSurfacesNotification
    = "LVSurfaceRendererWillRelocateSurfacesNotification";
inline constexpr std::string_view LVSurfaceRendererDidRelocateSurfacesNotification
    = "LVSurfaceRendererDidRelocateSurfacesNotification";

/// Shows a stream of frames in surfaces that lie over a window, without a layer. A thread of its own draws each
/// frame, half a refresh before it is due, into one tile or more for each display that the picture crosses.
///
/// One thread configures it; any thread may do the rest.
class LVSurfaceRenderer final : public LVImageConsumer {
public:
    using Config = LVSurfaceRendererConfig;

    [[nodiscard]] static std::shared_ptr<LVSurfaceRenderer> create();
    /// Ends the thread and removes the surfaces. Later frames and changes do nothing.
    void invalidate();

    void setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime) override;
    /// 0 also takes the picture off the screen.
    void flushImageBuffersAfterHostTime(HostTime hostTime) override;
    [[nodiscard]] std::optional<Dictionary> preferredAttributes() const override;
    void setPreferredAttributes(Dictionary attributes);
    [[nodiscard]] std::string diagnosticString() const override;
    [[nodiscard]] std::string description() const override;

    /// The changes between these take effect together; any other takes effect at once. Pairs may nest.
    void beginConfiguration() { ++_configCount; }
    void commitConfiguration();
    [[nodiscard]] const Config& config() const { return _modelConfig; }
    void setConnectionID(std::uint32_t id) { change(_modelConfig.connectionID, id); }
    void setWindowID(std::uint32_t id) { change(_modelConfig.windowID, id); }
    void setVisible(bool isVisible) { change(_modelConfig.isVisible, isVisible); }
    void setContentRect(const DWRect& rect) { change(_modelConfig.contentRect, rect); }
    void setVisibleRect(const DWRect& rect) { change(_modelConfig.visibleRect, rect); }
    void setWindowCoverage(const DWRect& rect) { change(_modelConfig.windowCoverage, rect); }
    void setBackgroundColor(const std::optional<DWColor>& color) { change(_modelConfig.backgroundColor, color); }
    void _setDrawsWithEdgecraftCompatibleColors(bool draws)
    {
        change(_modelConfig.drawsWithEdgecraftCompatibleColors, draws);
    }

    /// It has a say only while a tile is accelerated, and must not call the renderer.
    [[nodiscard]] std::shared_ptr<LVImageConsumerDelegateHelper> _imageConsumerDelegateHelper() const
    {
        return _alteration.helper();
    }
    void _setImageConsumerDelegateHelper(std::weak_ptr<LVImageConsumerDelegateHelper> helper)
    {
        _alteration.setHelper(std::move(helper));
    }

private:
    using Descriptions = std::vector<LVSurfaceRendererTileDescription>;

    LVSurfaceRenderer() = default;

    template <class T>
    void change(T& property, const T& value)
    {
        beginConfiguration();
        property = value;
        commitConfiguration();
    }
    void applyConfiguration();
    void scheduledDisplay();
    // These need the render lock.
    void rebuildTiles();
    void displayInTiles(const PXImageBufferRef& frame);
    [[nodiscard]] Dictionary resolvedAttributes() const;
    // These need the queue lock.
    void scheduleDisplayAt(HostTime time);
    [[nodiscard]] PXImageBufferRef advanceTo(HostTime time);

    int _configCount = 0;
    Config _modelConfig;
    /// What the tiles show.
    Config _activeConfig;
    Descriptions _tileDescriptions;
    std::atomic<bool> _isInvalidated = false;
    FrameAlteration _alteration;

    /// Taken before the queue lock.
    mutable std::mutex _renderLock;
    std::vector<std::unique_ptr<LVSurfaceRendererTile>> _tiles;
    LVSurfaceRendererIntermediateDelegateRenderer _intermediateRenderer {_alteration};

    mutable std::mutex _queueLock;
    LVImageBufferQueue _imageQueue;
    HostTime _lastRenderTime = 0;
    HostTime _scheduledDisplayTime = noHostTime;
    Dictionary _preferredAttributes;

    std::shared_ptr<ZKTimer> _scheduledDisplaySource;
    std::optional<RendererThread> _thread;
};

} // namespace lumavex
