/*
 * Makes the pictures of layers and copies a tree into a LayerSnapshot for the compositor.
 * createSnapshot lays out first, then updateContents has `display` redraw what is dirty, and
 * `snapshot` copies the result. Layout comes first because new bounds may call for new drawing.
 * `_dirtyRect` gathers the requests in between, and renderInContext takes the same path to draw a
 * tree into any context.
 */
#include <lumavex/platform/compositor/Compositor.h>
#include <lumavex/platform/compositor/RZContext.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/platform/graphics/ZKImage.h>

#include <cmath>

namespace lumavex {
namespace {

int pixelsFor(double points, double scale)
{
    constexpr double roundingError = 1e-6;
    // Rounds up, so that a part of a pixel is still covered, but forgives errors of arithmetic:
    // 33.1 gives 34, and 33.0000001 gives 33.
    return saturatingCast<int>(std::ceil(points * scale - roundingError));
}

} // namespace

void RZLayer::setContents(const std::shared_ptr<const ZKObject>& contents)
{
    if (contents == _contents)
        return;
    // The contents aren't in `_properties`, so `change` can't set them. The picture stays empty
    // for a ZKImage, which updateContents turns into a bitmap, and for a queue, which brings its
    // own frames.
    auto assign = [&] {
        _contents = contents;
        _picture = {std::dynamic_pointer_cast<const DWImage>(contents)};
        _contentsAreDrawn = false;
    };
    applyChange("contents", [](void* context) { (*static_cast<decltype(assign)*>(context))(); }, &assign);
}

void RZLayer::setNeedsDisplayInRect(const DWRect& rect)
{
    _dirtyRect = _dirtyRect.unionWith(rect.intersection(everywhere));
    setNeedsCommit();
}

void RZLayer::display()
{
    // Taken before drawing, so that a request made by drawInContext stands for the next pass.
    DWRect dirty = std::exchange(_dirtyRect, {});
    if (dynamic_cast<const RZImageQueue*>(_contents.get()))
        return;
    auto bitmap = DWContext::createBitmap(
        pixelsFor(bounds().width(), _drawingScale), pixelsFor(bounds().height(), _drawingScale), _drawingScale);
    if (!bitmap)
        return setContents(nullptr);

    // The compositor may be reading the old image, so what stays is copied.
    const std::pair geometry(bounds(), contentsAreFlipped());
    // Old pixels are reused only if they were drawn here with the same bounds, direction and
    // scale, and just a part is dirty. With bounds of 100 by 100, a dirty 10 by 10 keeps the rest,
    // while setNeedsDisplay covers the bounds and starts afresh.
    const bool keepsTheRest = _contentsAreDrawn && _drawnGeometry == geometry && _picture.scale == _drawingScale
        && !dirty.isEmpty() && !dirty.contains(bounds());
    const DWImageRef previous = keepsTheRest ? _picture.image : nullptr;
    if (previous)
        bitmap->drawImage(bitmap->clipBoundingBox(), *previous);
    // Puts the origin of the bounds in the bitmap's corner, since drawing uses the layer's
    // coordinates.
    bitmap->translateCTM(-bounds().minX(), -bounds().minY());
    if (contentsAreFlipped())
        bitmap->flipCTM(bounds());
    if (previous) {
        // Whole pixels, as a clip through the middle of one would leave some of the old picture at
        // the edge. Clearing keeps translucent drawing from piling up on what was there.
        dirty = bitmap->alignedToPixels(dirty.intersection(bounds()));
        bitmap->clipToRect(dirty);
        bitmap->clearRect(dirty);
    }
    // After the clipping, so it is the redrawn part, or the whole bitmap when nothing was kept.
    const DWRect changedPart = bitmap->convertToDeviceSpace(bitmap->clipBoundingBox());

    drawInContext(*bitmap);
    const DWImageRef image = DWContext::imageOf(std::move(bitmap));
    // Resets `_picture` and `_contentsAreDrawn`, so both have to be set after it.
    setContents(image);
    _picture = {image, _drawingScale, previous, changedPart};
    _contentsAreDrawn = true;
    _drawnGeometry = geometry;
}

void RZLayer::drawInContext(DWContext& context)
{
    if (const auto helper = delegate(); helper && helper->drawLayer)
        helper->drawLayer(*this, context);
}

void RZLayer::updateContents(double scale)
{
    // Leaves `_drawingScale` and the dirty part alone, so a layer that is shown again still
    // notices what it missed.
    if (isHidden())
        return;
    const bool scaleChanged = std::exchange(_drawingScale, scale) != scale;
    if (_contentsAreDrawn && (scaleChanged || _drawnGeometry.second != contentsAreFlipped()))
        _dirtyRect = everywhere;
    if (needsDisplay()) {
        // An override of `display` may leave the request standing.
        const DWRect requested = _dirtyRect;
        const auto before = _contents;
        display();
        if (_dirtyRect == requested && _contents == before)
            _dirtyRect = {};
    }

    const auto* image = dynamic_cast<const ZKImage*>(_contents.get());
    if (image && (scaleChanged || !_picture.image)) {
        const DWImageRef bitmap
            = image->DWImageForPixelSize({image->size().width * scale, image->size().height * scale});
        // The scale comes from the bitmap that was found: for an image 16 points wide, 32 pixels
        // give 2 and 16 pixels give 1, and both cover 16 points.
        _picture = {bitmap, bitmap ? bitmap->width() / image->size().width : 1};
    }
    for (const RZLayerRef& child : children())
        child->updateContents(scale);
}

LayerSnapshot RZLayer::snapshot()
{
    // Finished animations are dropped here, before the copy is made.
    std::erase_if(
        _animations, [now = currentHostTime()](const RunningAnimation& running) { return running.isOverAt(now); });
    LayerSnapshot copy {_id, _properties, _animations, _picture};
    if (isHidden())
        return copy;
    // The compositor has to advance the queue, which a const one wouldn't allow.
    copy.queue = std::dynamic_pointer_cast<RZImageQueue>(std::const_pointer_cast<ZKObject>(_contents));
    for (const RZLayerRef& sublayer : _sublayers) {
        if (!sublayer->isHidden())
            copy.sublayers.push_back(sublayer->snapshot());
    }
    if (_mask)
        copy.mask = std::make_shared<LayerSnapshot>(_mask->snapshot());
    return copy;
}

LayerSnapshot RZLayer::createSnapshot(double scale)
{
    layoutIfNeeded();
    updateContents(scale);
    return snapshot();
}

void RZLayer::renderInContext(DWContext& destination)
{
    const DWAffineTransform toDevice = destination.CTM();
    const auto toUser = toDevice.inverted();
    // The length of a unit along x in device pixels, whatever the rotation: a = 0 and b = 2 give
    // 2.
    const double scale = std::hypot(toDevice.a, toDevice.b);
    const LayerSnapshot tree = createSnapshot(scale);
    const HostTime now = currentHostTime();
    // Cancels the layer's own placement as it is seen now, since the result is wanted in the
    // layer's coordinates and not its superlayer's.
    const auto unplaced = tree.properties.animatedBy(tree.animations, now).placement().inverted();
    if (!toUser || !unplaced)
        return;

    const DWRect visible = destination.convertToDeviceSpace(destination.clipBoundingBox()).integral();
    const DisplayList list
        = flatten(tree, {unplaced->then(toDevice), visible, now, _superlayer && _superlayer->contentsAreFlipped()});
    const DWRect area = extentOf(list);
    if (const DWImageRef image = Compositor().render(list, area)) {
        const DWContext::SavedState saved(destination);
        // The picture is already in device pixels, so the context's transform is cancelled, or it
        // would be applied twice.
        destination.concatCTM(*toUser);
        destination.drawImage(area, *image);
    }
    // The screen may need these contents at another scale.
    setNeedsCommit();
}

} // namespace lumavex
