/*
 * Flattens a layer tree into display items, compares them with the list shown last, and redraws
 * only the rectangles that differ. In each rectangle, drawing starts at the topmost opaque item
 * that covers it and goes upwards. Cheap items are painted directly, and others come from a cached
 * rendering, except that a whole opaque video frame may be transferred straight into the pixels.
 * Groups, masks and shadows run their own lists through the same methods, into separate bitmaps.
 * The shown list, the last target and the video transfers carry over between calls.
 */
#include <lumavex/platform/compositor/Compositor.h>

#include <lumavex/platform/graphics/PXOpenGLTexture.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace lumavex {
namespace {

/// From device space to the pixels, counted from the top left, of a bitmap that covers `area`.
DWRect inPixelsOf(const DWRect& area, const DWRect& rect)
{
    // Flips y: in an area from y = 0 to 100, a rect from y = 10 to 30 starts 100 - 30 = 70 rows
    // from the top.
    return {{rect.minX() - area.minX(), area.maxY() - rect.maxY()}, rect.size};
}

std::unique_ptr<DWContext> bitmapOver(const DWRect& area)
{
    auto context = DWContext::createBitmap(saturatingCast<int>(area.width()), saturatingCast<int>(area.height()));
    // Lets callers go on drawing in device coordinates, with the lower left corner of `area` at
    // the bitmap's origin.
    if (context)
        context->translateCTM(-area.minX(), -area.minY());
    return context;
}

DWPath shapeOf(const DisplayItem& item)
{
    return DWPath::withRoundedRect(item.rect, item.cornerRadius).transformed(item.transform);
}

/// Whether drawing the item costs no more than copying a rendering of it would.
bool isCheap(const DisplayItem& item)
{
    // Of the kinds of paint, only fills and images can be cheap. The rest are drawn from a
    // rendering, unless a video frame can be transferred directly.
    if (std::holds_alternative<FillPaint>(item.paint))
        return item.transform.isIdentity() && !(item.cornerRadius > 0);
    const auto* image = std::get_if<ImagePaint>(&item.paint);
    return image && item.isOnPixelGrid() && item.rect.size == image->part.size;
}

/// One axis of an image that is cut in three: the edges of its slices, and where those go.
struct Slices {
    std::array<double, 4> from;
    std::array<double, 4> to;

    Slices(double pixels, double centerStart, double centerEnd, double scale, double origin, double length)
    {
        auto edge
            = [pixels](double fraction) { return fraction > 0 ? std::min(pixels, std::round(fraction * pixels)) : 0; };
        // The caps are limited so that the center keeps at least one pixel. With 30 pixels, a
        // center from 1/3 to 2/3, scale 2, origin 0 and length 40, both caps are 10 pixels and
        // `to` is 0, 5, 35, 40.
        const double before = std::min(edge(centerStart), pixels - 1);
        const double after = pixels - std::max(edge(centerEnd), before + 1);
        // When the caps don't fit, they shrink together and the center vanishes. In the same
        // example with length 5, 20 > 5 * 2, so the factor is 5 / 20 = 0.25 and `to` is 0, 2.5,
        // 2.5, 5.
        const double capScale = before + after > length * scale ? length / (before + after) : 1 / scale;
        from = {0, before, pixels - after, pixels};
        to = {origin, origin + before * capScale, origin + length - after * capScale, origin + length};
    }
};

} // namespace

std::vector<DWRect> Compositor::composite(
    const LayerSnapshot& tree, double scale, HostTime time, const PXPixelBufferRef& target)
{
    const auto context = DWContext::createWithPixelBuffer(target);
    if (!context)
        return {};
    const DWRect area({}, target->encodedSize());
    DisplayList items = flatten(tree, {DWAffineTransform::scaling(scale, scale), area, time});
    // Needed even when the target is new and this damage is replaced below, because it also hands
    // the old renderings on to the new items.
    std::vector<DWRect> damage = reconcile(_shown, items);
    // The last target is held weakly, so it isn't kept alive, and one that has been freed matches
    // no new buffer.
    if (std::exchange(_lastTarget, target).lock() != target)
        damage = {area};
    _shown = std::move(items);

    std::set<std::uint64_t> videoLayers;
    tree.forEachLayer([&](const LayerSnapshot& layer) {
        if (layer.queue)
            videoLayers.insert(layer.layerID);
    });
    // Goes by the queues in the tree rather than by the items, so a layer that has a queue but
    // yields no video item this time keeps its transfer.
    std::erase_if(_transfers, [&](const auto& entry) { return !videoLayers.contains(entry.first); });

    for (DWRect& rect : damage) {
        // Drawing needs the rectangle in device space, so it is converted for the caller only
        // afterwards.
        draw(_shown, {*context, area}, rect);
        rect = inPixelsOf(area, rect);
    }
    return damage;
}

DWImageRef Compositor::render(const DisplayList& items, const DWRect& area)
{
    auto context = bitmapOver(area);
    if (context)
        draw(items, {*context, area}, area);
    return DWContext::imageOf(std::move(context));
}

void Compositor::draw(const DisplayList& items, const Target& target, const DWRect& damage)
{
    const auto cover = std::find_if(items.rbegin(), items.rend(),
        [&](const DisplayItem& item) { return item.isOpaque() && item.extent.contains(damage); });
    // An opaque cover overwrites all of the damage, so clearing is needed only without one.
    if (cover == items.rend())
        target.context.clearRect(damage);
    // The base of a reverse iterator is one past its item: if the cover is item 2, `base()` is
    // item 3 and `prev` leads back to 2.
    for (auto item = cover == items.rend() ? items.begin() : std::prev(cover.base()); item != items.end(); ++item) {
        if (item->extent.intersects(damage))
            draw(*item, target, damage);
    }
}

void Compositor::draw(const DisplayItem& item, const Target& target, const DWRect& damage)
{
    const DWRect area = item.extent.intersection(damage);
    const auto* video = std::get_if<VideoPaint>(&item.paint);
    // A transfer scales the whole used part of the frame into its rectangle, so it fits only when
    // neither extent nor damage cuts anything off. An existing rendering is reused instead. If the
    // transfer fails, the ordinary path below is taken.
    const bool isWholeNewFrame = video && item.isOpaque() && !item.rendering && area == item.rect;
    if (isWholeNewFrame && transferVideo(item, *video, *target.context.pixelBuffer(), inPixelsOf(target.area, area)))
        return;

    const DWContext::SavedState saved(target.context);
    target.context.clipToRect(area);
    // Opacity is applied here and not in the rendering, so one rendering serves through a whole
    // fade.
    target.context.setAlpha(item.opacity);
    if (isCheap(item))
        std::visit([&](const auto& kind) { paint(item, kind, target); }, item.paint);
    else if (const DWImageRef& rendering = renderingOf(item))
        target.context.drawImage(item.extent, *rendering);
    else if (item.isOpaque())
        target.context.clearRect(area);
}

const DWImageRef& Compositor::renderingOf(const DisplayItem& item)
{
    // Paints the full extent and not just the damage, so the result can serve later damage too.
    // When no bitmap can be made, the rendering stays null and the next draw tries again.
    if (auto context = item.rendering ? nullptr : bitmapOver(item.extent)) {
        std::visit([&](const auto& kind) { paint(item, kind, {*context, item.extent}); }, item.paint);
        item.rendering = DWContext::imageOf(std::move(context));
    }
    return item.rendering;
}

bool Compositor::transferVideo(
    const DisplayItem& item, const VideoPaint& video, PXPixelBuffer& pixels, const DWRect& to)
{
    const PXPixelBufferRef frame = PXPixelBufferCreateFromPXImageBufferRef(video.frame);
    auto place = _transfers.try_emplace(item.layerID, video.colorQuality).first;
    // A transfer is made for one quality. The old entry has to go first, since `try_emplace`
    // leaves an existing one as it is.
    if (place->second.quality() != video.colorQuality) {
        _transfers.erase(place);
        place = _transfers.try_emplace(item.layerID, video.colorQuality).first;
    }
    PixelTransfer& transfer = place->second;
    if (!frame || transfer.transfer(*frame, video.part, pixels, to) != noErr)
        return false;

    // The alpha of a frame that is said to be opaque may hold anything.
    if (video.isOpaque && PixelFormatDescription::of(frame->pixelFormat())->containsAlpha) {
        // Rows count from the top, as `to` does. In BGRA the alpha is the fourth byte, so for x =
        // 2 it is byte 4 * 2 + 3 = 11. Only pixels inside `to` are touched.
        for (int y = int(to.minY()); y < int(to.maxY()); ++y) {
            std::uint8_t* row = pixels.baseAddress() + y * pixels.bytesPerRow();
            for (int x = int(to.minX()), end = int(to.maxX()); x < end; ++x)
                row[4 * x + 3] = 255;
        }
    }
    return true;
}

void Compositor::paint(const DisplayItem& item, const FillPaint& fill, const Target& target)
{
    target.context.setFillColor(fill.color);
    target.context.fill(shapeOf(item));
}

void Compositor::paint(const DisplayItem& item, const GradientPaint& gradient, const Target& target)
{
    // The shape is already in device space, so the clip must be set before the item's transform is
    // applied. The gradient's points do need that transform.
    target.context.clip(shapeOf(item));
    target.context.concatCTM(item.transform);
    target.context.drawLinearGradient(*gradient.gradient, gradient.start, gradient.end, {true, true});
}

void Compositor::paint(const DisplayItem& item, const ImagePaint& image, const Target& target)
{
    DWContext& context = target.context;
    const DWImageRef part = image.picture.image->native().cropped(image.part);
    const Slices columns(
        part->width(), image.center.minX(), image.center.maxX(), image.scale, item.rect.minX(), item.rect.width());
    const Slices rows(
        part->height(), image.center.minY(), image.center.maxY(), image.scale, item.rect.minY(), item.rect.height());
    context.concatCTM(item.transform);
    // Soft edges would let the background through where slices meet.
    context.setShouldAntialias(image.center == LayerProperties::unitRect);
    // Cells are numbered by row from the bottom left: index 5 is x = 2, y = 1, the right column of
    // the middle row.
    auto cell = [](const std::array<double, 4>& xs, const std::array<double, 4>& ys, int index) {
        const int x = index % 3, y = index / 3;
        return DWRect(xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]);
    };
    for (int index = 0; index < 9; ++index) {
        // Slice edges count from the bottom left but cropping counts from the top left, hence the
        // conversion. With the unit center both caps are 0, so only cell 4 has an area.
        if (const DWImageRef slice
            = part->cropped(inPixelsOf({{}, part->size()}, cell(columns.from, rows.from, index))))
            context.drawImage(cell(columns.to, rows.to, index), *slice);
    }
}

void Compositor::paint(const DisplayItem& item, const VideoPaint& video, const Target& target)
{
    // Here the bitmap covers exactly the item's rect, so the frame can be written to its pixels
    // without an intermediate buffer.
    if (video.isOpaque && item.isOnPixelGrid() && item.rect == target.area) {
        transferVideo(item, video, *target.context.pixelBuffer(), {{}, item.rect.size});
        return;
    }

    // Scaled to the size at which it is seen, so that all that is left to do is to turn it or to blend it.
    // When most of it is out of sight, more pixels than the frame has would be wasted.
    const double longestSide
        = std::max({video.part.width(), video.part.height(), target.area.width(), target.area.height()});
    const DWAffineTransform& t = item.transform;
    auto pixelsFor
        = [=](double length) { return saturatingCast<int>(std::clamp(std::round(length), 1.0, longestSide)); };
    // The `hypot` terms are the lengths of the transformed unit vectors, which rotation leaves
    // alone. With a = 0 and b = 2, a width of 320 asks for 640 pixels, if the cap on the longest
    // side allows it.
    const PXPixelBufferRef scaled = PXPixelBuffer::create(pixelsFor(item.rect.width() * std::hypot(t.a, t.b)),
        pixelsFor(item.rect.height() * std::hypot(t.c, t.d)), kPXPixelFormatType_32BGRA);
    if (!scaled || !transferVideo(item, video, *scaled, {{}, scaled->encodedSize()}))
        return;
    target.context.concatCTM(t);
    target.context.drawImage(item.rect,
        *DWImage::createWithPixelBuffer(
            scaled, video.isOpaque ? std::optional(DWBitmapLayout::nativeBitmapInfo) : std::nullopt));
}

void Compositor::paint(const DisplayItem& item, const GroupPaint& group, const Target& target)
{
    DWContext& context = target.context;
    // A group isn't cheap, so its target is a bitmap made for it alone. The blend modes below rely
    // on that, as they erase whatever is already there.
    draw(group.items, target, target.area);
    if (group.clips) {
        // The path is a rectangle around the shape plus the shape itself. Under the even-odd rule
        // only what lies outside the shape is filled, and DestinationOut erases just that.
        context.setBlendMode(DWBlendMode::DestinationOut);
        context.fill(DWPath::withRect(target.area.unionWith(shapeOf(item).boundingBox())).addPath(shapeOf(item)),
            DWFillRule::EvenOdd);
    }
    // DestinationIn keeps the group in proportion to the mask's alpha. A mask with no items
    // renders as transparent and hides the group, while an absent mask changes nothing.
    if (const DWImageRef mask = group.mask ? render(*group.mask, target.area) : nullptr) {
        context.setBlendMode(DWBlendMode::DestinationIn);
        context.drawImage(target.area, *mask);
    }
}

void Compositor::paint(const DisplayItem&, const ShadowPaint& shadow, const Target& target)
{
    // The items are drawn beyond the bitmap's edge, and their shadow is thrown back in.
    const DWRect area = extentOf(shadow.items);
    // With the target's top at 100 and the items starting at y = 20, the lift is 80: the
    // silhouette is drawn from 100 upwards, and 80 is taken off the shadow's offset to bring it
    // back.
    const double lift = target.area.maxY() - area.minY();
    // Rendered as one picture first, so items that overlap throw a single shadow.
    if (const DWImageRef silhouette = render(shadow.items, area)) {
        target.context.setShadow(
            DWShadow {{shadow.offset.width, shadow.offset.height - lift}, shadow.blur, shadow.color});
        target.context.drawImage(area.offsetBy(0, lift), *silhouette);
    }
}

} // namespace lumavex
