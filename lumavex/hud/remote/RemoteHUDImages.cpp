/*
 * Draws the indicator's pictures from their names, without image files. A name is first parsed
 * into a kind and a level, which give the size of the design; both the size query and the drawing
 * go through this step, so they know the same names. Drawing scales the context from design units
 * to the target rectangle, then fills a glyph or paints a backdrop. The shapes' coordinates are
 * therefore constants that make sense only within the design's size.
 */
#include <lumavex/hud/remote/RemoteHUDImages.h>

#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/DWGradient.h>

#include <cmath>
#include <numbers>

namespace lumavex {
namespace {

constexpr double glyphHeight = 24;
constexpr double triangleWidth = 14;
/// The light glyphs, with a cool tint like the track.
constexpr DWColor glyphTop {0.93, 0.97, 1.0, 1};
constexpr DWColor glyphBottom {0.66, 0.78, 0.90, 1};

struct Parsed {
    enum class Kind { Play, Pause, Forward, Rewind, ForwardBackdrop, RewindBackdrop } kind;
    // From 1 to 3 for the forward and rewind glyphs, and 0 for the other kinds.
    int level = 0;
};

std::optional<Parsed> parse(std::string_view name)
{
    using Kind = Parsed::Kind;
    if (name == "RemoteHUD-Play")
        return Parsed {Kind::Play};
    if (name == "RemoteHUD-Pause")
        return Parsed {Kind::Pause};
    if (name == "RemoteHUD-FF-BG")
        return Parsed {Kind::ForwardBackdrop};
    if (name == "RemoteHUD-RW-BG")
        return Parsed {Kind::RewindBackdrop};
    for (auto [prefix, kind] : {std::pair {"RemoteHUD-FF-", Kind::Forward}, {"RemoteHUD-RW-", Kind::Rewind}}) {
        // Exactly one character may follow the prefix, so "RemoteHUD-FF-2" gives level 2, while
        // "RemoteHUD-FF-4" and "RemoteHUD-FF-12" give nothing.
        if (name.starts_with(prefix) && name.size() == std::string_view(prefix).size() + 1) {
            const int level = name.back() - '0';
            if (level >= 1 && level <= 3)
                return Parsed {kind, level};
        }
    }
    return std::nullopt;
}

DWSize designSize(const Parsed& image)
{
    using Kind = Parsed::Kind;
    switch (image.kind) {
    case Kind::Play:
    case Kind::Pause:
        return {glyphHeight, glyphHeight};
    case Kind::Forward:
    // Level 2 has three triangles and is 14 * (1 + 4 / 3), or about 32.7, wide.
    case Kind::Rewind:
        // One triangle more for each level, overlapping by a third.
        return {triangleWidth * (1 + image.level * 2.0 / 3), glyphHeight};
    default:
        return {76, 40};
    }
}

void fillGlyph(DWContext& context, const DWPath& path, const DWRect& rect)
{
    context.saveGState();
    // The shadow is set outside the transparency layer and the clip inside it. The finished glyph
    // then casts one shadow as a whole; a clip set before the layer would cut that shadow off.
    context.setShadow(DWShadow {{0, -1}, 2, DWColor::black().withAlpha(0.6)});
    context.beginTransparencyLayer();
    context.clip(path);
    context.drawLinearGradient(DWGradient({glyphTop, glyphBottom}), {0, rect.maxY()}, {0, rect.minY()});
    context.endTransparencyLayer();
    context.restoreGState();
}

} // namespace

std::optional<DWSize> remoteHUDImageSize(std::string_view name)
{
    const auto image = parse(name);
    return image ? std::optional(designSize(*image)) : std::nullopt;
}

void drawRemoteHUDImage(DWContext& context, std::string_view name, const DWRect& rect)
{
    const auto image = parse(name);
    // Returning here comes before the state is saved, so save and restore stay paired. The cases
    // below leave by break for the same reason.
    if (!image || rect.isEmpty())
        return;
    using Kind = Parsed::Kind;
    const DWSize design = designSize(*image);
    // Drawn in the design's units, scaled to the rectangle.
    context.saveGState();
    context.translateCTM(rect.minX(), rect.minY());
    // The two axes scale separately, so the image fills the rectangle. It keeps its shape only if
    // the caller passes a rectangle of the design's proportions.
    context.scaleCTM(rect.width() / design.width, rect.height() / design.height);
    const DWRect box({}, design);
    switch (image->kind) {
    case Kind::Play:
        fillGlyph(context, DWPath::withPolygon({{5, 2}, {5, 22}, {22, 12}}), box);
        break;
    case Kind::Pause: {
        DWPath bars = DWPath::withRoundedRect({5, 3, 5, 18}, 1);
        bars.addPath(DWPath::withRoundedRect({14, 3, 5, 18}, 1));
        fillGlyph(context, bars, box);
        break;
    }
    case Kind::Forward:
    case Kind::Rewind: {
        DWPath triangles;
        const int count = image->level + 1;
        for (int i = 0; i < count; ++i) {
            // Each triangle starts two thirds of a width after the one before: 0, 9.33 and 18.67
            // for level 2, whose last tip ends at the design's width. Rewind measures the same
            // steps from the right edge, as a mirror image.
            const double left = i * triangleWidth * 2 / 3;
            triangles.addPath(image->kind == Kind::Forward
                    ? DWPath::withPolygon({{left, 3}, {left, 21}, {left + triangleWidth, 12}})
                    : DWPath::withPolygon({{design.width - left, 3}, {design.width - left, 21},
                          {design.width - left - triangleWidth, 12}}));
        }
        fillGlyph(context, triangles, box);
        break;
    }
    case Kind::ForwardBackdrop:
    case Kind::RewindBackdrop: {
        // A capsule that brightens in the direction of play.
        const DWPath capsule = DWPath::withRoundedRect(box.insetBy(1, 1), (design.height - 2) / 2);
        context.clip(capsule);
        const DWColor dim {0.04, 0.12, 0.19, 0.9}, bright {0.25, 0.50, 0.72, 0.9};
        const bool isForward = image->kind == Kind::ForwardBackdrop;
        context.drawLinearGradient(
            DWGradient({isForward ? dim : bright, isForward ? bright : dim}), {0, 0}, {design.width, 0});
        context.setStrokeColor(DWColor::white().withAlpha(0.25));
        context.setLineWidth(2);
        context.stroke(capsule);
        break;
    }
    }
    context.restoreGState();
}

void add_pillbox_path(DWContext& context, const DWRect& rect)
{
    const double r = rect.height() / 2;
    DWPath pill;
    pill.moveTo({rect.minX() + r, rect.minY()});
    // The first arc goes from the bottom of the left end round to its top, and the second from the
    // top of the right end to its bottom; closing the path adds the bottom edge.
    pill.addArc({rect.minX() + r, rect.minY() + r}, r, 3 * std::numbers::pi / 2, std::numbers::pi / 2, true);
    pill.lineTo({rect.maxX() - r, rect.maxY()});
    pill.addArc({rect.maxX() - r, rect.minY() + r}, r, std::numbers::pi / 2, 3 * std::numbers::pi / 2, true);
    pill.closeSubpath();
    context.beginPath();
    context.addPath(pill);
}

DWRect integral_rect_with_aspect_ratio_for_rect(const DWContext& context, DWSize size, const DWRect& rect)
{
    // The smaller ratio makes the shape fit both ways: 20 by 10 in a square of 100 scales by 5 to
    // 100 by 50, centred. Neither side of the size may be zero, as both are divisors.
    const double scale = std::min(rect.width() / size.width, rect.height() / size.height);
    const double w = size.width * scale, h = size.height * scale;
    const DWRect device = context.convertToDeviceSpace(DWRect(rect.midX() - w / 2, rect.midY() - h / 2, w, h));
    const double left = std::floor(device.minX()), bottom = std::floor(device.minY());
    return context.convertToUserSpace(
        DWRect(left, bottom, std::ceil(device.maxX()) - left, std::ceil(device.maxY()) - bottom));
}

} // namespace lumavex
