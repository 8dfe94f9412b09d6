/*
 * Compares two display lists, pairing items in order by layer and kind of paint, and gathers
 * damage for what was added, removed or changed. Along the way, new items take over the cached
 * renderings of old ones that look the same, also inside groups and masks. The tests for opacity
 * and for the pixel grid decide which shortcuts drawing may take.
 */
#include <lumavex/platform/compositor/DisplayList.h>

#include <algorithm>

namespace lumavex {
namespace {

void addDamage(std::vector<DWRect>& damage, DWRect rect)
{
    if (rect.isEmpty())
        return;
    // A union can reach rectangles that the original didn't, so the search starts again. With
    // spans 0 to 4 and 6 to 10 present, adding 3 to 7 grows to 0 to 7 and then to 0 to 10. Each
    // round removes one entry, so this ends.
    while (true) {
        const auto overlapping
            = std::ranges::find_if(damage, [&](const DWRect& other) { return other.intersects(rect); });
        if (overlapping == damage.end())
            return damage.push_back(rect);
        rect = rect.unionWith(*overlapping);
        damage.erase(overlapping);
    }
}

/// Where an item differs from its former self, when no more than a part of its image was redrawn.
std::optional<DWRect> redrawnPart(const DisplayItem& before, const DisplayItem& after)
{
    const auto* paint = std::get_if<ImagePaint>(&after.paint);
    const DWImageRef predecessor = paint ? paint->picture.predecessor.lock() : nullptr;
    // The changed part can be placed on screen only if the whole image is shown, one pixel to one,
    // and the predecessor is still alive and of the same size.
    if (!predecessor || !after.isOnPixelGrid() || after.rect.size != predecessor->size()
        || paint->part.size != predecessor->size())
        return std::nullopt;
    // Puts the predecessor back into a copy. If that equals the old item, the image is the only
    // difference, opacity included.
    DisplayItem undone = after;
    std::get<ImagePaint>(undone.paint).picture.image = predecessor;
    if (undone != before)
        return std::nullopt;
    return paint->picture.changedPart.offsetBy(after.rect.minX(), after.rect.minY())
        .integral()
        .intersection(after.extent);
}

void reconcileWithin(const DisplayItem& before, const DisplayItem& after)
{
    // Called only to pass renderings on, so the damage is dropped. A changed group is rendered
    // again as a whole, but its unchanged members needn't be. `before` must hold the same kind of
    // paint, which the pairing in `reconcile` ensures.
    if (const auto* group = std::get_if<GroupPaint>(&after.paint)) {
        const auto& former = std::get<GroupPaint>(before.paint);
        (void)reconcile(former.items, group->items);
        if (former.mask && group->mask)
            (void)reconcile(*former.mask, *group->mask);
    }
}

} // namespace

bool GroupPaint::operator==(const GroupPaint&) const = default;
bool ShadowPaint::operator==(const ShadowPaint&) const = default;

bool DisplayItem::isOnPixelGrid() const
{
    return transform.isIdentity() && !(cornerRadius > 0) && rect == rect.integral();
}

bool DisplayItem::isOpaque() const
{
    if (opacity < 1 || !isOnPixelGrid())
        return false;
    if (const auto* fill = std::get_if<FillPaint>(&paint))
        return fill->color.isOpaque();
    if (const auto* image = std::get_if<ImagePaint>(&paint))
        return !image->picture.image->layout().hasAlpha();
    // Gradients, groups and shadows end up here as not opaque, whatever their colors, so what lies
    // beneath them is still drawn.
    const auto* video = std::get_if<VideoPaint>(&paint);
    return video && video->isOpaque;
}

bool DisplayItem::looksLike(const DisplayItem& other) const
{
    // Opacity is left out on purpose of the cache: an item fading from 1 to 0.5 still looks alike
    // and keeps its rendering.
    return extent == other.extent && rect == other.rect && cornerRadius == other.cornerRadius
        && transform == other.transform && paint == other.paint;
}

DWRect extentOf(const DisplayList& list)
{
    DWRect extent;
    for (const DisplayItem& item : list)
        extent = extent.unionWith(item.extent);
    return extent;
}

std::vector<DWRect> reconcile(const DisplayList& before, const DisplayList& after)
{
    // Items are matched in order, so one that has changed places counts as removed and added.
    std::vector<DWRect> damage;
    // Only moves forward. From A, B, C to A, C, B, pairing C first removes B, and the later B
    // finds no partner and counts as added.
    auto unmatched = before.begin();
    auto removeUpTo = [&](auto end) {
        for (; unmatched != end; ++unmatched)
            addDamage(damage, unmatched->extent);
    };
    for (const DisplayItem& item : after) {
        // One layer can give several items, so the kind of paint has to agree as well.
        const auto former = std::find_if(unmatched, before.end(), [&](const DisplayItem& other) {
            return other.layerID == item.layerID && other.paint.index() == item.paint.index();
        });
        if (former == before.end()) {
            addDamage(damage, item.extent);
            continue;
        }
        removeUpTo(former);
        ++unmatched;
        reconcileWithin(*former, item);
        const bool looksAlike = item.looksLike(*former);
        // The rendering is mutable and no part of the comparison, so it can be handed over even
        // though the lists are const.
        if (looksAlike)
            item.rendering = former->rendering;
        if (const auto part = redrawnPart(*former, item); part && !looksAlike) {
            addDamage(damage, *part);
        } else if (!looksAlike || item.opacity != former->opacity) {
            // The item may have moved or shrunk, so both its old place and its new one need
            // drawing.
            addDamage(damage, former->extent);
            addDamage(damage, item.extent);
        }
    }
    // Whatever is left in the old list has no successor and leaves its extent as damage.
    removeUpTo(before.end());
    return damage;
}

} // namespace lumavex
