/*
 * Turns a tree of layers into a list of display items, ordered from back to front. A Flattener
 * handles one layer: it works out how the layer looks at the given time, gathers background,
 * contents and sublayers in _items, then wraps those in masks, shadow and opacity. Sublayers and
 * masks go through flatten() again, with _inner as their viewpoint. The clip in _inner must be
 * settled before the first item is added, because each item's extent is cut to it.
 */
#include <lumavex/platform/compositor/DisplayList.h>

#include <algorithm>
#include <cmath>

namespace lumavex {
namespace {

bool isUpright(const DWAffineTransform& t) { return t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0; }
bool keepsAxes(const DWAffineTransform& t) { return t.b == 0 && t.c == 0; }
double magnificationOf(const DWAffineTransform& t) { return std::sqrt(std::abs(t.a * t.d - t.b * t.c)); }

// Rounds the edges, not the size, so that rectangles sharing an edge still share it afterwards.
// From 0.4 to 1.6 becomes 0 to 2, though the width of 1.2 alone would round to 1.
DWRect withRoundedEdges(const DWRect& rect)
{
    const DWPoint low {std::round(rect.minX()), std::round(rect.minY())};
    return {low, {std::round(rect.maxX()) - low.x, std::round(rect.maxY()) - low.y}};
}

DWPoint pointIn(const DWRect& rect, DWPoint fractions)
{
    return rect.origin + DWPoint {fractions.x * rect.width(), fractions.y * rect.height()};
}

/// `fractions` counts from the bottom left, and both rectangles of pixels from the top left.
DWRect partOf(const DWRect& pixels, const DWRect& fractions)
{
    // The two count y from opposite ends, so the part's top is 1 - maxY: in an image 100 pixels
    // high, the bottom quarter, 0 to 0.25, starts at row 75.
    const DWRect part(pointIn(pixels, {fractions.minX(), 1 - fractions.maxY()}),
        {fractions.width() * pixels.width(), fractions.height() * pixels.height()});
    return withRoundedEdges(part).intersection(pixels.integral());
}

DWRect placeContents(DWSize natural, const DWRect& bounds, RZContentsGravity gravity)
{
    using enum RZContentsGravity;
    if (gravity == Resize)
        return bounds;
    if (gravity == ResizeAspect)
        return bounds.fitting(natural);
    if (gravity == ResizeAspectFill) {
        // The larger factor covers the bounds and lets the rest stick out: 200 by 100 in bounds of
        // 100 by 100 gives max(0.5, 1) = 1, with 50 over on either side.
        const double factor = std::max(bounds.width() / natural.width, bounds.height() / natural.height);
        natural = {natural.width * factor, natural.height * factor};
    }
    auto isOneOf = [gravity](auto... choices) { return ((gravity == choices) || ...); };
    const double x = isOneOf(Left, TopLeft, BottomLeft) ? 0 : isOneOf(Right, TopRight, BottomRight) ? 1 : 0.5;
    const double y = isOneOf(Bottom, BottomLeft, BottomRight) ? 0 : isOneOf(Top, TopLeft, TopRight) ? 1 : 0.5;
    // The same fraction picks a point in the bounds and one in the contents, and the two are made
    // to meet. With Right, x is 1, so contents 40 wide in bounds from 0 to 100 start at 60.
    return {pointIn(bounds, {x, y}) - DWPoint {x * natural.width, y * natural.height}, natural};
}

/// Turns one layer, and all below it, into display items.
class Flattener {
public:
    // Members are initialised in the order of their declaration, and _inner reads _seen, so _seen
    // must stay declared before it.
    Flattener(const LayerSnapshot& layer, const Viewpoint& outer)
        : _layer(layer)
        , _seen(layer.properties.animatedBy(layer.animations, outer.time))
        , _outerClip(outer.clip)
        , _inner {_seen.placement().then(outer.transform), outer.clip, outer.time,
              outer.isFlipped != _seen.isGeometryFlipped}
    {
    }

    DisplayList run() &&
    {
        // The negated comparison also turns away an opacity that is NaN.
        if (_seen.isHidden || !(_seen.opacity > 0) || !_inner.transform.inverted())
            return {};
        narrowClip();
        addBackground();
        if (_layer.queue)
            addVideo(_layer.queue->imageAt(_inner.time), _layer.queue->colorQuality());
        else if (_layer.picture.image)
            addImage(_layer.picture);
        for (const LayerSnapshot& sublayer : _layer.sublayers)
            std::ranges::move(flatten(sublayer, _inner), std::back_inserter(_items));
        // The order matters: the shadow is cast by what the masks have left and isn't cut by them,
        // and opacity comes last so that it fades the shadow too.
        applyMasks();
        applyShadow();
        applyOpacity();
        return std::move(_items);
    }

private:
    bool castsShadow() const { return _seen.shadowOpacity * _seen.shadowColor.alpha > 0; }
    bool needsShapedClip() const
    {
        return _seen.masksToBounds && (_seen.cornerRadius > 0 || !keepsAxes(_inner.transform));
    }

    ShadowPaint shadow() const
    {
        constexpr double greatestLength = 500;
        // std::clamp would hand a NaN back, so that becomes 0 first. The limit also bounds how far
        // narrowClip can grow the clip.
        auto limited = [=](double pixels) {
            return std::isnan(pixels) ? 0 : std::clamp(pixels, -greatestLength, greatestLength);
        };
        const DWSize offset = _inner.transform.apply(_seen.shadowOffset);
        return {{}, _seen.shadowColor.withAlpha(_seen.shadowColor.alpha * _seen.shadowOpacity),
            {limited(offset.width), limited(offset.height)},
            std::max(0.0, limited(2 * _seen.shadowRadius * magnificationOf(_inner.transform)))};
    }

    static DWRect spread(const DWRect& rect, double blur)
    {
        return rect.insetBy(-1.5 * blur - 1, -1.5 * blur - 1).integral();
    }

    void narrowClip()
    {
        // What lies outside the clip can still cast a shadow into it, so the clip grows by its own
        // area moved back against the offset. applyShadow later cuts the items to _outerClip.
        if (castsShadow()) {
            const ShadowPaint cast = shadow();
            _inner.clip = _inner.clip.unionWith(
                spread(_inner.clip.offsetBy(-cast.offset.width, -cast.offset.height), cast.blur));
        }
        // Comes after the growth, since masked contents can't cast a shadow from beyond the
        // bounds. A plain rectangle along the axes is masked by this clip alone; rounded or turned
        // bounds get their true shape in applyMasks.
        if (_seen.masksToBounds) {
            const DWRect shape = _inner.transform.apply(_seen.bounds);
            _inner.clip = _inner.clip.intersection(needsShapedClip() ? shape.integral() : withRoundedEdges(shape));
        }
    }

    void add(decltype(DisplayItem::paint) paint, const DWRect& rect, const DWAffineTransform& transform,
        double cornerRadius = 0)
    {
        const DWRect extent = transform.apply(rect).integral().intersection(_inner.clip);
        if (!rect.isEmpty() && !extent.isEmpty())
            _items.push_back({_layer.layerID, std::move(paint), rect, cornerRadius, transform, extent});
    }

    void addBackground()
    {
        const bool isPlain = keepsAxes(_inner.transform) && !(_seen.cornerRadius > 0) && !_seen.bounds.isEmpty();
        if (_seen.backgroundColor.alpha > 0 && isPlain)
            add(FillPaint {_seen.backgroundColor}, _inner.transform.apply(_seen.bounds), {});
        else if (_seen.backgroundColor.alpha > 0)
            add(FillPaint {_seen.backgroundColor}, _seen.bounds, _inner.transform, _seen.cornerRadius);
        if (_seen.gradient) {
            add(GradientPaint {_seen.gradient, pointIn(_seen.bounds, _seen.gradientStart),
                    pointIn(_seen.bounds, _seen.gradientEnd)},
                _seen.bounds, _inner.transform, _seen.cornerRadius);
        }
    }

    /// From the bounds, with y upwards whatever the layer's flipping, to device space.
    DWAffineTransform contentsTransform() const
    {
        // y becomes minY + maxY - y, which leaves the bounds in place: with bounds from 10 to 30,
        // 10 goes to 30 and 30 to 10.
        const DWAffineTransform flip {1, 0, 0, -1, 0, _seen.bounds.minY() + _seen.bounds.maxY()};
        return _inner.isFlipped ? flip.then(_inner.transform) : _inner.transform;
    }

    void addImage(const LayerImage& picture)
    {
        const double scale = picture.scale.value_or(_seen.contentsScale);
        const DWRect part = partOf({{}, picture.image->size()}, _seen.contentsRect);
        const DWRect rect
            = placeContents({part.width() / scale, part.height() / scale}, _seen.bounds, _seen.contentsGravity);
        const DWAffineTransform transform = contentsTransform();
        if (part.isEmpty() || rect.isEmpty())
            return;

        // An image that is all but its own size is put on whole pixels, where it stays sharp and is cheap to draw.
        const DWRect onDevice = transform.apply(rect);
        // A part 200 pixels wide that comes out 199.6 wide is drawn 200 wide. Nothing is stretched
        // then, so contentsCenter is left out.
        if (isUpright(transform) && std::abs(onDevice.width() - part.width()) < 1
            && std::abs(onDevice.height() - part.height()) < 1)
            add(ImagePaint {picture, part, LayerProperties::unitRect}, {withRoundedEdges(onDevice).origin, part.size},
                {});
        else
            add(ImagePaint {picture, part, _seen.contentsCenter, scale}, rect, transform);
    }

    void addVideo(const RZImageQueue::Image& image, PixelTransfer::Quality colorQuality)
    {
        if (!image.buffer)
            return;
        const DWRect part = partOf(image.buffer->cleanRect(), _seen.contentsRect);
        // Pixels needn't be square: 720 of them with an aspect ratio of 1.5 count as 1080.
        const DWSize natural {part.width() * image.buffer->traits().pixelAspectRatio.value() / _seen.contentsScale,
            part.height() / _seen.contentsScale};
        const DWRect rect = placeContents(natural, _seen.bounds, _seen.contentsGravity);
        if (part.isEmpty() || rect.isEmpty())
            return;
        const auto* pixels = dynamic_cast<const PXPixelBuffer*>(image.buffer.get());
        const auto format = pixels ? PixelFormatDescription::of(pixels->pixelFormat()) : std::nullopt;
        const bool isOpaque = image.isOpaque || (format && !format->containsAlpha);
        const DWAffineTransform transform = contentsTransform();
        if (!isUpright(transform))
            return add(VideoPaint {image.buffer, part, isOpaque, colorQuality}, rect, transform);

        // Only the pixels that can be seen are converted.
        const DWRect whole = withRoundedEdges(transform.apply(rect));
        const DWRect seen = whole.intersection(_inner.clip);
        // If 50 to 150 of a frame 200 wide can be seen, the fractions are 0.25 and 0.5, and of a
        // part 400 pixels wide, 100 to 300 remain. A turned or mirrored frame has no such simple
        // share and has returned above.
        const DWRect fractions((seen.minX() - whole.minX()) / whole.width(),
            (seen.minY() - whole.minY()) / whole.height(), seen.width() / whole.width(),
            seen.height() / whole.height());
        if (const DWRect seenPart = partOf(part, fractions); !seenPart.isEmpty())
            add(VideoPaint {image.buffer, seenPart, isOpaque, colorQuality}, seen, {});
    }

    // Replaces all items by one that holds them. The extent is measured first, because
    // std::exchange empties _items.
    void group(bool clips, std::optional<DisplayList> mask)
    {
        const DWRect extent = mask ? extentOf(_items).intersection(extentOf(*mask)) : extentOf(_items);
        GroupPaint paint {std::exchange(_items, {}), clips, std::move(mask)};
        if (!extent.isEmpty())
            _items.push_back(
                {_layer.layerID, std::move(paint), _seen.bounds, _seen.cornerRadius, _inner.transform, extent});
    }

    void applyMasks()
    {
        if (_layer.mask || needsShapedClip())
            group(needsShapedClip(), _layer.mask ? std::optional(flatten(*_layer.mask, _inner)) : std::nullopt);
    }

    /// The items with all opaque video made plain, so that a new frame doesn't make a new shadow.
    static DisplayList silhouetteOf(DisplayList items)
    {
        // The list is a copy, so the items to be drawn keep their video. Groups are searched to
        // any depth, but their masks stay as they are.
        for (DisplayItem& item : items) {
            if (const auto* video = std::get_if<VideoPaint>(&item.paint); video && video->isOpaque)
                item.paint = FillPaint {};
            else if (auto* inner = std::get_if<GroupPaint>(&item.paint))
                inner->items = silhouetteOf(std::move(inner->items));
        }
        return items;
    }

    void applyShadow()
    {
        if (!castsShadow() || _items.empty())
            return;
        ShadowPaint paint = shadow();
        // Copied before the extents are cut below, so that parts outside _outerClip still cast
        // their shadow into it.
        paint.items = silhouetteOf(_items);
        const DWRect cast = spread(extentOf(_items).offsetBy(paint.offset.width, paint.offset.height), paint.blur);
        _items.insert(_items.begin(), {_layer.layerID, std::move(paint), cast, 0, {}, cast});
        for (DisplayItem& item : _items)
            item.extent = item.extent.intersection(_outerClip);
        std::erase_if(_items, [](const DisplayItem& item) { return item.extent.isEmpty(); });
    }

    void applyOpacity()
    {
        if (_seen.opacity >= 1)
            return;
        // Faded one by one, overlapping items would show through each other, so several become one
        // group first. A single item may already be faded, hence the product: 0.5 * 0.5 = 0.25.
        if (_items.size() > 1)
            group(false, std::nullopt);
        for (DisplayItem& item : _items)
            item.opacity *= _seen.opacity;
    }

    const LayerSnapshot& _layer;
    const LayerProperties _seen;
    const DWRect _outerClip;
    Viewpoint _inner;
    DisplayList _items;
};

} // namespace

DisplayList flatten(const LayerSnapshot& layer, const Viewpoint& viewpoint)
{
    return Flattener(layer, viewpoint).run();
}

} // namespace lumavex
