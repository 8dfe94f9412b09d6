/*
 * Queues frames under _queueLock and draws them into tiles under _renderLock. A timer source wakes
 * the renderer's thread shortly before a frame is due, and scheduledDisplay draws it and arms the
 * timer for the next. Setters change only the model configuration; when the outermost commit finds
 * a real difference, the tiles are rebuilt and the current frame is drawn at once on the calling
 * thread. Both paths let go of the queue lock before they draw, so new frames can be queued
 * meanwhile.
 */
#include <lumavex/render/LVSurfaceRenderer.h>

#include <lumavex/Utilities/LVHostTimeRunLoopSource.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/window/WindowServer.h>
#include <lumavex/render/LVDisplayList.h>

namespace lumavex {
namespace {

using Tile = LVSurfaceRendererTile;

/// Half a refresh of the fastest display.
HostTime advanceTime()
{
    // Worked out once, at the first call. With displays at 60 and 120 Hz it is 0.5 / 120, about
    // 4.2 ms; if none reports a rate it is 0.5 / 200, or 2.5 ms.
    static const HostTime advance = [] {
        constexpr double assumedRate = 200;
        double rate = 0;
        for (DWDirectDisplayID display : LVGetActiveDisplayList())
            rate = std::max(rate, LVDisplayGetRefreshRate(display));
        return hostTicksFromSeconds(0.5 / (rate > 0 ? rate : assumedRate));
    }();
    return advance;
}

/// What a tile saves when it is used again for a description, from least to most.
enum class Fit { None, SameDevice, SameSurfaceSize, SamePixels };

// The pixels can stay when surface and content moved by the same amount. If the surface goes from
// x 10 to 30 and the content from 0 to 20, both moved by 20 and the tile shows the same part of
// the frame.
Fit fitOf(const Tile& tile, const DWRect& contentRect, const LVSurfaceRendererTileDescription& description)
{
    if (tile.graphicsDevice() != description.graphicsDevice)
        return Fit::None;
    if (tile.surfaceRect().size != description.surfaceRect.size)
        return Fit::SameDevice;
    const DWPoint move = description.surfaceRect.origin - tile.surfaceRect().origin;
    return tile.contentRect().offsetBy(move.x, move.y) == contentRect ? Fit::SamePixels : Fit::SameSurfaceSize;
}

/// Leaves out what only decides where the tiles lie.
auto appearanceOf(const LVSurfaceRendererConfig& config)
{
    // The tuple holds references, so it must not outlive the configuration it was made from.
    return std::tie(config.connectionID, config.windowID, config.contentRect, config.backgroundColor,
        config.drawsWithEdgecraftCompatibleColors);
}

} // namespace

std::shared_ptr<LVSurfaceRenderer> LVSurfaceRenderer::create()
{
    std::shared_ptr<LVSurfaceRenderer> renderer(new LVSurfaceRenderer);
    renderer->_scheduledDisplaySource = LVHostTimeRunLoopSourceCreate(
        noHostTime, false, 0, weakly(renderer.get(), &LVSurfaceRenderer::scheduledDisplay));
    const std::shared_ptr<RunLoopSource> sources[] {renderer->_scheduledDisplaySource};
    renderer->_thread.emplace("LVSurfaceRendererScheduledDisplayThread", sources);
    return renderer;
}

void LVSurfaceRenderer::invalidate()
{
    if (_isInvalidated.exchange(true))
        return;
    // Comes before the locks: scheduledDisplay takes both, and a stop that waited for it while
    // holding them would never end.
    _thread->stop();
    const std::scoped_lock lock(_renderLock, _queueLock);
    _tiles.clear();
    _imageQueue.removeAllImageBuffers();
}

void LVSurfaceRenderer::setImageBuffer(const PXImageBufferRef& buffer, HostTime hostTime)
{
    const std::scoped_lock lock(_queueLock);
    // Tested under the lock, so no frame can slip in after invalidate() has emptied the queue.
    if (_isInvalidated)
        return;
    _imageQueue.removeImageBuffersBeforeHostTime(currentHostTime());
    _imageQueue.enqueueImageBuffer(buffer, hostTime);
    scheduleDisplayAt(hostTime);
}

void LVSurfaceRenderer::flushImageBuffersAfterHostTime(HostTime hostTime)
{
    const std::scoped_lock lock(_queueLock);
    if (hostTime == 0)
        _imageQueue.removeAllImageBuffers();
    else
        _imageQueue.removeImageBuffersAfterHostTime(hostTime);
    // After a flush at 0 this asks for a display at once, which finds the queue empty and so shows
    // no frame.
    scheduleDisplayAt(hostTime);
}

void LVSurfaceRenderer::scheduleDisplayAt(HostTime time)
{
    // The timer is only ever brought forward here: with 500 set, 700 changes nothing and 300 takes
    // its place.
    if (time >= _scheduledDisplayTime)
        return;
    _scheduledDisplayTime = time;
    LVHostTimeRunLoopSourceSetHostTime(*_scheduledDisplaySource, time > advanceTime() ? time - advanceTime() : time);
}

PXImageBufferRef LVSurfaceRenderer::advanceTo(HostTime time)
{
    // Time never runs back. If the thread woke at 96 for a frame due at 100, this stays 100, and a
    // configuration change at 98 still draws that frame and not the one before.
    _lastRenderTime = std::max({_lastRenderTime, currentHostTime(), time});
    _imageQueue.removeImageBuffersBeforeHostTime(_lastRenderTime);
    return _imageQueue.imageBufferForHostTime(_lastRenderTime);
}

void LVSurfaceRenderer::scheduledDisplay()
{
    // This may become the last hold on a helper that invalidates the renderer as it goes, so it outlasts the locks.
    const auto helper = _alteration.helper();
    const std::scoped_lock renderLock(_renderLock);
    std::unique_lock queueLock(_queueLock);
    const HostTime scheduled = std::exchange(_scheduledDisplayTime, noHostTime);
    // If nothing was scheduled, 0 leaves the choice to the clock; noHostTime would push
    // _lastRenderTime past every frame for good.
    const PXImageBufferRef frame = advanceTo(scheduled == noHostTime ? 0 : scheduled);
    // A frame that came since the source fired has armed it again, and must not bring the next one forward.
    LVHostTimeRunLoopSourceSetHostTime(*_scheduledDisplaySource, noHostTime);
    // Starts one tick later, or the frame just taken could be scheduled again.
    for (const auto& next : _imageQueue.getImageBuffers(_lastRenderTime + 1, noHostTime, 1))
        scheduleDisplayAt(next.hostTime);
    queueLock.unlock();

    const Subscription hold = _tiles.size() > 1 ? WindowServer::shared()->disableUpdates() : Subscription();
    displayInTiles(frame);
}

void LVSurfaceRenderer::displayInTiles(const PXImageBufferRef& frame)
{
    // The frame is altered once, on the first accelerated tile's device, and all tiles share the
    // result. With software tiles alone it is shown unaltered.
    const auto accelerated
        = std::ranges::find_if(_tiles, [](const auto& tile) { return tile->graphicsDevice() != nullptr; });
    const PXImageBufferRef shown = accelerated == _tiles.end()
        ? frame
        : _intermediateRenderer.copyAlteredImageForImage(frame, (*accelerated)->graphicsDevice());
    for (const auto& tile : _tiles)
        tile->display(shown);
}

void LVSurfaceRenderer::commitConfiguration()
{
    // The active configuration counts too: when the renderer is hidden the model is no longer hot,
    // but the tiles still have to go.
    if (--_configCount == 0 && !_isInvalidated && (_activeConfig.isHot() || _modelConfig.isHot()))
        applyConfiguration();
}

void LVSurfaceRenderer::applyConfiguration()
{
    Descriptions descriptions = _modelConfig.tileDescriptions();
    if (descriptions == _tileDescriptions && appearanceOf(_modelConfig) == appearanceOf(_activeConfig))
        return;
    _tileDescriptions = std::move(descriptions);
    _activeConfig = _modelConfig;

    auto& center = ZKNotificationCenter::defaultCenter();
    // Both notifications are posted without the render lock, which is not recursive, so an
    // observer may ask for the description.
    center.postNotificationName(LVSurfaceRendererWillRelocateSurfacesNotification, shared(this));
    Dictionary attributes;
    {
        const std::scoped_lock renderLock(_renderLock);
        const Subscription hold = WindowServer::shared()->disableUpdates();
        rebuildTiles();
        std::unique_lock queueLock(_queueLock);
        const PXImageBufferRef frame = advanceTo(0);
        queueLock.unlock();
        displayInTiles(frame);
        attributes = resolvedAttributes();
    }
    center.postNotificationName(LVSurfaceRendererDidRelocateSurfacesNotification, shared(this));
    setPreferredAttributes(std::move(attributes));
}

void LVSurfaceRenderer::rebuildTiles()
{
    auto old = std::exchange(_tiles, {});
    _tiles.resize(_tileDescriptions.size());
    // Goes from the best fit to the least for all tiles, so that an early description that needs
    // only the same device can't take a tile whose pixels a later one could keep. A tile once
    // taken leaves a null in `old`, which `fits` passes over.
    for (Fit least : {Fit::SamePixels, Fit::SameSurfaceSize, Fit::SameDevice}) {
        for (std::size_t index = 0; index < _tiles.size(); ++index) {
            auto fits = [&](const auto& tile) {
                return tile && fitOf(*tile, _activeConfig.contentRect, _tileDescriptions[index]) >= least;
            };
            if (const auto found = std::ranges::find_if(old, fits); !_tiles[index] && found != old.end())
                _tiles[index] = std::move(*found);
        }
    }
    // Tiles that nobody took are freed before new ones are made.
    old.clear();
    for (std::size_t index = 0; index < _tiles.size(); ++index) {
        if (!_tiles[index])
            _tiles[index] = Tile::tileForGraphicsDevice(_tileDescriptions[index].graphicsDevice);
        _tiles[index]->configure(_activeConfig, _tileDescriptions[index]);
    }
}

Dictionary LVSurfaceRenderer::resolvedAttributes() const
{
    const DWSize size = _activeConfig.contentRect.size;
    const Dictionary dimensions {
        {LVImageConsumerTargetDimensionsWidthKey, size.width}, {LVImageConsumerTargetDimensionsHeightKey, size.height}};
    std::vector<Dictionary> wishes(1, {{LVImageConsumerTargetDimensionsKey, dimensions}});
    for (const auto& tile : _tiles) {
        wishes.push_back(tile->preferredAttributes());
        // Each tile covers only a piece, but frames are wanted at the size of the whole content.
        wishes.back().set(LVImageConsumerTargetDimensionsKey, dimensions);
    }
    return LVGetResolvedImageConsumerAttributes(wishes).value_or(Dictionary());
}

std::optional<Dictionary> LVSurfaceRenderer::preferredAttributes() const
{
    const std::scoped_lock lock(_queueLock);
    return _preferredAttributes;
}

void LVSurfaceRenderer::setPreferredAttributes(Dictionary attributes)
{
    // Declared before the lock and so destroyed after its release; what it sets off at its end can
    // then call preferredAttributes(), which takes the same lock.
    const ChangingKey changing(*this, preferredAttributesKey);
    const std::scoped_lock lock(_queueLock);
    _preferredAttributes = std::move(attributes);
}

std::string LVSurfaceRenderer::diagnosticString() const
{
    const std::scoped_lock lock(_renderLock);
    std::string text = "Surface renderer";
    for (int number = 0; const auto& tile : _tiles)
        text += formatString("\nTile %d: %@", ++number, tile->diagnosticString());
    return text;
}

std::string LVSurfaceRenderer::description() const
{
    const std::scoped_lock lock(_renderLock);
    Array tiles;
    for (const auto& tile : _tiles)
        tiles.emplace_back(tile->diagnosticString());
    return formatString("<%@: %p tiles = %@", className(), this, tiles);
}

} // namespace lumavex
