/*
 * Gathers a surface's placement changes and damaged rectangles and hands them to its pane, always
 * by way of showChanges. The setters and endFrame record what changed under _mutex and then call
 * it. While the server has updates disabled it returns at once, so changes pile up until flush or
 * a later change gets through. Areas left to others have a mutex of their own and are cut out of
 * the damage just before it is presented.
 */
#include <lumavex/platform/window/WindowSurface.h>

#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/window/Pane.h>
#include <lumavex/platform/window/WindowServer.h>

namespace lumavex {
namespace {

DWRect areaOf(const PXPixelBuffer& pixels) { return DWRect(0, 0, pixels.width(), pixels.height()); }

/// The parts of `rect` outside `hole`: the bands above and below it, and those beside it between them.
void appendOutside(const DWRect& rect, const DWRect& hole, std::vector<DWRect>& parts)
{
    const DWRect inside = rect.intersection(hole);
    if (inside.isEmpty()) {
        parts.push_back(rect);
        return;
    }
    // The four bands don't overlap. A 10 by 10 rect at the origin with a 2 by 2 hole at (4, 4)
    // gives 10 by 4 above, 10 by 4 below, and 4 by 2 on either side. A hole that reaches an edge
    // makes that band empty, and it is dropped below.
    const DWRect around[] {{rect.minX(), rect.minY(), rect.width(), inside.minY() - rect.minY()},
        {rect.minX(), inside.maxY(), rect.width(), rect.maxY() - inside.maxY()},
        {rect.minX(), inside.minY(), inside.minX() - rect.minX(), inside.height()},
        {inside.maxX(), inside.minY(), rect.maxX() - inside.maxX(), inside.height()}};
    for (const DWRect& part : around) {
        if (!part.isEmpty())
            parts.push_back(part);
    }
}

} // namespace

WindowSurface::WindowSurface(std::shared_ptr<WindowServer> server, std::shared_ptr<Pane> pane)
    : _server(std::move(server))
    , _pane(std::move(pane))
{
}

double WindowSurface::scale() const { return _server->scale(); }

DWRect WindowSurface::bounds() const
{
    const std::scoped_lock lock(_mutex);
    return _bounds;
}

template <class T>
void WindowSurface::place(T& property, const T& value)
{
    const std::scoped_lock lock(_mutex);
    // A change still waiting to be placed must not be forgotten when the next value is equal, so
    // the flag is only ever cleared here; showChanges sets it again.
    _isPlaced &= std::exchange(property, value) == value;
    showChanges();
}

void WindowSurface::setBounds(const DWRect& bounds) { place(_bounds, bounds); }

void WindowSurface::setOrderedIn(bool isOrderedIn) { place(_isOrderedIn, isOrderedIn); }

void WindowSurface::setOpaque(bool isOpaque)
{
    const std::scoped_lock lock(_mutex);
    // The pane learns of opacity only along with presented pixels, so a change has to show the
    // whole buffer again.
    if (std::exchange(_isOpaque, isOpaque) != isOpaque)
        damageAll();
}

PXPixelBufferRef WindowSurface::beginFrame()
{
    const std::scoped_lock lock(_mutex);
    const DWSize size = frameInPixels().size;
    // The buffer is kept while its size in pixels stays the same, so a new frame then starts with
    // what was drawn before.
    if (!_pixels || areaOf(*_pixels).size != size)
        _pixels = _pane->makePixels(saturatingCast<int>(size.width), saturatingCast<int>(size.height));
    _isBeingDrawn = _pixels != nullptr;
    return _pixels;
}

void WindowSurface::endFrame(std::span<const DWRect> damage)
{
    const std::scoped_lock lock(_mutex);
    _isBeingDrawn = false;
    _damage.insert(_damage.end(), damage.begin(), damage.end());
    showChanges();
}

Subscription WindowSurface::leaveToOthers(const DWSRegion& area)
{
    const std::scoped_lock lock(_leftToOthers->mutex);
    // Numbers aren't used twice, so ending one subscription can't remove an equal area that
    // another one left.
    const std::uint64_t number = ++_leftToOthers->lastNumber;
    _leftToOthers->areas[number] = area;
    // Holds the areas weakly, so that a subscription that ends after the surface does nothing.
    return Subscription([held = std::weak_ptr(_leftToOthers), number] {
        if (const auto left = held.lock()) {
            const std::scoped_lock lock(left->mutex);
            left->areas.erase(number);
        }
    });
}

void WindowSurface::expose()
{
    const std::scoped_lock lock(_mutex);
    damageAll();
}

void WindowSurface::flush()
{
    const std::scoped_lock lock(_mutex);
    showChanges();
}

DWRect WindowSurface::frameInPixels() const
{
    // Reads _bounds directly because callers already hold _mutex; bounds() would lock it a second
    // time.
    return DWAffineTransform::scaling(scale(), scale()).apply(_bounds).integral();
}

void WindowSurface::damageAll()
{
    // One rectangle over the whole buffer replaces all earlier damage. Before the first frame
    // there is nothing to show, and only placement goes out.
    if (_pixels)
        _damage = {areaOf(*_pixels)};
    showChanges();
}

void WindowSurface::showChanges()
{
    // Returns before anything is taken from _isPlaced or _damage, so both wait for the next call.
    if (_server->areUpdatesDisabled())
        return;
    if (!std::exchange(_isPlaced, true))
        _pane->place(frameInPixels(), _isOrderedIn && !_bounds.isEmpty());
    // Placement may change in the middle of a frame, but half-drawn pixels must not be shown; the
    // damage waits for endFrame.
    if (_isBeingDrawn || !_pixels)
        return;
    // Damage may have been recorded for an earlier, larger buffer, so it is cut to the present
    // one.
    for (DWRect& rect : _damage)
        rect = rect.intersection(areaOf(*_pixels));
    const double pixelsToThePoint = scale();
    const std::scoped_lock leftLock(_leftToOthers->mutex);
    for (const auto& [number, area] : _leftToOthers->areas) {
        // Each hole is cut from the pieces that the earlier holes left over.
        for (const DWRect& hole : area.rects()) {
            const DWRect inPixels(hole.minX() * pixelsToThePoint, hole.minY() * pixelsToThePoint,
                hole.width() * pixelsToThePoint, hole.height() * pixelsToThePoint);
            std::vector<DWRect> outside;
            for (const DWRect& rect : _damage)
                appendOutside(rect, inPixels, outside);
            _damage = std::move(outside);
        }
    }
    // Clipping can leave empty rectangles, and appendOutside passes those on as they are.
    std::erase_if(_damage, [](const DWRect& rect) { return rect.isEmpty(); });
    if (!_damage.empty())
        _pane->present(_pixels, std::exchange(_damage, {}), _isOpaque);
}

} // namespace lumavex
