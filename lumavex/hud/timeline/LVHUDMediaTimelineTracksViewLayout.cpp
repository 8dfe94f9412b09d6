/*
 * Builds the tracks view's layer tree and keeps it in place. createLayers runs once, when the view
 * first moves to a window, and draws the ring, highlight, outline, grip and playhead as small
 * bitmaps that layers then stretch. Afterwards a shared layer delegate sends each layout pass to
 * layoutRootLayer, which places the selection frame and the tracks layer, or to layoutTracksLayer,
 * which places playhead, dimming overlays, preview rows and markers. The second reads the border
 * frame set by the first, so the root has to be laid out before the tracks.
 */
#include <lumavex/hud/timeline/LVHUDMediaTimelineTracksView.h>

#include <lumavex/platform/compositor/RZGradientLayer.h>
#include <lumavex/platform/compositor/RZTransaction.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/DWGradient.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/platform/ui/ZKWindow.h>

#include <cmath>

namespace lumavex {
namespace {

using TracksView = LVHUDMediaTimelineTracksView;

// The frame's measures in points.
constexpr double inset = 1;
constexpr double cornerRadius = 6;
constexpr double side = 11;
constexpr double topAndBottom = 2;
constexpr double gripHeight = 16;
constexpr double gripFoot = 1;
constexpr double playheadWidth = 5;
// Two corners, two sides and one stretchable point: 2 * (6 + 11) + 1 = 35 points wide, and 2 * (6
// + 2) + 1 = 17 points high. ringCenter repeats this sum, so the two must change together.
constexpr double ringWidth = 2 * (cornerRadius + side) + 1;
constexpr double ringHeight = 2 * (cornerRadius + topAndBottom) + 1;

DWColor rgb(double red, double green, double blue, double alpha = 1) { return {red, green, blue, alpha}; }

DWRect integral(const DWRect& rect)
{
    const double left = std::floor(rect.minX()), bottom = std::floor(rect.minY());
    return {left, bottom, std::ceil(rect.maxX()) - left, std::ceil(rect.maxY()) - bottom};
}

/// Drawn in points at a scale that stays sharp on every screen.
DWImageRef drawImage(double width, double height, double scale, const std::function<void(DWContext&)>& draw)
{
    // Pixel sizes are rounded up, so a fractional scale loses no edge: 17 points at 2.5 give 43
    // pixels.
    auto context = DWContext::createBitmap(int(std::ceil(width * scale)), int(std::ceil(height * scale)), scale);
    draw(*context);
    return DWContext::imageOf(std::move(context));
}

/// A rounded ring, thick at the sides and thin at the top and bottom, with one stretchable point in the middle.
DWImageRef ringImage(double scale)
{
    return drawImage(ringWidth, ringHeight, scale, [](DWContext& context) {
        context.setFillColor(DWColor::black());
        context.fill(DWPath::withRoundedRect({0, 0, ringWidth, ringHeight}, cornerRadius));
        // Copy replaces the pixels below. Painting clear colour in the normal blend mode would
        // leave the black as it is and cut no hole.
        context.setBlendMode(DWBlendMode::Copy);
        context.setFillColor(DWColor::clear());
        // The hole is 35 - 22 = 13 points wide and 17 - 4 = 13 high, which is two corners of 6 and
        // the one stretchable point.
        context.fill(DWPath::withRoundedRect(
            {side, topAndBottom, ringWidth - 2 * side, ringHeight - 2 * topAndBottom}, cornerRadius));
    });
}

/// A light edge just inside the ring, where the shadow of its surround falls.
DWImageRef highlightImage(const DWImage& ring, double scale)
{
    return drawImage(ringWidth, ringHeight, scale, [&](DWContext& context) {
        // The mask hides the black surround drawn below, so just the part of its shadow that falls
        // on the ring remains.
        context.clipToMask({0, 0, ringWidth, ringHeight}, ring);
        context.setShadow(DWShadow {{0, -1}, 0, rgb(252 / 255.0, 243 / 255.0, 211 / 255.0, 0.75)});
        // The layer makes the fill and the cut-out one shape, and the shadow is cast by that
        // shape. Without it the plain rectangle would cast its own shadow before the ring is cut
        // out.
        context.beginTransparencyLayer();
        context.setFillColor(DWColor::black());
        // The 4 extra points put some surround beyond the ring's top edge. The shadow is shifted
        // by one point, and without them the straight top edge would have nothing to catch it
        // from.
        context.fillRect({0, 0, ringWidth, ringHeight + 4});
        context.setBlendMode(DWBlendMode::DestinationOut);
        context.drawImage({0, 0, ringWidth, ringHeight}, ring);
        context.endTransparencyLayer();
    });
}

/// A dark outline around the ring, outside and in.
DWImageRef underlayImage(double scale)
{
    // The stroke is 2 points wide and centred on its path, so one point lies outside the ring. One
    // inset on each side makes room for it: 35 by 17 becomes 37 by 19.
    const double grown = std::ceil(2 * inset);
    return drawImage(ringWidth + grown, ringHeight + grown, scale, [&](DWContext& context) {
        const DWRect ring {inset, inset, ringWidth + grown - 2 * inset, ringHeight + grown - 2 * inset};
        context.setStrokeColor(DWColor::black().withAlpha(0.4));
        context.setLineWidth(2);
        context.stroke(DWPath::withRoundedRect(ring, cornerRadius));
        context.stroke(DWPath::withRoundedRect(ring.insetBy(side, topAndBottom), cornerRadius));
    });
}

/// Two dark bars with a light foot.
DWImageRef gripImage(double scale)
{
    return drawImage(3 * inset, gripHeight, scale, [](DWContext& context) {
        const DWGradient gradient({rgb(0.145, 0.128, 0.081), rgb(0.146, 0.128, 0.037)});
        for (double x : {0.0, 2 * inset}) {
            context.setFillColor(DWColor::white());
            context.fillRect({x, 0, inset, gripFoot});
            // A clip can only shrink, so it is undone after each bar; otherwise the second bar at
            // x = 2 would be clipped away by the first at x = 0.
            context.saveGState();
            context.clipToRect({x, gripFoot, inset, gripHeight - gripFoot});
            context.drawLinearGradient(gradient, {0, gripHeight}, {0, gripFoot});
            context.restoreGState();
        }
    });
}

/// A red line with a soft white glow on each side.
DWImageRef playheadImage(double scale)
{
    // All rows are alike, so one point of height is enough; the layer is later given the full
    // height of the tracks.
    return drawImage(playheadWidth, 1, scale, [](DWContext& context) {
        const DWColor colors[] = {DWColor::white().withAlpha(0.3), DWColor::white().withAlpha(0.6), rgb(1, 0, 0),
            DWColor::white().withAlpha(0.6), DWColor::white().withAlpha(0.3)};
        for (int x = 0; x < 5; ++x) {
            context.setFillColor(colors[x]);
            context.fillRect({double(x), 0, 1, 1});
        }
    });
}

// The middle point of a ring image as fractions of its size, the form that contentsCenter takes.
// With no outset it is {17/35, 8/17, 1/35, 1/17}. The outline image is one inset larger on each
// side, so its outset of 1 gives {18/37, 9/19, 1/37, 1/19}.
DWRect ringCenter(double outset)
{
    const double across = 2 * (outset + cornerRadius + side) + 1, up = 2 * (outset + cornerRadius + topAndBottom) + 1;
    return {(outset + cornerRadius + side) / across, (outset + cornerRadius + topAndBottom) / up, 1 / across, 1 / up};
}

std::shared_ptr<RZLayer> layerWithImage(const DWImageRef& image, double scale)
{
    auto layer = std::make_shared<RZLayer>();
    layer->setContents(image);
    layer->setContentsScale(scale);
    return layer;
}

} // namespace

// At least 2, also without a window, so the bitmaps never have fewer than two pixels per point.
double TracksView::drawingScale() const { return std::max(2.0, window() ? window()->backingScaleFactor() : 1.0); }

void TracksView::setNeedsLayoutOfTracks()
{
    if (_tracksLayer)
        _tracksLayer->setNeedsLayout();
}

// The tracks layer is marked too because its playhead and overlays depend on the selection, and a
// change of the selection need not change the size of the tracks layer.
void TracksView::setNeedsLayoutOfBoth()
{
    layer()->setNeedsLayout();
    setNeedsLayoutOfTracks();
}

void TracksView::viewDidMoveToWindow()
{
    ZKView::viewDidMoveToWindow();
    // The view can change windows repeatedly; the exchanged flag lets just the first move build
    // the tree.
    if (!std::exchange(_didCreateLayers, true))
        createLayers();
}

void TracksView::viewDidEndLiveResize()
{
    ZKView::viewDidEndLiveResize();
    if (_trackPreviewsContainerLayer) {
        for (const auto& sublayer : _trackPreviewsContainerLayer->sublayers())
            sublayer->setNeedsLayout();
    }
}

// Sublayers are added from back to front: the tracks, then the outline, then the gold border in
// the root; previews, then the playhead in the tracks layer. The frames given here are a starting
// point, and the layout requested at the end replaces those that depend on the selection.
void TracksView::createLayers()
{
    const double scale = drawingScale();
    const auto& root = layer();
    const DWRect b = root->bounds();
    // One delegate serves both layers, so the callback tells them apart by address. Any other
    // layer that shares this delegate would be ignored here.
    _layerDelegate->layoutSublayersOfLayer = weakly(this, [](TracksView& view, RZLayer& layer) {
        if (&layer == view.layer().get())
            view.layoutRootLayer(layer);
        else if (&layer == view._tracksLayer.get())
            view.layoutTracksLayer();
    });
    root->setDelegate(_layerDelegate);

    _tracksLayer = std::make_shared<RZLayer>();
    _tracksLayer->setFrame(
        {b.minX() + inset + side, b.minY() + inset, b.width() - 2 * (inset + side), b.height() - 2 * inset});
    _tracksLayer->setMasksToBounds(true);
    _tracksLayer->setDelegate(_layerDelegate);
    root->addSublayer(_tracksLayer);

    _trackPreviewsContainerLayer = std::make_shared<RZLayer>();
    _trackPreviewsContainerLayer->setBackgroundColor(DWColor::black());
    _trackPreviewsContainerLayer->setMasksToBounds(true);
    _trackPreviewsContainerLayer->setCornerRadius(cornerRadius);
    _trackPreviewsContainerLayer->setFrame(_tracksLayer->bounds());
    _tracksLayer->addSublayer(_trackPreviewsContainerLayer);
    // Tracks and markers that came before the tree.
    if (_showsTrackPreviews)
        addPreviewLayersInOrder();
    for (const auto& [marker, markerLayer] : _layersForRangeMarkers)
        addMarkerLayer(markerLayer);

    auto border = std::make_shared<RZGradientLayer>();
    border->setColors({rgb(251 / 255.0, 233 / 255.0, 179 / 255.0), rgb(247 / 255.0, 209 / 255.0, 92 / 255.0),
                          rgb(254 / 255.0, 231 / 255.0, 6 / 255.0)},
        {0, 0.5, 1});
    border->setStartPoint({0, 1});
    border->setEndPoint({0, 0});
    _selectionBorderLayer = border;

    const auto ring = ringImage(scale);
    auto ringLayer = layerWithImage(ring, scale);
    ringLayer->setContentsCenter(ringCenter(0));
    // The gradient fills the whole rectangle and the ring's alpha cuts it to the frame, leaving
    // the selected tracks visible through the hole.
    _selectionBorderLayer->setMask(ringLayer);
    auto highlight = layerWithImage(highlightImage(*ring, scale), scale);
    highlight->setContentsCenter(ringCenter(0));
    highlight->setName("highlight");
    _selectionBorderLayer->addSublayer(highlight);

    _selectionBorderUnderlayLayer = layerWithImage(underlayImage(scale), scale);
    _selectionBorderUnderlayLayer->setContentsCenter(ringCenter(inset));
    _selectionBorderUnderlayLayer->setFrame(b);
    root->addSublayer(_selectionBorderUnderlayLayer);
    _selectionBorderLayer->setFrame(
        {b.minX() + inset, b.minY() + inset, b.width() - 2 * inset, b.height() - 2 * inset});
    root->addSublayer(_selectionBorderLayer);

    const auto grip = gripImage(scale);
    for (auto* handle : {&_leftSelectionHandleLayer, &_rightSelectionHandleLayer}) {
        *handle = layerWithImage(grip, scale);
        (*handle)->setContentsGravity(RZContentsGravity::Center);
        _selectionBorderLayer->addSublayer(*handle);
    }

    _playheadLayer = layerWithImage(playheadImage(scale), scale);
    _playheadLayer->setBounds({0, 0, playheadWidth, _tracksLayer->bounds().height()});
    // The anchor is 3/5 across, the right edge of the red middle point, which covers 2 to 3 of the
    // 5 points. layoutTracksLayer relies on this when it rounds the position.
    _playheadLayer->setAnchorPoint({std::ceil(playheadWidth / 2) / playheadWidth, 0});
    _tracksLayer->addSublayer(_playheadLayer);

    // Links the three draggable layers into a chain: playhead, left handle, right handle. The
    // playhead gets no previous layer and the right handle no next one, so the chain has two ends.
    _playheadLayer->setValue(Value(_leftSelectionHandleLayer), "nextKeyLayer");
    _leftSelectionHandleLayer->setValue(Value(_playheadLayer), "previousKeyLayer");
    _leftSelectionHandleLayer->setValue(Value(_rightSelectionHandleLayer), "nextKeyLayer");
    _rightSelectionHandleLayer->setValue(Value(_leftSelectionHandleLayer), "previousKeyLayer");
    setNeedsLayoutOfBoth();
}

// Lays out at once instead of waiting for the next pass, in the order that the playhead needs: the
// root first, since it sets the border's frame.
void TracksView::layoutLayers()
{
    if (!_didCreateLayers)
        return;
    layoutRootLayer(*layer());
    layoutTracksLayer();
}

void TracksView::layoutRootLayer(RZLayer& root)
{
    if (!_selectionBorderLayer)
        return;
    // Layer actions are off for the life of this object, so the frame follows a drag directly
    // instead of animating behind it.
    RZTransaction transaction(RZTransaction::withoutActions);
    const DWRect b = root.bounds();
    const double xs = positionForMediaTime(_selectionStart), xe = positionForMediaTime(_selectionEnd);
    // The sides lie outside the selection, so the hole opens at its start and closes at its end.
    // For a selection from 100.5 to 200.25 the border goes from 89.5 to 211.25, which integral
    // widens to 89 and 212.
    const DWRect frame = integral({xs - side, b.minY() + inset, (xe + side) - (xs - side), b.height() - 2 * inset});
    _selectionBorderLayer->setFrame(frame);
    const DWRect borderBounds = _selectionBorderLayer->bounds();
    // The mask and the highlight do not resize with the border by themselves here; both must match
    // its bounds or the ring would no longer fit the gradient.
    _selectionBorderLayer->mask()->setFrame(borderBounds);
    for (const auto& sublayer : _selectionBorderLayer->sublayers()) {
        if (sublayer->name() == "highlight")
            sublayer->setFrame(borderBounds);
    }
    _leftSelectionHandleLayer->setBounds({0, 0, side, borderBounds.height()});
    _leftSelectionHandleLayer->setPosition({borderBounds.minX() + side / 2, borderBounds.midY()});
    _rightSelectionHandleLayer->setBounds({0, 0, side, borderBounds.height()});
    _rightSelectionHandleLayer->setPosition({borderBounds.maxX() - side / 2, borderBounds.midY()});
    // One inset larger all round, the room that underlayImage left for its outer stroke: a border
    // from 89 to 212 gets an outline from 88 to 213.
    _selectionBorderUnderlayLayer->setFrame(
        integral({frame.minX() - inset, frame.minY() - inset, frame.width() + 2 * inset, frame.height() + 2 * inset}));
    _tracksLayer->setFrame({b.minX() + inset + side, frame.minY(), b.width() - 2 * (inset + side), frame.height()});
}

// Converts from the view's coordinates to those of the tracks layer, which starts inset + side =
// 12 points in: 112 in the view is 100 here. The result is not clamped.
double TracksView::positionInTracksLayer(LVTime time) const { return positionForMediaTime(time) - (inset + side); }

void TracksView::layoutTracksLayer()
{
    if (!_tracksLayer)
        return;
    RZTransaction transaction(RZTransaction::withoutActions);
    const DWRect tb = _tracksLayer->bounds();

    const double x = positionInTracksLayer(_currentMediaTime);
    const double middle = _selectionBorderLayer->frame().midX() - (inset + side);
    // Keeps the red line on the inner side of its time, towards the middle of the selection. In
    // the first half 100.4 gives 102, and red covers 101 to 102; in the second half 300.4 gives
    // 300, and red covers 299 to 300. At either end of the selection the line thus stays clear of
    // the frame.
    const double placed = middle >= x ? std::ceil(x) + 1 : std::floor(x);
    _playheadLayer->setBounds({0, 0, _playheadLayer->bounds().width(), tb.height()});
    // NaN would pass through clamp unchanged, so it is caught first and sent to the left edge. The
    // upper limit is one point past the edge because the anchor is the right side of the red line.
    _playheadLayer->setPosition({std::isnan(placed) ? tb.minX() : std::clamp(placed, tb.minX(), tb.maxX() + 1), 0});

    layoutOverlays(tb);
    _trackPreviewsContainerLayer->setFrame(tb);
    const DWRect cb = _trackPreviewsContainerLayer->bounds();
    layoutPreviewRows(cb);
    // The container covers the whole tracks layer, so positions in the tracks layer hold for the
    // marker frames as well.
    for (const auto& [marker, markerLayer] : _layersForRangeMarkers) {
        const LVTimeRange range = marker->mediaTimeRange();
        const double start = positionInTracksLayer(range.time), end = positionInTracksLayer(LVTimeRangeEnd(range));
        markerLayer->setFrame({start, cb.minY(), end - start, cb.height()});
    }
}

std::shared_ptr<RZLayer> TracksView::makeOverlay(bool isStart) const
{
    auto overlay = std::make_shared<RZLayer>();
    // With the anchor in the corner, layoutOverlays can set the position to the overlay's left
    // edge directly.
    overlay->setAnchorPoint({0, 0});
    // The artwork's left half ends the dimming at the selection's start, its right half at the end.
    const auto image = ZKImage::imageNamed("SliderTrack");
    if (!image || image->size().isEmpty())
        return overlay;
    const double scale = drawingScale(), iw = image->size().width, ih = image->size().height;
    overlay->setContents(image->DWImageForPixelSize({iw * scale, ih * scale}));
    overlay->setContentsScale(scale);
    // Stretches the middle row of an odd height or the middle two of an even one: height 9 gives
    // one row from 4/9, height 10 gives two rows from 4/10.
    const double rows = (std::floor(ih / 2) + 2 - std::ceil(ih / 2)) / ih, row = (std::ceil(ih / 2) - 1) / ih;
    if (isStart) {
        const double half = std::ceil(iw / 2);
        // The two halves share the middle column of an odd width: 9 points give 5/9 to each side.
        // The column that stretches is the last of the left half and the first of the right, so
        // the outer ends keep their shape.
        overlay->setContentsRect({0, 0, half / iw, 1});
        overlay->setContentsCenter({(half - 1) / half, row, 1 / half, rows});
    } else {
        const double rest = iw - std::floor(iw / 2);
        overlay->setContentsRect({std::floor(iw / 2) / iw, 0, rest / iw, 1});
        overlay->setContentsCenter({0, row, 1 / rest, rows});
    }
    return overlay;
}

void TracksView::layoutOverlays(const DWRect& tb)
{
    // Creates an overlay when it is first wanted and drops it when it is not. A new one goes
    // directly above the previews, which keeps it below the playhead.
    auto place = [&](std::shared_ptr<RZLayer>& overlay, bool isWanted, bool isStart, double left, double width) {
        if (!isWanted) {
            if (overlay)
                std::exchange(overlay, nullptr)->removeFromSuperlayer();
            return;
        }
        if (!overlay) {
            overlay = makeOverlay(isStart);
            _tracksLayer->insertSublayerAbove(overlay, _trackPreviewsContainerLayer.get());
        }
        overlay->setPosition({left, tb.minY()});
        overlay->setBounds({0, 0, std::max(0.0, width), tb.height()});
    };
    const double xs = positionInTracksLayer(_selectionStart), xe = positionInTracksLayer(_selectionEnd);
    // Dimming is wanted just where media lies outside the selection, so a selection that starts at
    // the media's offset has no start overlay.
    place(_unselectedStartOverlayLayer, LVTimeCompare(_selectionStart, _mediaTimeOffset) > 0, true, tb.minX(),
        std::floor(xs) - tb.minX());
    // The left edge is rounded up but the width is measured from the rounded-down end. With an end
    // at 300.4 and an edge at 500 the overlay runs from 301 to 501, and the tracks layer clips the
    // extra point.
    place(_unselectedEndOverlayLayer, LVTimeCompare(_selectionEnd, maxSelectionEnd()) < 0, false, std::ceil(xe),
        tb.maxX() - std::floor(xe));
}

void TracksView::layoutPreviewRows(const DWRect& cb)
{
    std::vector<std::shared_ptr<RZLayer>> rows;
    for (const auto& track : _timelineTracks) {
        // A track without a preview or preview layer takes up no row, so the others share the full
        // height.
        if (auto row = track->preview() ? track->preview()->previewLayer() : nullptr)
            rows.push_back(std::move(row));
    }
    if (rows.empty())
        return;
    // Rows are spaced by the rounded-up share but are as high as the rounded-down one. A height of
    // 50 with three rows gives a step of 17 and a height of 16, at 34, 17 and 0; the black
    // container shows in the one-point gaps.
    const double up = std::ceil(cb.height() / double(rows.size())),
                 down = std::floor(cb.height() / double(rows.size()));
    double above = 0;
    for (const auto& row : rows) {
        // Counts down from the top edge, so the first track is the highest row.
        row->setFrame({cb.minX(), cb.minY() + cb.height() - above - down, cb.width(), down});
        above += up;
    }
}

} // namespace lumavex
